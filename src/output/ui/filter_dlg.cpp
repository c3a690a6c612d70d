/*
 * Builds and runs the "Record Filter" dialog, in which a filter expression is put together in the
 * line edit `Condition1`. Token buttons, digit buttons and the field and function lists have no
 * focus policy, and each insertion is placed at SelStart/SelLength. RememberSelection keeps those
 * two up to date from the edit's cursor and selection signals. Prepare must be called before each
 * showing: it loads the history, the expression, the code lists and the field list. Apply and
 * Ignore build a FilterRequest, pass it to OnApply and close with Closing set to 1 or 2, unless
 * the result is Invalid or Failed.
 */
#include "output/ui/filter_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/qt_user_interface.h"
#include "xbase/table.h"

namespace kelvanor::output::ui {

using app::ui::FromQt;
using app::ui::ToQt;

TOpFilter::TOpFilter(QWidget *parent) : QDialog(parent) {
  setObjectName("TOpFilter");
  setWindowTitle("Record Filter");
  auto *layout = new QVBoxLayout(this);

  auto *historyRow = new QHBoxLayout;
  auto *historyLabel = new QLabel("Record &Filter:", this);
  Condition = new QComboBox(this);
  Condition->setObjectName("Condition");
  Condition->setMinimumWidth(420);
  historyLabel->setBuddy(Condition);
  historyRow->addWidget(historyLabel);
  historyRow->addWidget(Condition, 1);
  layout->addLayout(historyRow);
  Condition1 = new QLineEdit(this);
  Condition1->setObjectName("Condition1");
  layout->addWidget(Condition1);

  auto *middle = new QHBoxLayout;
  // Operators and the digit pad.
  auto *buttons = new QGridLayout;
  int index = 0;
  // The operator buttons fill a grid four wide. For example, index 5 goes to row 1, column 1.
  for (const FilterButton &b : output::OperatorButtons()) {
    auto *button = new QToolButton(this);
    button->setText(b.Caption);
    button->setObjectName(QString("Op%1").arg(index));
    button->setToolTip(b.Hint);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons->addWidget(button, index / 4, index % 4);
    // The token is worked out once per button and copied into the lambda, so each button inserts
    // its own token.
    const std::string token = TokenForButton(b.Caption);
    connect(button, &QToolButton::clicked, this, [this, token] { InsertAtCaret(token); });
    OperatorButtons.push_back(button);
    ++index;
  }
  auto *pad = new QGridLayout;
  // The string lays out 12 cells, 3 to a row, as a keypad. The space leaves row 3, column 0 empty,
  // so '0' (i = 10) lands in row 3, column 1, under '2', and '.' in column 2.
  const char digits[] = "789456123 0.";
  for (int i = 0; i < 12; ++i) {
    const char digit = digits[i];
    if (digit == ' ') continue;
    auto *button = new QToolButton(this);
    button->setText(QString(QChar(digit)));
    // The decimal point cannot appear in an object name, so that button is named "DigitPoint".
    button->setObjectName(QString("Digit%1").arg(digit == '.' ? QString("Point") : QString(digit)));
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumWidth(32);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pad->addWidget(button, i / 3, i % 3);
    connect(button, &QToolButton::clicked, this, [this, digit] { DigitClick(digit); });
    DigitButtons.push_back(button);
  }
  auto *left = new QVBoxLayout;
  left->addLayout(buttons);
  left->addLayout(pad);
  left->addStretch();
  middle->addLayout(left);

  auto *fields = new QVBoxLayout;
  ListType = new QComboBox(this);
  ListType->setObjectName("ListType");
  ListType->addItems({"<all>", "Numeric", "String", "Date", "Boolean"});
  FieldList = new QListWidget(this);
  FieldList->setObjectName("FieldList");
  FieldList->setToolTip("Variables");
  FieldList->setFocusPolicy(Qt::NoFocus);
  Sorted = new QCheckBox("Sorted", this);
  Sorted->setObjectName("Sorted");
  fields->addWidget(ListType);
  fields->addWidget(FieldList, 1);
  fields->addWidget(Sorted);
  middle->addLayout(fields);

  FunctionList = new QListWidget(this);
  FunctionList->setObjectName("FunctionList");
  FunctionList->setToolTip("xBase functions");
  FunctionList->setFocusPolicy(Qt::NoFocus);
  for (const std::string &f : FilterFunctions()) FunctionList->addItem(ToQt(f));
  FunctionList->setMinimumWidth(240);
  middle->addWidget(FunctionList, 1);
  layout->addLayout(middle, 1);

  Codes = new QGroupBox("Codes:", this);
  Codes->setObjectName("Codes");
  auto *codes = new QHBoxLayout(Codes);
  Contains = new QRadioButton("Contains", Codes);
  Contains->setObjectName("Contains");
  Contains->setChecked(true);
  DoNotContains = new QRadioButton("Do not contains", Codes);
  DoNotContains->setObjectName("DoNotContains");
  CodeList1 = new QComboBox(Codes);
  CodeList1->setObjectName("CodeList1");
  CodeList1->setMinimumWidth(150);
  CodeBoolean = new QComboBox(Codes);
  CodeBoolean->setObjectName("CodeBoolean");
  CodeBoolean->addItems({"OR", "AND", "NOT"});
  CodeList2 = new QComboBox(Codes);
  CodeList2->setObjectName("CodeList2");
  CodeList2->setMinimumWidth(150);
  auto *radios = new QVBoxLayout;
  radios->addWidget(Contains);
  radios->addWidget(DoNotContains);
  codes->addLayout(radios);
  codes->addWidget(CodeList1);
  codes->addWidget(CodeBoolean);
  codes->addWidget(CodeList2);
  codes->addStretch();
  layout->addWidget(Codes);

  auto *bottom = new QHBoxLayout;
  ApplyBtn = new QPushButton("&Apply", this);
  ApplyBtn->setObjectName("ApplyBtn");
  ApplyBtn->setDefault(true);
  IgnoreBtn = new QPushButton("&Ignore", this);
  IgnoreBtn->setObjectName("IgnoreBtn");
  CancelBtn = new QPushButton(" Cancel ", this);
  CancelBtn->setObjectName("CancelBtn");
  HelpBtn = new QPushButton(" &Help ", this);
  HelpBtn->setObjectName("HelpBtn");
  bottom->addStretch();
  for (QPushButton *b : {ApplyBtn, IgnoreBtn, CancelBtn, HelpBtn}) bottom->addWidget(b);
  layout->addLayout(bottom);

  // Choosing a history entry copies it into the edit and moves the remembered insertion point to
  // the new caret.
  connect(Condition, &QComboBox::activated, this, [this](int i) {
    Condition1->setText(Condition->itemText(i));
    RememberSelection();
  });
  connect(Condition1, &QLineEdit::cursorPositionChanged, this, [this] { RememberSelection(); });
  connect(Condition1, &QLineEdit::selectionChanged, this, [this] { RememberSelection(); });
  connect(ListType, &QComboBox::currentIndexChanged, this, [this] { ListTypeChange(); });
  connect(Sorted, &QCheckBox::toggled, this, [this] { ListTypeChange(); });
  // List items are inserted with a leading space so they do not run into the text before them.
  connect(FieldList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem *item) { InsertAtCaret(" " + FromQt(item->text())); });
  connect(FunctionList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem *item) { InsertAtCaret(" " + FromQt(item->text())); });
  connect(CodeList1, &QComboBox::currentIndexChanged, this, [this] { CodeList1Change(); });
  connect(ApplyBtn, &QPushButton::clicked, this, [this] { Finish(false); });
  connect(IgnoreBtn, &QPushButton::clicked, this, [this] { Finish(true); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] {
    Closing = 0;
    reject();
  });
}

void TOpFilter::Prepare(const xbase::Table *table, const std::vector<std::string> &codeItems,
                        const std::string &expression, const RecordFilterState &codes,
                        const std::vector<std::string> &history) {
  Table = table;
  Closing = 0;
  Condition->clear();
  for (const std::string &entry : history) Condition->addItem(ToQt(entry));
  // No history entry is shown selected, so the edit keeps the expression given here.
  Condition->setCurrentIndex(-1);
  Condition1->setText(ToQt(expression));
  // The insertion point starts at the end of the expression.
  SelStart = expression.size();
  SelLength = 0;
  for (QComboBox *list : {CodeList1, CodeList2}) {
    // Signals are blocked while the lists are refilled, so CodeList1Change does not run on
    // half-filled lists. It is called once at the end instead.
    list->blockSignals(true);
    list->clear();
    for (const std::string &item : codeItems) list->addItem(ToQt(item));
    list->blockSignals(false);
  }
  // findText gives -1 for a code no longer in the list; max(0, ...) then falls back to the first
  // item.
  CodeList1->setCurrentIndex(std::max(0, CodeList1->findText(ToQt(codes.Code1))));
  CodeList2->setCurrentIndex(std::max(0, CodeList2->findText(ToQt(codes.Code2))));
  // The combo's items are in the order OR, AND, NOT, so the enum value is used directly as the
  // index.
  CodeBoolean->setCurrentIndex(static_cast<int>(codes.CodeBoolean));
  (codes.DoNotContains ? DoNotContains : Contains)->setChecked(true);
  ListTypeChange();
  CodeList1Change();
}

FilterRequest TOpFilter::Request(bool ignore) const {
  FilterRequest request;
  request.Expression = FromQt(Condition1->text());
  request.Code1 = FromQt(CodeList1->currentText());
  // Without a first code, the second one is sent empty, even if a second item is still selected.
  request.Code2 = request.Code1.empty() ? std::string() : FromQt(CodeList2->currentText());
  // A combo with no current item reports -1, which is raised to the first operator.
  request.CodeBoolean = static_cast<CodeOperator>(std::max(0, CodeBoolean->currentIndex()));
  request.DoNotContains = DoNotContains->isChecked();
  request.Ignore = ignore;
  return request;
}

void TOpFilter::RememberSelection() {
  if (Condition1->hasSelectedText()) {
    SelStart = static_cast<std::size_t>(Condition1->selectionStart());
    SelLength = static_cast<std::size_t>(Condition1->selectedText().size());
  } else {
    SelStart = static_cast<std::size_t>(Condition1->cursorPosition());
    SelLength = 0;
  }
}

void TOpFilter::InsertAtCaret(const std::string &token) {
  const ExpressionEdit after =
      InsertToken({FromQt(Condition1->text()), SelStart, SelLength}, token);
  Condition1->setText(ToQt(after.Text));
  // A token that comes back with a selection keeps it selected in the edit; otherwise only the
  // caret is placed.
  if (after.SelLength > 0)
    Condition1->setSelection(static_cast<int>(after.SelStart), static_cast<int>(after.SelLength));
  else
    Condition1->setCursorPosition(static_cast<int>(after.SelStart));
  SelStart = after.SelStart;
  SelLength = after.SelLength;
  // Focus goes back to the edit so the user can keep typing where the token ended.
  Condition1->setFocus();
}

void TOpFilter::DigitClick(char digit) {
  const ExpressionEdit after =
      InsertDigit({FromQt(Condition1->text()), SelStart, SelLength}, digit);
  Condition1->setText(ToQt(after.Text));
  Condition1->setCursorPosition(static_cast<int>(after.SelStart));
  SelStart = after.SelStart;
  SelLength = 0;
  Condition1->setFocus();
}

void TOpFilter::ListTypeChange() {
  FieldList->clear();
  // Without a table the field list stays empty.
  if (!Table) return;
  for (const std::string &name :
       FilterFieldNames(*Table, ListType->currentIndex(), Sorted->isChecked()))
    FieldList->addItem(ToQt(name));
}

void TOpFilter::CodeList1Change() {
  const bool chosen = !CodeList1->currentText().isEmpty();
  // Without a first code, the operator and second list are hidden and the second list is reset to
  // its first item, so no hidden choice is left behind.
  if (!chosen) CodeList2->setCurrentIndex(0);
  CodeBoolean->setVisible(chosen);
  CodeList2->setVisible(chosen);
}

void TOpFilter::Finish(bool ignore) {
  if (ignore) {
    // Ignore resets both code lists to the first item, so the request carries no codes.
    CodeList1->setCurrentIndex(0);
    CodeList2->setCurrentIndex(0);
  }
  const FilterRequest request = Request(ignore);
  if (OnApply) {
    const FilterResult result = OnApply(request);
    if (result.Status == FilterStatus::Invalid) {
      Condition1->setFocus();
      // The error position counts from the trimmed text, so leading blanks are added back. For
      // example, with "  A>1" the lead is 2, and an ErrorPosition of 1 puts the caret at 3.
      const QString trimmed = Condition1->text();
      const int lead = static_cast<int>(
          trimmed.size() - trimmed.trimmed().size() > 0 ? trimmed.indexOf(trimmed.trimmed()) : 0);
      Condition1->setCursorPosition(lead + static_cast<int>(result.ErrorPosition));
      RememberSelection();
      return;
    }
    // A failed apply keeps the dialog open but leaves the caret where it is.
    if (result.Status == FilterStatus::Failed) return;
  }
  // Without an OnApply handler, the dialog closes at once.
  Closing = ignore ? 2 : 1;
  accept();
}

}  // namespace kelvanor::output::ui

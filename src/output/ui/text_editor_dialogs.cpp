/*
 * Holds the text editor's dialogs and keyword highlighter, plus conversions between 0x00BBGGRR
 * colours and QColor. The highlighter filters the memo's viewport: before each paint it matches
 * the keyword list against the blocks on screen. It records in each block's user data the list
 * generation and block revisions the block was drawn from, so an unchanged block is skipped.
 * TDataEdit reopens until its store callback accepts the value. TColorDlg edits the colour values
 * of a string list in place through two TColorButton palettes, finding each item by its row's
 * text. The spelling dialog returns the chosen action from exec.
 */
#include "output/ui/text_editor_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "app/ui/qt_user_interface.h"
#include "core/string_list.h"

namespace kelvanor::output::ui {

using app::ui::FromQt;
using app::ui::ToQt;

// Red sits in the low byte: 0x00112233 gives red 0x33, green 0x22 and blue 0x11; bits above 23 are
// dropped.
QColor ToQColor(int32_t colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Inverse of ToQColor; alpha is ignored, so the result stays within 24 bits.
int32_t FromQColor(const QColor &colour) {
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// ---- Highlighter -------------------------------------------------------------------------------

namespace {

// What a block was last drawn from.
struct HighlightedFrom : QTextBlockUserData {
  // The record lives in the block's user data, which the document owns. A value of -1 matches no
  // generation, since Generation starts at 0 and only grows.
  int Generation = -1;
  int Revision = -1;
  // -1 stands for "no next block", as HighlightBlock records it for the last block.
  int NextRevision = -1;
};

}  // namespace

// The edit is the parent, so the highlighter goes with it; filtering the viewport, where the text
// is painted, is what drives the highlighting.
TKeywordHighlighter::TKeywordHighlighter(QPlainTextEdit *edit)
    : QObject(edit), Edit(edit), Viewport(edit->viewport()) {
  Viewport->installEventFilter(this);
}

// Bumping Generation makes every block's record stale, and update() schedules the paint that
// redraws the visible ones.
void TKeywordHighlighter::SetKeywords(KeywordList keywords) {
  List = std::move(keywords);
  ++Generation;
  Edit->viewport()->update();
}

// Highlights before the paint goes ahead and returns the base result (false), so the viewport
// still paints, now with the new formats.
bool TKeywordHighlighter::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Paint && watched == Viewport) HighlightVisible();
  return QObject::eventFilter(watched, event);
}

void TKeywordHighlighter::HighlightVisible() {
  // The blocks under the viewport's top and bottom pixel rows bound the pass; height minus one is
  // kept at least 0 for an empty viewport.
  const QTextBlock first = Edit->cursorForPosition(QPoint(0, 0)).block();
  const int last = Edit->cursorForPosition(QPoint(0, std::max(0, Edit->viewport()->height() - 1)))
                       .block()
                       .blockNumber();
  // Stops early at the end of the document, where next() gives an invalid block.
  for (QTextBlock block = first; block.isValid() && block.blockNumber() <= last;
       block = block.next())
    HighlightBlock(block);
}

// Matches one block, with the next block's text appended, and sets the matches as the layout's
// extra formats; the record in the user data lets a repeated paint skip it.
void TKeywordHighlighter::HighlightBlock(const QTextBlock &block) {
  const QTextBlock next = block.next();
  auto *from = static_cast<HighlightedFrom *>(block.userData());
  const int nextRevision = next.isValid() ? next.revision() : -1;
  // The next block's revision is compared too, because a phrase running on into it can change when
  // only that block is edited.
  if (from && from->Generation == Generation && from->Revision == block.revision() &&
      from->NextRevision == nextRevision)
    return;
  if (!from) {
    from = new HighlightedFrom;
    // setUserData is not const, so it is called on a copy of the handle, which refers to the same
    // block.
    QTextBlock(block).setUserData(from);
  }
  from->Generation = Generation;
  from->Revision = block.revision();
  from->NextRevision = nextRevision;

  const QString text = block.text();
  QList<QTextLayout::FormatRange> ranges;
  if (List.Size() > 0) {
    // The next block joins in, so that a phrase broken over two lines is found.
    const std::string line = FromQt(next.isValid() ? text + '\n' + next.text() : text);
    for (const HighlightSpan &span : List.Spans(line)) {
      // Spans from the joined line that start in the next block are not drawn here, and the loop
      // stops at the first such span.
      if (span.Start >= std::size_t(text.size())) break;
      QTextLayout::FormatRange range;
      range.start = int(span.Start);
      // Clipped to this block: with 5 characters of text and a span at 3 of length 8, the range is
      // start 3, length 2.
      range.length = int(std::min<std::size_t>(span.Length, text.size() - span.Start));
      range.format.setForeground(ToQColor(span.TextColour));
      range.format.setBackground(ToQColor(span.Background));
      ranges.append(range);
    }
  }
  QTextLayout *textLayout = block.layout();
  // Nothing is set when nothing changed, because markContentsDirty relayouts the block and
  // schedules another paint.
  if (ranges.isEmpty() && textLayout->formats().isEmpty()) return;
  if (ranges == textLayout->formats()) return;
  textLayout->setFormats(ranges);
  // Marks the block for relayout so the new formats are drawn.
  Edit->document()->markContentsDirty(block.position(), block.length());
}

// ---- TDataEdit -------------------------------------------------------------------------------

TDataEdit::TDataEdit(QWidget *parent) : QDialog(parent) {
  setObjectName("DataEdit");
  setWindowTitle("Data Editing");
  auto *layout = new QVBoxLayout(this);
  NameLabel = new QLabel(this);
  NameLabel->setObjectName("NameLabel");
  ValueEdit = new QLineEdit(this);
  ValueEdit->setObjectName("ValueEdit");
  ValueMemo = new QPlainTextEdit(this);
  ValueMemo->setObjectName("ValueMemo");
  Refusal = new QLabel(this);
  Refusal->setObjectName("Refusal");
  Refusal->setWordWrap(true);
  Refusal->setStyleSheet("color: #a00000");
  // Ok and Cancel close the dialog through accept and reject; Run decides whether it opens again.
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(NameLabel);
  layout->addWidget(ValueEdit);
  layout->addWidget(ValueMemo, 1);
  layout->addWidget(Refusal);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(360, 220);
}

// Both widgets get the value, and only visibility chooses between them; the refusal from an
// earlier run is cleared and hidden.
void TDataEdit::Prepare(const std::string &name, const std::string &value, bool inMemo) {
  NameLabel->setText(ToQt(name + ":"));
  ValueEdit->setVisible(!inMemo);
  ValueMemo->setVisible(inMemo);
  ValueEdit->setText(ToQt(value));
  ValueMemo->setPlainText(ToQt(value));
  Refusal->clear();
  Refusal->setVisible(false);
}

std::string TDataEdit::Value() const {
  return FromQt(ValueMemo->isVisible() ? ValueMemo->toPlainText() : ValueEdit->text());
}

// After each refusal exec runs again without Prepare, so the typed text stays for correction;
// Cancel or closing returns false.
bool TDataEdit::Run(const std::string &name, const std::string &value, bool inMemo,
                    const std::function<std::string(const std::string &)> &store) {
  Prepare(name, value, inMemo);
  while (exec() == QDialog::Accepted) {
    std::string typed = Value();
    if (inMemo) {  // the memo shows line ends as "\n"; the table keeps CR LF
      std::string crlf;
      // Each "\n" becomes "\r\n": "a\nb" is passed to store as "a\r\nb".
      for (char c : typed) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      typed = crlf;
    }
    // An empty string from store means the value was stored.
    const std::string refusal = store(typed);
    if (refusal.empty()) return true;
    QApplication::beep();
    Refusal->setText(ToQt(refusal));
    Refusal->setVisible(true);
  }
  return false;
}

// ---- Colour buttons and "Color codes"
// ------------------------------------------------------------

namespace {
// The 20 swatch colours, in the option file's 0x00BBGGRR form, laid out four to a row.
const int32_t Palette[20] = {0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0xBFD7BF, 0x000000, 0x00007F,
                             0x007F00, 0x7F0000, 0xEFBF9F, 0xBFBFBF, 0x00FFFF, 0xFFFF00, 0xFF00FF,
                             0xEFF7FF, 0x7F7F7F, 0x007F7F, 0x7F7F00, 0x7F007F, 0x9F9F9F};

// A 16 by 16 square of one colour, used as a swatch icon.
QIcon Swatch(int32_t colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(ToQColor(colour));
  return QIcon(pixmap);
}
}  // namespace

TColorButton::TColorButton(const QString &caption, QWidget *parent) : QWidget(parent) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *label = new QLabel(caption, this);
  Button = new QToolButton(this);
  // InstantPopup opens the menu on any click on the button, with no separate arrow.
  Button->setPopupMode(QToolButton::InstantPopup);
  Button->setIconSize(QSize(36, 14));
  auto *menu = new QMenu(Button);
  // The swatch grid is one widget placed in the menu through a QWidgetAction, since a menu holds
  // actions.
  auto *grid = new QWidget(menu);
  auto *gridLayout = new QGridLayout(grid);
  gridLayout->setSpacing(2);
  // 4 columns and 5 rows, in the palette's order row by row.
  for (int i = 0; i < 20; ++i) {
    auto *swatch = new QToolButton(grid);
    swatch->setIcon(Swatch(Palette[i]));
    swatch->setAutoRaise(true);
    swatch->setObjectName(QString("Swatch%1").arg(i));
    // Row i / 4 and column i % 4: swatch 9 sits in row 2, column 1.
    gridLayout->addWidget(swatch, i / 4, i % 4);
    connect(swatch, &QToolButton::clicked, this, [this, menu, i] {
      menu->close();
      Choose(Palette[i]);
    });
  }
  auto *action = new QWidgetAction(menu);
  action->setDefaultWidget(grid);
  menu->addAction(action);
  menu->addAction("&Other", this, [this] {
    // The colour dialog starts at the current colour; cancelling it returns an invalid colour,
    // which changes nothing.
    const QColor chosen = QColorDialog::getColor(ToQColor(Current), this);
    if (chosen.isValid()) Choose(FromQColor(chosen));
  });
  Button->setMenu(menu);
  layout->addWidget(label);
  layout->addWidget(Button);
  // Starts at 0 without emitting ColourChosen.
  SetColour(0);
}

// Sets the colour kept and shown, with no signal; the 36 by 14 pixmap matches the button's icon
// size.
void TColorButton::SetColour(int32_t colour) {
  Current = colour;
  QPixmap pixmap(36, 14);
  pixmap.fill(ToQColor(colour));
  Button->setIcon(QIcon(pixmap));
}

// The only path that emits ColourChosen, reached from a swatch click or "&Other".
void TColorButton::Choose(int32_t colour) {
  SetColour(colour);
  emit ColourChosen(colour);
}

// Items is a reference, so the dialog edits the caller's list in place: the list must outlive the
// dialog, and Cancel does not undo colours already set.
TColorDlg::TColorDlg(core::TS_StringList &includedWords, QWidget *parent)
    : QDialog(parent), Items(includedWords) {
  setObjectName("ColorDlg");
  setWindowTitle("Color codes");
  auto *layout = new QVBoxLayout(this);
  auto *buttons = new QHBoxLayout;
  FColor = new TColorButton("Font:", this);
  FColor->setObjectName("FColor");
  BColor = new TColorButton("Background:", this);
  BColor->setObjectName("BColor");
  buttons->addWidget(FColor);
  buttons->addWidget(BColor);
  buttons->addStretch();
  layout->addLayout(buttons);
  ColorGrid = new QTableWidget(this);
  ColorGrid->setObjectName("ColorGrid");
  ColorGrid->setColumnCount(1);
  ColorGrid->horizontalHeader()->setVisible(false);
  ColorGrid->verticalHeader()->setVisible(false);
  ColorGrid->horizontalHeader()->setStretchLastSection(true);
  ColorGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ColorGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  ColorGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(ColorGrid, 1);
  auto *bottom = new QHBoxLayout;
  ClearBtn = new QPushButton("Clear", this);
  ClearBtn->setObjectName("ClearBtn");
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  bottom->addWidget(ClearBtn);
  bottom->addStretch();
  bottom->addWidget(CancelBtn);
  bottom->addWidget(OKBtn);
  layout->addLayout(bottom);
  resize(340, 380);

  // currentCellChanged passes the new row first, and the lambda takes only that.
  connect(ColorGrid, &QTableWidget::currentCellChanged, this, [this](int row) { SelectRow(row); });
  connect(FColor, &TColorButton::ColourChosen, this, [this](int32_t colour) {
    const int row = ColorGrid->currentRow();
    // The item is found by the row's text, so a missing row, a name not in the list or a load in
    // progress changes nothing. Value 4 is the font colour, as DrawRow reads it.
    if (Loading || row < 0 || Items.IndexOf(FromQt(ColorGrid->item(row, 0)->text())) < 0) return;
    Items.SetValue(Items.IndexOf(FromQt(ColorGrid->item(row, 0)->text())), 4, colour);
    DrawRow(row);
  });
  connect(BColor, &TColorButton::ColourChosen, this, [this](int32_t colour) {
    const int row = ColorGrid->currentRow();
    if (Loading || row < 0 || Items.IndexOf(FromQt(ColorGrid->item(row, 0)->text())) < 0) return;
    // Value 3 is the background, as DrawRow reads it.
    Items.SetValue(Items.IndexOf(FromQt(ColorGrid->item(row, 0)->text())), 3, colour);
    DrawRow(row);
  });
  connect(ClearBtn, &QPushButton::clicked, this, [this] {
    // Clear resets every item, not only the current row: background to HighlightWindow, font
    // colour to 0. Refresh then redraws all rows.
    for (int i = 0; i < Items.Count(); ++i) {
      Items.SetValue(i, 3, HighlightWindow);
      Items.SetValue(i, 4, 0);
    }
    Refresh();
  });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Paints one row in its item's colours, found by the row's text; a name not in the list leaves the
// row as it is.
void TColorDlg::DrawRow(int row) {
  const int at = Items.IndexOf(FromQt(ColorGrid->item(row, 0)->text()));
  if (at < 0) return;
  QTableWidgetItem *item = ColorGrid->item(row, 0);
  item->setForeground(ToQColor(Items.GetValue(at, 4)));
  item->setBackground(ToQColor(Items.GetValue(at, 3)));
}

// Rebuilds every row, bold and in the list's order, and the grid replaces each old item. If no row
// is current, a non-empty list selects row 0, and the buttons then load the current row's colours.
void TColorDlg::Refresh() {
  ColorGrid->setRowCount(Items.Count());
  QFont bold = font();
  bold.setBold(true);
  for (int i = 0; i < Items.Count(); ++i) {
    auto *item = new QTableWidgetItem(ToQt(Items[i]));
    item->setFont(bold);
    ColorGrid->setItem(i, 0, item);
    DrawRow(i);
  }
  if (Items.Count() > 0 && ColorGrid->currentRow() < 0) ColorGrid->setCurrentCell(0, 0);
  SelectRow(ColorGrid->currentRow());
}

void TColorDlg::SelectRow(int row) {
  // Rows out of range are ignored, including -1 for no current row.
  if (row < 0 || row >= ColorGrid->rowCount()) return;
  const int at = Items.IndexOf(FromQt(ColorGrid->item(row, 0)->text()));
  if (at < 0) return;
  // Loading the item's colours into the buttons writes nothing back.
  Loading = true;
  FColor->SetColour(Items.GetValue(at, 4));
  BColor->SetColour(Items.GetValue(at, 3));
  Loading = false;
}

// ---- Find and replace --------------------------------------------------------------------------

TFindReplaceDlg::TFindReplaceDlg(QWidget *parent) : QDialog(parent) {
  setObjectName("FindReplaceDlg");
  setWindowTitle("Search and replace");
  auto *layout = new QGridLayout(this);
  FindEdit = new QLineEdit(this);
  FindEdit->setObjectName("FindEdit");
  ReplaceEdit = new QLineEdit(this);
  ReplaceEdit->setObjectName("ReplaceEdit");
  MatchCase = new QCheckBox("Match &case", this);
  MatchCase->setObjectName("MatchCase");
  auto *findLabel = new QLabel("Fi&nd what:", this);
  // The label's mnemonic puts the focus in its buddy edit.
  findLabel->setBuddy(FindEdit);
  auto *replaceLabel = new QLabel("Re&place with:", this);
  replaceLabel->setBuddy(ReplaceEdit);
  FindNextBtn = new QPushButton("&Find Next", this);
  FindNextBtn->setObjectName("FindNextBtn");
  FindNextBtn->setDefault(true);
  ReplaceBtn = new QPushButton("&Replace", this);
  ReplaceBtn->setObjectName("ReplaceBtn");
  ReplaceAllBtn = new QPushButton("Replace &All", this);
  ReplaceAllBtn->setObjectName("ReplaceAllBtn");
  CloseBtn = new QPushButton("Close", this);
  CloseBtn->setObjectName("CloseBtn");
  layout->addWidget(findLabel, 0, 0);
  layout->addWidget(FindEdit, 0, 1);
  layout->addWidget(FindNextBtn, 0, 2);
  layout->addWidget(replaceLabel, 1, 0);
  layout->addWidget(ReplaceEdit, 1, 1);
  layout->addWidget(ReplaceBtn, 1, 2);
  layout->addWidget(MatchCase, 2, 1);
  layout->addWidget(ReplaceAllBtn, 2, 2);
  layout->addWidget(CloseBtn, 3, 2);
  // Only Close is connected here.
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
  resize(420, 140);
}

// ---- Spelling
// ------------------------------------------------------------------------------------

TSpellDlg::TSpellDlg(QWidget *parent) : QDialog(parent) {
  setObjectName("SpellDlg");
  setWindowTitle("Spelling");
  auto *layout = new QGridLayout(this);
  NotFound = new QLabel(this);
  NotFound->setObjectName("NotFound");
  NotFound->setTextFormat(Qt::RichText);
  NotFound->setWordWrap(true);
  NotFound->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  NotFound->setMinimumHeight(44);
  ChangeToEdit = new QLineEdit(this);
  ChangeToEdit->setObjectName("ChangeToEdit");
  auto *changeLabel = new QLabel("Change &to:", this);
  changeLabel->setBuddy(ChangeToEdit);
  Suggestions = new QListWidget(this);
  Suggestions->setObjectName("Suggestions");
  auto *suggestLabel = new QLabel("Suggestio&ns:", this);
  suggestLabel->setBuddy(Suggestions);
  // Each button ends exec with its Choice value through done. Cancel is 0, the same as
  // QDialog::Rejected, so Esc also yields Cancel.
  auto button = [this](const char *caption, const char *name, int choice) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    connect(b, &QPushButton::clicked, this, [this, choice] { done(choice); });
    return b;
  };
  IgnoreBtn = button("&Ignore", "IgnoreBtn", Ignore);
  IgnoreAllBtn = button("I&gnore All", "IgnoreAllBtn", IgnoreAll);
  ChangeBtn = button("&Change", "ChangeBtn", Change);
  ChangeAllBtn = button("Change A&ll", "ChangeAllBtn", ChangeAll);
  AddBtn = button("&Add", "AddBtn", Add);
  CancelBtn = button("Cancel", "CancelBtn", Cancel);
  ChangeBtn->setDefault(true);
  layout->addWidget(new QLabel("Not in dictionary:", this), 0, 0, 1, 2);
  layout->addWidget(NotFound, 1, 0, 1, 2);
  layout->addWidget(changeLabel, 2, 0);
  layout->addWidget(ChangeToEdit, 2, 1);
  layout->addWidget(suggestLabel, 3, 0, Qt::AlignTop);
  layout->addWidget(Suggestions, 3, 1, 6, 1);
  auto *column = new QVBoxLayout;
  for (QPushButton *b : {IgnoreBtn, IgnoreAllBtn, ChangeBtn, ChangeAllBtn, AddBtn, CancelBtn})
    column->addWidget(b);
  column->addStretch();
  layout->addLayout(column, 0, 2, 9, 1);
  // Picking a suggestion copies it into "Change to:", and a double-click acts as Change.
  connect(Suggestions, &QListWidget::currentTextChanged, ChangeToEdit, &QLineEdit::setText);
  connect(Suggestions, &QListWidget::itemDoubleClicked, this, [this] { done(Change); });
  resize(460, 260);
}

void TSpellDlg::Show(const std::string &line, std::size_t offset, const std::string &word,
                     const std::vector<std::string> &suggestions) {
  // Both sides are HTML-escaped because NotFound shows rich text; the word is set between them in
  // bold red.
  const QString before = ToQt(line.substr(0, offset)).toHtmlEscaped();
  const QString after =
      ToQt(line.substr(std::min(line.size(), offset + word.size()))).toHtmlEscaped();
  NotFound->setText(before + "<b><font color=\"#c00000\">" + ToQt(word).toHtmlEscaped() +
                    "</font></b>" + after);
  Suggestions->clear();
  for (const std::string &s : suggestions) Suggestions->addItem(ToQt(s));
  // Selecting row 0 fills "Change to:" through the currentTextChanged connection; with no
  // suggestions the word itself goes there.
  if (!suggestions.empty())
    Suggestions->setCurrentRow(0);
  else
    ChangeToEdit->setText(ToQt(word));
}

std::string TSpellDlg::ChangeTo() const {
  return FromQt(ChangeToEdit->text());
}

// ---- Dictionary not found
// ------------------------------------------------------------------------

TDictionaryNotFound::TDictionaryNotFound(const std::string &message, const std::string &address,
                                         QWidget *parent)
    : QDialog(parent) {
  setObjectName("DictionaryNotFound");
  setWindowTitle("Dictionary not found!");
  auto *layout = new QVBoxLayout(this);
  Message = new QLabel(ToQt(message), this);
  Message->setObjectName("Message");
  Message->setWordWrap(true);
  layout->addWidget(Message);
  Link = new QLabel(this);
  Link->setObjectName("Link");
  // An empty address leaves the link label blank.
  if (!address.empty()) {
    const QString url = ToQt(address).toHtmlEscaped();
    // The escaped address is both the target and the visible text, and with external links on, a
    // click opens it without any signal to handle.
    Link->setText("<a href=\"" + url + "\">" + url + "</a>");
    Link->setOpenExternalLinks(true);
  }
  layout->addWidget(Link);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  resize(440, 150);
}

}  // namespace kelvanor::output::ui

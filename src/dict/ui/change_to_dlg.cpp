#include "dict/ui/change_to_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ui/qt_user_interface.h"
#include "dict/ui/typed_text.h"

namespace kelvanor::dict::ui {

using app::ui::FromQt;
using app::ui::ToQt;

namespace {

constexpr int NodeRole = Qt::UserRole + 1;

OutlineNode *NodeOf(const QTreeWidgetItem *item) {
  return item ? reinterpret_cast<OutlineNode *>(item->data(0, NodeRole).value<quintptr>())
              : nullptr;
}

void AddItems(QTreeWidgetItem *parentItem, const OutlineNode &node, OutlineNode *selected,
              QTreeWidgetItem *&selectedItem) {
  auto *item = new QTreeWidgetItem(parentItem, QStringList{ToQt(node.Text)});
  item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
  if (&node == selected) selectedItem = item;
  for (const auto &child : node.Children()) AddItems(item, *child, selected, selectedItem);
}

}  // namespace

TChangeToDlg::TChangeToDlg(DictionaryEditor &editor,
                           std::function<std::string(const std::string &)> prepare, QWidget *parent)
    : QDialog(parent), Editor(editor) {
  setObjectName("ChangeToDlg");
  auto *outer = new QHBoxLayout(this);
  auto *left = new QVBoxLayout;
  outer->addLayout(left, 1);

  auto *kind = new QGroupBox(this);
  auto *kindLayout = new QHBoxLayout(kind);
  Words = new QRadioButton("&Words", kind);
  Words->setObjectName("Words");
  MainCategory = new QRadioButton("&Main category", kind);
  MainCategory->setObjectName("MainCategory");
  Categories = new QRadioButton("&Sub-category", kind);
  Categories->setObjectName("Categories");
  Words->setChecked(true);
  kindLayout->addWidget(Words);
  kindLayout->addWidget(MainCategory);
  kindLayout->addWidget(Categories);
  kindLayout->addStretch();
  left->addWidget(kind);

  auto *fields = new QGridLayout;
  AddLabel = new QLabel("Add:", this);
  FromStr = new QLineEdit(this);
  FromStr->setObjectName("FromStr");
  FromStr->setValidator(new TypedTextValidator(std::move(prepare), "()", FromStr));
  AddLabel->setBuddy(FromStr);
  WeightLabel = new QLabel("&Weight:", this);
  ToWeight = new QSpinBox(this);
  ToWeight->setObjectName("ToWeight");
  ToWeight->setRange(-10000, 10000);
  ToWeight->setValue(1);
  WeightLabel->setBuddy(ToWeight);
  fields->addWidget(AddLabel, 0, 0);
  fields->addWidget(FromStr, 0, 1, 1, 2);
  fields->addWidget(WeightLabel, 1, 0);
  fields->addWidget(ToWeight, 1, 1);
  fields->setColumnStretch(2, 1);
  left->addLayout(fields);

  auto *locationLabel = new QLabel("&Location:", this);
  ToStr = new QTreeWidget(this);
  ToStr->setObjectName("ToStr");
  ToStr->setHeaderHidden(true);
  ToStr->setMinimumSize(320, 260);
  locationLabel->setBuddy(ToStr);
  left->addWidget(locationLabel);
  left->addWidget(ToStr, 1);

  auto *right = new QVBoxLayout;
  AddBtn = new QPushButton("&Add", this);
  AddBtn->setObjectName("AddBtn");
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CloseBtn = new QPushButton("Close", this);
  CloseBtn->setObjectName("CloseBtn");
  HelpBtn = new QPushButton("Help", this);
  HelpBtn->setObjectName("HelpBtn");
  HelpBtn->setEnabled(false);
  for (QPushButton *button : {AddBtn, OKBtn, CancelBtn, CloseBtn, HelpBtn}) {
    button->setAutoDefault(false);
    right->addWidget(button);
  }
  right->addStretch();
  outer->addLayout(right);

  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Escape is Cancel (or Close) wherever the focus is: the text box would otherwise keep it.
  new QShortcut(QKeySequence::Cancel, this, this, &QDialog::reject, Qt::WidgetWithChildrenShortcut);
  connect(Words, &QRadioButton::toggled, this, [this] { UpdateButtons(); });
  connect(FromStr, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(FromStr, &QLineEdit::returnPressed, this, [this] {
    if (AddBtn->isVisible()) AddBtnClick();
  });
  connect(ToStr, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
    if (OutlineNode *node = NodeOf(item)) Editor.SelectedCategory = node;
  });
}

std::string TChangeToDlg::FromText() const {
  return FromQt(FromStr->text());
}

void TChangeToDlg::Prepare(Mode mode, const std::string &fromStr) {
  CurrentMode = mode;
  const bool adding = mode != Mode::Change;
  setWindowTitle(adding ? "Add Words / Categories" : "Change word");
  AddLabel->setText(adding ? "Add:" : "Word:");
  AddBtn->setVisible(adding);
  Words->parentWidget()->setVisible(adding);
  Words->setChecked(true);
  OKBtn->setText(mode == Mode::AddFromGrid ? "Add" : "OK");
  ToWeight->setValue(Editor.ToWeight);
  Editor.OpenAddDialog();
  FillTree();
  FromStr->setText(ToQt(fromStr));
  UpdateButtons();
  FromStr->setFocus();
}

bool TChangeToDlg::Run(Mode mode, const std::string &fromStr) {
  Prepare(mode, fromStr);
  return exec() == QDialog::Accepted;
}

void TChangeToDlg::FillTree() {
  ToStr->clear();
  QTreeWidgetItem *selectedItem = nullptr;
  for (const auto &top : Editor.CategoryTree.TopNodes())
    AddItems(ToStr->invisibleRootItem(), *top, Editor.SelectedCategory, selectedItem);
  ToStr->expandAll();
  if (selectedItem == nullptr) selectedItem = ToStr->topLevelItem(0);
  ToStr->setCurrentItem(selectedItem);
}

void TChangeToDlg::UpdateButtons() {
  WeightLabel->setVisible(Words->isChecked());
  ToWeight->setVisible(Words->isChecked());
  switch (CurrentMode) {
    case Mode::AddFromPage:
      OKBtn->hide();
      CancelBtn->hide();
      CloseBtn->show();
      break;
    case Mode::AddFromGrid: {
      // With nothing to add, the only way out is Close.
      const bool empty = FromStr->text().trimmed().isEmpty();
      OKBtn->setVisible(!empty);
      CancelBtn->setVisible(!empty);
      CloseBtn->setVisible(empty);
      break;
    }
    case Mode::Change:
      OKBtn->show();
      CancelBtn->show();
      CloseBtn->hide();
      break;
  }
}

void TChangeToDlg::AddBtnClick() {
  Editor.ToWeight = ToWeight->value();
  DictionaryEditor::AddKind kind = DictionaryEditor::AddKind::Words;
  if (MainCategory->isChecked()) kind = DictionaryEditor::AddKind::MainCategory;
  if (Categories->isChecked()) kind = DictionaryEditor::AddKind::SubCategory;
  Editor.AddFromDialog(FromText(), kind);
  FromStr->clear();
  FillTree();
  FromStr->setFocus();
}

void TChangeToDlg::done(int result) {
  Editor.ToWeight = ToWeight->value();
  Editor.CloseAddDialog();
  QDialog::done(result);
}

}  // namespace kelvanor::dict::ui

#include "dict/ui/dictionaries_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/ui/qt_user_interface.h"
#include "dict/dictionary_choice.h"
#include "dict/dictionary_conversion.h"
#include "dict/ui/change_to_dlg.h"
#include "dict/ui/def_window.h"
#include "dict/ui/new_word.h"
#include "dict/ui/outline_model.h"
#include "dict/ui/suggest_dlg.h"

namespace kelvanor::dict::ui {

using app::ui::FromQt;
using app::ui::ToQt;

// The inclusion view: moving a node by drag and drop is an edit of the dictionary, so a drop
// goes through the editor (which saves the file) instead of Qt's own item move.
class DictionaryTree : public QTreeView {
 public:
  explicit DictionaryTree(TDictionariesPage *page) : QTreeView(page), Page(page) {}

 protected:
  void dragMoveEvent(QDragMoveEvent *event) override {
    if (event->source() == this) {
      event->setDropAction(Qt::MoveAction);
      event->accept();
    } else {
      event->ignore();
    }
  }
  void dropEvent(QDropEvent *event) override {
    if (event->source() != this && event->source() != nullptr) return event->ignore();
    const QModelIndex target = indexAt(event->position().toPoint());
    const QModelIndex dragged = currentIndex();
    // The move is done here; Qt must not remove the dragged row again.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (!dragged.isValid() || !target.isValid()) return;
    const bool alt = event->modifiers().testFlag(Qt::AltModifier) ||
                     QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    Page->DropOn(dragged, target, alt);
  }

 private:
  TDictionariesPage *Page;
};

TDictionariesPage::TDictionariesPage(DictionaryPageContext context, QWidget *parent)
    : QWidget(parent), Ctx(std::move(context)) {
  setObjectName("DictionariesPage");
  auto *layout = new QVBoxLayout(this);
  BuildDictionariesGroup();
  BuildViewerGroup();
  layout->addWidget(DictionariesGroup);
  layout->addWidget(ViewerGroup, 1);

  auto prepare = [this](const std::string &text) { return Ctx.Workspace.Prepare(text); };
  ChangeToDlg = new TChangeToDlg(Ctx.Editor, prepare, this);
  NewWord = new TNewWord(prepare, this);
  Refresh();
}

void TDictionariesPage::BuildDictionariesGroup() {
  DictionariesGroup = new QGroupBox("Dictionaries", this);
  DictionariesGroup->setObjectName("DictionariesGroup");
  auto *grid = new QGridLayout(DictionariesGroup);

  ExclusionActive = new QCheckBox("&Exclusion:", DictionariesGroup);
  ExclusionActive->setObjectName("ExclusionActive");
  ExclusionL = new QLineEdit(DictionariesGroup);
  ExclusionL->setObjectName("ExclusionL");
  SpeedButton1 = new QToolButton(DictionariesGroup);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText("...");
  SpeedButton1->setToolTip("Browse for an exclusion list");

  SubstitutionActive = new QCheckBox("&Inclusion:", DictionariesGroup);
  SubstitutionActive->setObjectName("SubstitutionActive");
  ChangeL = new QLineEdit(DictionariesGroup);
  ChangeL->setObjectName("ChangeL");
  SpeedButton2 = new QToolButton(DictionariesGroup);
  SpeedButton2->setObjectName("SpeedButton2");
  SpeedButton2->setText("...");
  SpeedButton2->setToolTip("Browse for an inclusion dictionary");

  grid->addWidget(ExclusionActive, 0, 0);
  grid->addWidget(ExclusionL, 0, 1);
  grid->addWidget(SpeedButton1, 0, 2);
  grid->addWidget(SubstitutionActive, 1, 0);
  grid->addWidget(ChangeL, 1, 1);
  grid->addWidget(SpeedButton2, 1, 2);
  grid->setColumnStretch(1, 1);

  ExclusionL->installEventFilter(this);
  ChangeL->installEventFilter(this);

  connect(ExclusionActive, &QCheckBox::toggled, this, [this](bool on) {
    if (Filling) return;
    Ctx.Options.ExclusionActive = on;
    Ctx.Push();
    Ctx.Workspace.MarkStale();
    Ctx.Pull();
  });
  connect(SubstitutionActive, &QCheckBox::toggled, this, [this](bool on) {
    if (Filling) return;
    Ctx.Options.SubstitutionActive = on;
    Ctx.Push();
    Ctx.Workspace.MarkStale();
    Ctx.Pull();
  });
  // The paths stay as typed: on a case-sensitive file system an upper-cased folder name would
  // name another folder (the file name itself is matched without regard to case).
  connect(ExclusionL, &QLineEdit::textEdited, this,
          [this](const QString &text) { Ctx.Options.ExclusionL = FromQt(text); });
  connect(ChangeL, &QLineEdit::textEdited, this,
          [this](const QString &text) { Ctx.Options.ChangeL = FromQt(text); });
  connect(ExclusionL, &QLineEdit::returnPressed, this, [this] { ExclusionLExit(); });
  connect(ChangeL, &QLineEdit::returnPressed, this, [this] { ChangeLExit(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
}

void TDictionariesPage::BuildViewerGroup() {
  ViewerGroup = new QGroupBox(this);
  ViewerGroup->setObjectName("ViewerGroup");
  auto *layout = new QGridLayout(ViewerGroup);

  auto *views = new QHBoxLayout;
  views->addWidget(new QLabel("View:", ViewerGroup));
  ShowExclusion = new QRadioButton("E&xclusion", ViewerGroup);
  ShowExclusion->setObjectName("ShowExclusion");
  ShowInclusion = new QRadioButton("&Inclusion", ViewerGroup);
  ShowInclusion->setObjectName("ShowInclusion");
  views->addWidget(ShowExclusion);
  views->addWidget(ShowInclusion);
  views->addStretch();
  MaxButton = new QPushButton("Maximize", ViewerGroup);
  MaxButton->setObjectName("MaxButton");
  MinButton = new QPushButton("Reduce", ViewerGroup);
  MinButton->setObjectName("MinButton");
  views->addWidget(MaxButton);
  views->addWidget(MinButton);
  layout->addLayout(views, 0, 0, 1, 2);

  auto *stack = new QStackedWidget(ViewerGroup);
  stack->setObjectName("ViewStack");
  EListModel = new OutlineModel(Ctx.Workspace.Outlines.EListBox, false, this);
  ListModel = new OutlineModel(Ctx.Workspace.Outlines.ListBox, true, this);
  EListBox = new QTreeView(stack);
  EListBox->setObjectName("EListBox");
  EListBox->setRootIsDecorated(false);
  ListBox = new DictionaryTree(this);
  ListBox->setParent(stack);
  ListBox->setObjectName("ListBox");
  ListBox->setDragDropMode(QAbstractItemView::InternalMove);
  for (QTreeView *tree : {EListBox, ListBox}) {
    tree->setHeaderHidden(true);
    // Every row is one line of text: the view need not measure each row of a large dictionary.
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
  }
  EListBox->setModel(EListModel);
  ListBox->setModel(ListModel);
  ListModel->CheckRequested = [this](OutlineNode *node, bool checked) {
    Ctx.Push();
    Ctx.Editor.SetNodeChecked(node, checked);
    Ctx.Pull();
  };
  ListModel->ResetDone = [this] { RestoreExpanded(ListBox, ListModel); };
  EListModel->ResetDone = [this] { RestoreExpanded(EListBox, EListModel); };
  stack->addWidget(EListBox);
  stack->addWidget(ListBox);
  layout->addWidget(stack, 1, 0);
  layout->setColumnStretch(0, 1);
  layout->setRowStretch(1, 1);

  auto *commands = new QVBoxLayout;
  auto button = [&](const char *caption, const char *name) {
    auto *b = new QPushButton(caption, ViewerGroup);
    b->setObjectName(name);
    commands->addWidget(b);
    return b;
  };
  AddButton = button("&Add", "AddButton");
  RemoveButton = button("&Remove", "RemoveButton");
  EditButton = button("E&dit", "EditButton");
  SuggestButton = button("&Suggest", "SuggestButton");
  SortButton = button("Sort", "SortButton");
  commands->addSpacing(10);
  auto check = [&](const char *caption, const char *name) {
    auto *c = new QCheckBox(caption, ViewerGroup);
    c->setObjectName(name);
    commands->addWidget(c);
    return c;
  };
  DragDrop = check("&Drag && drop editing", "DragDrop");
  Overlap = check("Allow overlaps", "Overlap");
  CanSelect = check("Select items", "CanSelect");
  SelectAllButton = button("Select all", "SelectAll");
  DeselectAllButton = button("Deselect all", "DeselectAll");
  ViewDef = check("View definition", "ViewDef");
  commands->addStretch();
  layout->addLayout(commands, 1, 1);

  connect(ShowInclusion, &QRadioButton::toggled, this, [this](bool on) {
    if (Filling) return;
    Ctx.Options.ShowInclusion = on;
    RefreshView();
  });
  connect(MaxButton, &QPushButton::clicked, this, [this] { SetMaximised(true); });
  connect(MinButton, &QPushButton::clicked, this, [this] { SetMaximised(false); });
  connect(AddButton, &QPushButton::clicked, this, [this] { AddClick(); });
  connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveClick(); });
  connect(EditButton, &QPushButton::clicked, this, [this] { EditClick(); });
  connect(SortButton, &QPushButton::clicked, this, [this] { SortClick(); });
  connect(SelectAllButton, &QPushButton::clicked, this, [this] { SelectAllClick(true); });
  connect(DeselectAllButton, &QPushButton::clicked, this, [this] { SelectAllClick(false); });
  connect(DragDrop, &QCheckBox::toggled, this, [this](bool on) {
    if (Filling) return;
    Ctx.Options.DragDrop = on;
    UpdateViewControls();
  });
  connect(Overlap, &QCheckBox::toggled, this, [this](bool on) {
    if (Filling) return;
    Ctx.Options.Overlap = on;
    Ctx.Push();
    Ctx.Workspace.MarkStale();
    Ctx.Pull();
  });
  connect(CanSelect, &QCheckBox::toggled, this, [this](bool on) {
    if (Filling) return;
    Ctx.Options.CanSelect = on;
    Ctx.Push();
    Ctx.Workspace.MarkStale();
    Ctx.Pull();
    RefreshView();
  });
  connect(ListBox, &QTreeView::expanded, this, [this](const QModelIndex &index) {
    if (OutlineNode *node = NodeOf(index)) node->Expanded = true;
  });
  connect(ListBox, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
    if (OutlineNode *node = NodeOf(index)) node->Expanded = false;
  });
  for (QTreeView *tree : {EListBox, ListBox}) {
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateViewControls(); });
    connect(tree, &QTreeView::doubleClicked, this, [this] { EditClick(); });
  }

  SuggestMenu = new QMenu(SuggestButton);
  SuggestMenu->setObjectName("SuggestMenu");
  Basic1 = SuggestMenu->addAction("&Basic...");
  Basic1->setObjectName("Basic1");
  Advanced1 = SuggestMenu->addAction("&Advanced...");
  Advanced1->setObjectName("Advanced1");
  connect(SuggestButton, &QPushButton::clicked, this, [this] { SuggestBtnClick(); });
  connect(Basic1, &QAction::triggered, this, [this] { Basic1Click(); });
  connect(Advanced1, &QAction::triggered, this, [this] { Advanced1Click(); });
  SuggestDialogContext suggest;
  suggest.Run = [this](SuggestionPages &pages) {
    if (!Ctx.RunSuggestions) return false;
    // The run reads the dictionary as the file holds it.
    bool saved = true;
    Operate([&] {
      try {
        Ctx.Editor.SaveDictionaryOutline();
      } catch (const std::exception &error) {
        Ctx.Workspace.Ui.ShowError(error.what());
        saved = false;
      }
    });
    return saved && Ctx.RunSuggestions(pages);
  };
  suggest.Stop = [this] {
    if (Ctx.StopSuggestions) Ctx.StopSuggestions();
  };
  suggest.Add = [this](const std::vector<TickedProposal> &ticked) {
    Operate([&] { AddProposals(Ctx.Editor, ticked); });
    RestoreExpanded(ListBox, ListModel);
  };
  suggest.NoThesaurus = [this] { return Ctx.Options.NoThesaurus; };
  suggest.Define = [this](const std::string &text) {
    if (ViewDef->isChecked()) ViewDefinition(text);
  };
  SuggestDlg = new TSuggestDlg(std::move(suggest), this);
  connect(ViewDef, &QCheckBox::toggled, this, [this](bool on) {
    if (on) {
      if (const OutlineNode *node = NodeOf(ListBox->currentIndex())) ViewDefinition(node->Text);
    } else if (DefWindow) {
      DefWindow->hide();
    }
  });
  connect(ListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) {
            const OutlineNode *node = NodeOf(current);
            if (node && ViewDef->isChecked()) ViewDefinition(node->Text);
          });

  InclusionMenu = new QMenu(ListBox);
  InclusionMenu->setObjectName("InclusionMenu");
  SaveAsAction = InclusionMenu->addAction(QString::fromUtf8("Save &as\u2026"));
  SaveAsAction->setObjectName("SaveAsAction");
  connect(SaveAsAction, &QAction::triggered, this, [this] { SaveAsClick(); });
  ListBox->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListBox, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { InclusionMenu->popup(ListBox->viewport()->mapToGlobal(at)); });
}

OutlineNode *TDictionariesPage::NodeOf(const QModelIndex &index) {
  return index.isValid() ? static_cast<OutlineNode *>(index.internalPointer()) : nullptr;
}

QTreeView *TDictionariesPage::ShownTree() const {
  return Ctx.Options.ShowInclusion ? ListBox : EListBox;
}

QModelIndex TDictionariesPage::IndexOf(const OutlineNode *node) const {
  return (Ctx.Options.ShowInclusion ? ListModel : EListModel)->IndexOf(node);
}

OutlineNode *TDictionariesPage::SelectedNode() const {
  return NodeOf(ShownTree()->currentIndex());
}

void TDictionariesPage::RestoreExpanded(QTreeView *tree, OutlineModel *model) {
  // Only the expanded part of the tree is walked: a collapsed category's words are never read.
  std::function<void(const std::vector<std::unique_ptr<OutlineNode>> &)> walk =
      [&](const std::vector<std::unique_ptr<OutlineNode>> &nodes) {
        for (const auto &node : nodes)
          if (node->Expanded && node->HasChildren()) {
            tree->expand(model->IndexOf(node.get()));
            walk(node->Children());
          }
      };
  walk(model->TheOutline().TopNodes());
}

void TDictionariesPage::Operate(const std::function<void()> &operation) {
  Ctx.Push();
  operation();
  Ctx.Pull();
  Refresh();
}

void TDictionariesPage::Refresh() {
  Filling = true;
  ExclusionActive->setChecked(Ctx.Options.ExclusionActive);
  if (ExclusionL->text() != ToQt(Ctx.Options.ExclusionL))
    ExclusionL->setText(ToQt(Ctx.Options.ExclusionL));
  SubstitutionActive->setChecked(Ctx.Options.SubstitutionActive);
  if (ChangeL->text() != ToQt(Ctx.Options.ChangeL)) ChangeL->setText(ToQt(Ctx.Options.ChangeL));
  ShowInclusion->setChecked(Ctx.Options.ShowInclusion);
  ShowExclusion->setChecked(!Ctx.Options.ShowInclusion);
  DragDrop->setChecked(Ctx.Options.DragDrop);
  Overlap->setChecked(Ctx.Options.Overlap);
  CanSelect->setChecked(Ctx.Options.CanSelect);
  Filling = false;
  RefreshView();
}

void TDictionariesPage::RefreshView() {
  auto *stack = static_cast<QStackedWidget *>(ListBox->parentWidget());
  ListModel->SetCheckable(Ctx.Options.CanSelect);
  stack->setCurrentWidget(ShownTree());
  UpdateViewControls();
}

void TDictionariesPage::UpdateViewControls() {
  const bool inclusion = Ctx.Options.ShowInclusion;
  // These belong to the inclusion dictionary alone.
  for (QWidget *w : std::initializer_list<QWidget *>{SuggestButton, DragDrop, CanSelect, Overlap,
                                                     SortButton, ViewDef})
    w->setVisible(inclusion);
  SelectAllButton->setVisible(inclusion && Ctx.Options.CanSelect);
  DeselectAllButton->setVisible(inclusion && Ctx.Options.CanSelect);
  ListBox->setDragEnabled(Ctx.Options.DragDrop);
  ListBox->setAcceptDrops(Ctx.Options.DragDrop);
  ListBox->viewport()->setAcceptDrops(Ctx.Options.DragDrop);
  const bool selected = SelectedNode() != nullptr;
  EditButton->setEnabled(selected);
  RemoveButton->setEnabled(selected);
  MaxButton->setVisible(!IsMaximised);
  MinButton->setVisible(IsMaximised);
}

void TDictionariesPage::SetMaximised(bool maximised) {
  IsMaximised = maximised;
  DictionariesGroup->setVisible(!maximised);
  if (Ctx.SetBottomPanelHidden) Ctx.SetBottomPanelHidden(maximised);
  UpdateViewControls();
}

bool TDictionariesPage::eventFilter(QObject *watched, QEvent *event) {
  if (watched == ChangeL && event->type() == QEvent::FocusIn) ChangeLOnEntry = ChangeL->text();
  if (event->type() == QEvent::FocusOut) {
    // A message box taking the focus is no "leaving" of the box by the person.
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
      if (watched == ExclusionL) ExclusionLExit();
      if (watched == ChangeL) ChangeLExit();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TDictionariesPage::ExclusionLExit() {
  if (InPathExit || !ExclusionL->isModified()) return;
  InPathExit = true;
  ExclusionL->setModified(false);
  Ctx.Options.ExclusionL = FromQt(ExclusionL->text());
  PathExit result = PathExit::Accepted;
  Operate([&] { result = dict::ExclusionLExit(Ctx.Workspace); });
  if (result == PathExit::KeepFocus) {
    ExclusionL->setModified(true);
    ExclusionL->setFocus();
  }
  InPathExit = false;
}

void TDictionariesPage::ChangeLExit() {
  if (InPathExit || ChangeL->text() == ChangeLOnEntry) return;
  InPathExit = true;
  Ctx.Options.ChangeL = FromQt(ChangeL->text());
  PathExit result = PathExit::Accepted;
  Operate([&] { result = dict::ChangeLExit(Ctx.Workspace); });
  if (result == PathExit::KeepFocus) {
    ChangeL->setFocus();
  } else {
    ChangeLOnEntry = ChangeL->text();
    RefreshDefinition();
  }
  InPathExit = false;
}

void TDictionariesPage::RefreshDefinition() {
  // Another inclusion file: the definitions window follows the entry now selected.
  if (!DefWindow || !DefWindow->isVisible()) return;
  if (const OutlineNode *node = NodeOf(ListBox->currentIndex()))
    DefWindow->LookUp(node->Text);
  else
    DefWindow->LookUp("");
}

void TDictionariesPage::SpeedButton1Click() {
  Operate([&] { dict::SpeedButton1Click(Ctx.Workspace); });
}

void TDictionariesPage::SpeedButton2Click() {
  Operate([&] { dict::SpeedButton2Click(Ctx.Workspace); });
  ChangeLOnEntry = ChangeL->text();
  RefreshDefinition();
}

void TDictionariesPage::AddClick() {
  if (!Ctx.Options.ShowInclusion) {
    const std::optional<std::string> words = NewWord->Ask({});
    if (words && !words->empty()) Operate([&] { Ctx.Editor.AddExclusionWords(*words); });
    return;
  }
  Ctx.Push();
  Ctx.Editor.PrepareAddFor(SelectedNode());
  ChangeToDlg->Run(TChangeToDlg::Mode::AddFromPage);
  Ctx.Pull();
  Refresh();
}

void TDictionariesPage::RemoveClick() {
  OutlineNode *node = SelectedNode();
  if (node == nullptr) return;
  if (Ctx.Options.ShowInclusion)
    Operate([&] { Ctx.Editor.RemoveInclusionNode(node); });
  else
    Operate([&] { Ctx.Editor.RemoveExclusionNode(node); });
}

void TDictionariesPage::EditClick() {
  OutlineNode *node = SelectedNode();
  if (node == nullptr) return;
  QTreeView *tree = ShownTree();
  // The former position (the same row under the same parent) is selected again after the edit.
  const QModelIndex former = tree->currentIndex();
  const QPersistentModelIndex formerParent = former.parent();
  const int formerRow = former.row();
  if (!Ctx.Options.ShowInclusion) {
    const std::optional<std::string> text = NewWord->Ask(node->Text);
    if (!text || text->empty()) return;
    Operate([&] { Ctx.Editor.EditExclusionNode(node, *text); });
  } else if (node->HasChildren() || node->Text.find('(') == std::string::npos) {
    Operate([&] { Ctx.Editor.EditCategoryName(node); });
    return;
  } else {
    Ctx.Push();
    const std::string word = Ctx.Editor.BeginChangeWord(node);
    if (ChangeToDlg->Run(TChangeToDlg::Mode::Change, word))
      Ctx.Editor.FinishChangeWord(node, ChangeToDlg->FromText());
    Ctx.Pull();
    Refresh();
  }
  const int rows = tree->model()->rowCount(formerParent);
  const QModelIndex again =
      rows > 0 ? tree->model()->index(std::min(formerRow, rows - 1), 0, formerParent)
               : QModelIndex(formerParent);
  if (again.isValid()) tree->setCurrentIndex(again);
}

void TDictionariesPage::SortClick() {
  Operate([&] { Ctx.Editor.SortDictionaryFile(); });
}

// Writes a copy; the dictionary in use and the tree stay as they are.
void TDictionariesPage::SaveAsClick() {
  Ctx.Push();
  dict::SaveDictionaryAs(Ctx.Workspace);
  Ctx.Pull();
}

void TDictionariesPage::SelectAllClick(bool checked) {
  Operate([&] { Ctx.Editor.SelectAll(checked); });
}

void TDictionariesPage::DropOn(const QModelIndex &dragged, const QModelIndex &target,
                               bool altHeld) {
  OutlineNode *node = NodeOf(dragged);
  OutlineNode *onto = NodeOf(target);
  if (node == nullptr || onto == nullptr) return;
  Operate([&] { Ctx.Editor.DropNode(node, onto, altHeld); });
  ListBox->setCurrentIndex(ListModel->IndexOf(node));
}

void TDictionariesPage::SuggestBtnClick() {
  Advanced1->setEnabled(
      !AdvancedProgram(Ctx.ProgramFolder ? Ctx.ProgramFolder() : std::string()).empty());
  SuggestMenu->popup(SuggestButton->mapToGlobal(QPoint(SuggestButton->width(), 0)));
}

void TDictionariesPage::Basic1Click() {
  SuggestDlg->Basic();
}

namespace {

// "&Advanced..."'s program run as a QProcess: the window keeps being drawn while it works.
int RunWithQProcess(const std::string &program, const std::vector<std::string> &arguments,
                    const std::string &folder) {
  QProcess process;
  process.setWorkingDirectory(ToQt(folder));
  QStringList list;
  for (std::size_t i = 1; i < arguments.size(); ++i) list << ToQt(arguments[i]);
  QEventLoop loop;
  bool failed = false;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) {
      failed = true;
      loop.quit();
    }
  });
  process.start(ToQt(program), list);
  if (!failed && process.state() != QProcess::NotRunning) loop.exec();
  if (failed || process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

}  // namespace

void TDictionariesPage::Advanced1Click() {
  Operate([&] {
    RunAdvancedSuggestions(Ctx.Workspace, Ctx.ProgramFolder ? Ctx.ProgramFolder() : std::string(),
                           Ctx.Runner ? Ctx.Runner : ProgramRunner(RunWithQProcess));
  });
  RestoreExpanded(ListBox, ListModel);
}

void TDictionariesPage::ViewDefinition(const std::string &text) {
  if (!DefWindow) {
    DefWindow = new TDefWindow(Ctx.WordNetFolders ? Ctx.WordNetFolders() : DefaultWordNetFolders,
                               Ctx.WordsWithPrefix, this);
    connect(DefWindow, &TDefWindow::Closed, this, [this] { ViewDef->setChecked(false); });
  }
  DefWindow->LookUp(text);
}

}  // namespace kelvanor::dict::ui

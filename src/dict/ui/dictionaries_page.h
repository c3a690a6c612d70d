#pragma once

// The Dictionaries page: the "Dictionaries" group (file choice of the exclusion list and the
// inclusion dictionary) above the viewer group, which shows one of the two dictionaries as a
// tree and offers Add, Remove, Edit and Sort, drag and drop, "Select items" and
// Maximize/Reduce. Both trees are views over models that read the outlines in place and follow
// every change the operations make to them; the operations themselves are the editor's and the
// file choice's.

#include <QWidget>
#include <functional>

#include "app/options.h"
#include "dict/dictionary_editor.h"
#include "dict/dictionary_workspace.h"
#include "dict/suggestion_actions.h"
#include "dict/suggestions.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeView;

namespace kelvanor::dict::ui {

class TChangeToDlg;
class TDefWindow;
class TNewWord;
class TSuggestDlg;
class DictionaryTree;
class OutlineModel;

// What the page works on. `Push` brings the dictionary options in line with app::Options before
// an operation; `Pull` copies back what the operation changed and lets the window redraw its
// other controls.
struct DictionaryPageContext {
  app::Options &Options;
  DictionaryWorkspace Workspace;
  DictionaryEditor &Editor;
  std::function<void()> Push;
  std::function<void()> Pull;
  // Shows or hides the main window's bottom button panel (Maximize / Reduce).
  std::function<void(bool)> SetBottomPanelHidden;
  // "&Suggest" and "View definition": the program folder (where "Vocabrix" is looked for), the
  // folders of the WordNet database, the proposal run of "&Basic..." (false after an error was
  // shown), a stop request for it, and the speller's words for the look-ups holding "*".
  std::function<std::string()> ProgramFolder = {};
  std::function<std::vector<std::string>()> WordNetFolders = {};
  std::function<bool(SuggestionPages &)> RunSuggestions = {};
  std::function<void()> StopSuggestions = {};
  WordsWithPrefixFunction WordsWithPrefix = {};
  // Runs "&Advanced..."'s program; SpawnAndWait when empty.
  ProgramRunner Runner = {};
};

class TDictionariesPage : public QWidget {
  Q_OBJECT
 public:
  explicit TDictionariesPage(DictionaryPageContext context, QWidget *parent = nullptr);

  // Redraws every control from the options; the trees follow their outlines by themselves.
  void Refresh();
  // Shows the tree of the chosen view with its controls.
  void RefreshView();
  bool Maximised() const { return IsMaximised; }
  // Showing the page while the viewer is enlarged restores it.
  void Restore() { SetMaximised(false); }

  // The node of a row of either view, and the row of a node in the view shown.
  static OutlineNode *NodeOf(const QModelIndex &index);
  QModelIndex IndexOf(const OutlineNode *node) const;

  // A drop of the row `dragged` on `target` in the inclusion view (what the tree's drop does).
  void DropOn(const QModelIndex &dragged, const QModelIndex &target, bool altHeld);

  // "Dictionaries" group.
  QGroupBox *DictionariesGroup = nullptr;
  QCheckBox *ExclusionActive = nullptr;
  QLineEdit *ExclusionL = nullptr;
  QToolButton *SpeedButton1 = nullptr;
  QCheckBox *SubstitutionActive = nullptr;
  QLineEdit *ChangeL = nullptr;
  QToolButton *SpeedButton2 = nullptr;
  // Viewer group.
  QGroupBox *ViewerGroup = nullptr;
  QRadioButton *ShowExclusion = nullptr;
  QRadioButton *ShowInclusion = nullptr;
  QTreeView *EListBox = nullptr;
  QTreeView *ListBox = nullptr;  // a DictionaryTree: drops go through the editor
  OutlineModel *EListModel = nullptr;
  OutlineModel *ListModel = nullptr;
  QPushButton *AddButton = nullptr;
  QPushButton *RemoveButton = nullptr;
  QPushButton *EditButton = nullptr;
  QPushButton *SuggestButton = nullptr;
  QPushButton *SortButton = nullptr;
  QCheckBox *DragDrop = nullptr;
  QCheckBox *CanSelect = nullptr;
  QPushButton *SelectAllButton = nullptr;
  QPushButton *DeselectAllButton = nullptr;
  QCheckBox *Overlap = nullptr;
  QCheckBox *ViewDef = nullptr;
  QPushButton *MaxButton = nullptr;
  QPushButton *MinButton = nullptr;
  // The inclusion viewer's pop-up menu: "Save as..." writes the dictionary in any format.
  QMenu *InclusionMenu = nullptr;
  QAction *SaveAsAction = nullptr;

  // The dialogs, created with the page and living as long as it does.
  TChangeToDlg *ChangeToDlg = nullptr;
  TNewWord *NewWord = nullptr;
  TSuggestDlg *SuggestDlg = nullptr;
  TDefWindow *DefWindow = nullptr;  // made at the first look-up
  QMenu *SuggestMenu = nullptr;
  QAction *Basic1 = nullptr;
  QAction *Advanced1 = nullptr;

  // "&Suggest": "&Advanced..." enabled only when the program is there, then the menu.
  void SuggestBtnClick();
  void Basic1Click();
  void Advanced1Click();
  // Shows the definitions of an entry's text while "View definition" is ticked.
  void ViewDefinition(const std::string &text);
  void RefreshDefinition();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void BuildDictionariesGroup();
  void BuildViewerGroup();
  void Operate(const std::function<void()> &operation);
  void UpdateViewControls();
  void SetMaximised(bool maximised);
  // Expands again the rows whose nodes remember being expanded (after a reload or sort).
  void RestoreExpanded(QTreeView *tree, OutlineModel *model);
  QTreeView *ShownTree() const;
  OutlineNode *SelectedNode() const;

  void SpeedButton1Click();
  void SpeedButton2Click();
  void ExclusionLExit();
  void ChangeLExit();
  void AddClick();
  void RemoveClick();
  void EditClick();
  void SortClick();
  void SaveAsClick();
  void SelectAllClick(bool checked);

  DictionaryPageContext Ctx;
  bool IsMaximised = false;
  bool Filling = false;
  bool InPathExit = false;
  QString ChangeLOnEntry;
};

}  // namespace kelvanor::dict::ui

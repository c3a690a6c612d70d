#pragma once

// The Dictionaries page: the "Dictionaries" group (file choice of the exclusion list and the
// inclusion dictionary) above the viewer group, which shows one of the two dictionaries as a
// tree and offers Add, Remove, Edit and Sort, drag and drop, "Select items" and
// Maximize/Reduce. The outlines are drawn from the editor's state after every operation; the
// operations themselves are the editor's and the file choice's.

#include <QWidget>
#include <functional>

#include "app/options.h"
#include "dict/dictionary_editor.h"
#include "dict/dictionary_workspace.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelvanor::dict::ui {

class TChangeToDlg;
class TNewWord;
class DictionaryTree;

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
};

class TDictionariesPage : public QWidget {
  Q_OBJECT
 public:
  explicit TDictionariesPage(DictionaryPageContext context, QWidget *parent = nullptr);

  // Redraws every control from the options and both outlines.
  void Refresh();
  // Redraws the tree of the view shown.
  void RefreshView();
  bool Maximised() const { return IsMaximised; }
  // Showing the page while the viewer is enlarged restores it.
  void Restore() { SetMaximised(false); }

  // The node of a tree item of either view.
  static OutlineNode *NodeOf(const QTreeWidgetItem *item);
  QTreeWidgetItem *ItemOf(const OutlineNode *node) const;

  // A drop of the item `dragged` on `target` in the inclusion view (what the tree's drop does).
  void DropOn(QTreeWidgetItem *dragged, QTreeWidgetItem *target, bool altHeld);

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
  QTreeWidget *EListBox = nullptr;
  QTreeWidget *ListBox = nullptr;  // a DictionaryTree: drops go through the editor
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

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void BuildDictionariesGroup();
  void BuildViewerGroup();
  void Operate(const std::function<void()> &operation);
  void UpdateViewControls();
  void SetMaximised(bool maximised);
  void FillInclusion();
  void FillExclusion();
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

#pragma once

// "Add Words / Categories" and "Change word": the add/change dialog of the inclusion
// dictionary. It draws the editor's dialog state (the "&Location:" category tree and the
// category that receives new words) and calls the editor's operations; every "&Add" writes the
// dictionary file at once.

#include <QDialog>

#include "dict/dictionary_editor.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelvanor::dict::ui {

class TChangeToDlg : public QDialog {
  Q_OBJECT
 public:
  enum class Mode {
    AddFromPage,  // the Dictionaries page: "&Add" and Close
    AddFromGrid,  // a grid command: OK captioned "Add" (Close while the box is empty)
    Change,       // "Change word": OK and Cancel
  };

  TChangeToDlg(DictionaryEditor &editor, std::function<std::string(const std::string &)> prepare,
               QWidget *parent = nullptr);

  // Opens the dialog (modal) with `fromStr` in the box; true when it ended with OK.
  bool Run(Mode mode, const std::string &fromStr = {});
  // Prepares the dialog as Run does, without showing it (for drawing it).
  void Prepare(Mode mode, const std::string &fromStr = {});

  // The text of the box (code page 1252).
  std::string FromText() const;

  QRadioButton *Words = nullptr;
  QRadioButton *MainCategory = nullptr;
  QRadioButton *Categories = nullptr;
  QLabel *AddLabel = nullptr;
  QLineEdit *FromStr = nullptr;
  QPushButton *AddBtn = nullptr;
  QLabel *WeightLabel = nullptr;
  QSpinBox *ToWeight = nullptr;
  QTreeWidget *ToStr = nullptr;
  QPushButton *OKBtn = nullptr;
  QPushButton *CancelBtn = nullptr;
  QPushButton *CloseBtn = nullptr;
  QPushButton *HelpBtn = nullptr;

 private:
  void AddBtnClick();
  void FillTree();
  void UpdateButtons();
  void done(int result) override;

  DictionaryEditor &Editor;
  Mode CurrentMode = Mode::AddFromPage;
};

}  // namespace kelvanor::dict::ui

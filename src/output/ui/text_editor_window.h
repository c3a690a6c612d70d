#pragma once

// The text editor window `TFieldEditor` ("Text Editor"): one record at a time, the text of a
// chosen text variable in `Fmemo` with the dictionary's words highlighted, the fields pane
// `DataGrid`, the note pane `FNote`, the navigator and `Panel10`; search and replace, spell checks
// and the word commands of the popup menu. The window only draws and forwards: the record view,
// the saving rules, the search and the spell walk are output::TextEditor and its companions.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output/text_editor.h"
#include "output/text_editor_search.h"

class QAction;
class QCheckBox;
class QFontComboBox;
class QSpinBox;
class QToolBar;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QPrinter;
class QFont;
class QTextCursor;

namespace kelvanor::app {
struct Session;
struct Options;
class UserInterface;
}  // namespace kelvanor::app
namespace kelvanor::dict {
class DictionaryEditor;
class Speller;
}  // namespace kelvanor::dict
namespace kelvanor::dict::ui {
class TChangeToDlg;
}

namespace kelvanor::output::ui {

class TKeywordHighlighter;
class TFindReplaceDlg;
class TDataEdit;

// Prints the text with the job title "Vovized Azaz": left margin 1.25 inch, text width the page
// width less 2 inches (long lines wrap), line spacing 1.5 lines, a new page when the next line
// would come within half an inch of the page bottom.
void PrintText(QPrinter &printer, const QString &text, const QFont &font);

// What a KWIC row hands over when the editor opens on it.
struct KwicHandover {
  uint32_t Record = 0;    // the row's record number (0: none)
  int TextVariable = 0;   // the row's "VARIABLE" cell, as an index into the text variables
  std::string Keyword;    // at most 254 characters
  std::string AfterText;  // at most 254 characters
  std::string Item;       // the KWIC keyword's item, preselected in "&Highlight:"
};

struct FieldEditorContext {
  app::Session &Session;
  app::Options &Options;
  app::UserInterface &Ui;
  dict::DictionaryEditor &Editor;
  // The add dialog of the inclusion dictionary; may be null (the editor makes its own).
  dict::ui::TChangeToDlg *ChangeToDlg = nullptr;
  std::function<void()> MarkRecountNeeded;
  // Where Hunspell's dictionaries are looked for after the program's "PROOF/" folder.
  std::vector<std::string> SystemDictionaries{"/usr/share/hunspell/"};
};

class TFieldEditor : public QDialog {
  Q_OBJECT
 public:
  TFieldEditor(FieldEditorContext context, const KwicHandover &handover = {},
               QWidget *parent = nullptr);
  ~TFieldEditor() override;

  // Whether the popup command "&Key-Word-In-Context" closed the editor (the word is in
  // Options.KwicUserWord and the KWIC mode is "User defined").
  bool KwicRequested() const { return KwicRequest; }
  TextEditor &State() { return *Ed; }

  // Record navigation (the navigator, Ctrl+PgDn / Ctrl+PgUp).
  void Move(int step);  // -2 first, -1 prior, 1 next, 2 last
  void ShowRecordView();
  void VarNamesChange(int index);
  void CategoryBoxChange(int index);
  void ColorBtnClick();
  void ShowRecordClick(bool shown);
  void DataGridDoubleClick(int row);
  void SearchClick();
  void SpellCheck(bool allRecords);
  void PrintClick();
  // The popup commands.
  void ToInclusionList();
  void ToExclusionList();
  void KeyWordInContext();
  void PutWithinBraces();
  void JoinWithHyphens();
  // The widgets' texts into the editor; false when they hold characters the table cannot store.
  bool SyncTexts();

  QToolButton *PrintBtn = nullptr, *CutBtn = nullptr, *CopyBtn = nullptr, *PasteBtn = nullptr,
              *SearchBtn = nullptr, *CheckAll = nullptr, *SpellOptions = nullptr;
  QPushButton *Button2 = nullptr;  // "List"
  QComboBox *VarNames = nullptr;
  QComboBox *CategoryBox = nullptr;
  QPushButton *ColorBtn = nullptr;
  QSplitter *Splitter = nullptr;      // the fields pane | the texts
  QSplitter *NoteSplitter = nullptr;  // the text over the note
  QTableWidget *DataGrid = nullptr;
  QPlainTextEdit *Fmemo = nullptr;
  QTabWidget *RichPanel = nullptr;
  QTextEdit *RichEdit = nullptr;
  QPlainTextEdit *RichCopy = nullptr;  // tab "Hightlight"
  QLabel *RichNotice = nullptr;
  // The rich-text pane's formatting tool bar.
  QToolBar *RichBar = nullptr;
  QAction *RichBold = nullptr, *RichItalic = nullptr, *RichUnderline = nullptr;
  QAction *RichAlign[4] = {};  // left, center, right, justify
  QFontComboBox *RichFont = nullptr;
  QSpinBox *RichSize = nullptr;
  QAction *RichColour = nullptr;
  QPlainTextEdit *FNote = nullptr;
  QToolButton *FirstBtn = nullptr, *PriorBtn = nullptr, *NextBtn = nullptr, *LastBtn = nullptr;
  QCheckBox *ShowRecord = nullptr;
  QLabel *Panel10 = nullptr;
  QPushButton *CloseBtn = nullptr;
  QMenu *PopupMenu = nullptr;
  TFindReplaceDlg *FindDlg = nullptr;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void reject() override;
  void accept() override;

 private:
  void BuildTopBar();
  void BuildPanes();
  void BuildBottom();
  void BuildRichBar(QWidget *parent);
  void FillCategories(const std::string &keep);
  void Rehighlight();
  void ShowSelection();
  void ShowFound(std::size_t before, const std::string &textBefore);
  QTextCursor ShownCursor() const;
  void TakeCaret();
  bool EnsureSpeller();
  void RememberGeometry();

  FieldEditorContext Ctx;
  std::unique_ptr<TextEditor> Ed;
  std::unique_ptr<EditorSearch> Search;
  std::unique_ptr<dict::Speller> Speller;
  TKeywordHighlighter *Highlighter = nullptr;
  TKeywordHighlighter *RichHighlighter = nullptr;
  TDataEdit *DataEdit = nullptr;
  dict::ui::TChangeToDlg *OwnChangeToDlg = nullptr;
  bool Loading = false;
  bool KwicRequest = false;
};

}  // namespace kelvanor::output::ui

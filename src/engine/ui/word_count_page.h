#pragma once

// The "&Word count" page: the top panel ("W&ords to display:", "&Sort by:", "List" and
// "Tree/Map") over `WordGrid`, which shows the word table of the last counting run. The page
// runs the count for the window (grid greyed and top panel disabled meanwhile), redraws the table
// after every run, view change and re-sort, and carries out the grid's pop-up menu and Ctrl+Delete
// through the word table operations and the dictionary editor.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "dict/dictionary_editor.h"
#include "engine/counting_run.h"
#include "engine/word_table.h"

class QAction;
class QComboBox;
class QLabel;
class QHBoxLayout;
class QMenu;
class QPushButton;

namespace kelvanor::dict::ui {
class TChangeToDlg;
}

namespace kelvanor::engine::ui {

class TWordGrid;

// What the page works on and what it hands to other parts of the window.
struct WordCountPageContext {
  app::Session &Session;
  app::Options &Options;
  app::UserInterface &Ui;
  // The editing operations of the dictionaries (they save the files and mark the counts stale).
  dict::DictionaryEditor &Editor;
  // "Add Words / Categories"; when null the page makes its own over `Editor`.
  dict::ui::TChangeToDlg *ChangeToDlg = nullptr;
  // What other subsystems do at the start of every run.
  CountingHooks Hooks{};
  // Opens the Key-Word-In-Context page on an item of a KWIC list ("Included" 0, "Not included"
  // 1) and starts the search. Empty while there is no such page: the menu item stays disabled.
  std::function<void(int kwicList, const std::string &item)> KeyWordInContext{};
  // Opens the "Dendrogram & Concept maps" window. Empty while there is none: "Tree/Map" stays
  // disabled.
  std::function<void()> TreeMap{};
  // Called as a run starts and after it ended, so the window can lock and release its other
  // controls.
  std::function<void(bool running)> RunStateChanged{};
};

// Orders the rows of a word table by one column, as a click on the column's header does: column
// 0 as text in the list comparison of `order`, the other columns as numbers ("%" ignored; an
// empty cell before every number). Rows of equal keys keep their order.
void SortRowsByColumn(std::vector<WordTableRow> &rows, int column, bool ascending,
                      const core::TS_StringList &order);

class TWordCountPage : public QWidget {
  Q_OBJECT
 public:
  explicit TWordCountPage(WordCountPageContext context, QWidget *parent = nullptr);

  // The counting run with the page greyed and its top panel disabled, then the table redrawn.
  // Nothing is started (nullopt) while a run is already active.
  std::optional<RunOutcome> CountWords();
  bool Counting() const { return Running; }

  // Draws the combos, the buttons and the table from the options and the session, and shows the
  // table's status line.
  void Refresh();

  // The pop-up menu's items as they are when it opens on the current row and the selection.
  void PopupMenu1Popup();

  // Handlers of the controls (the tests call them as the controls do).
  void ShowChange(int index);
  void SortWordListChange(int index);
  void WordGridHeaderClick(int column);
  void Button2Click();
  void ToInclusionListClick();
  void ToExclusionListClick();
  void RemoveFromIncludedClick();
  void KeyWordInContextClick();
  void WordGridCtrlDelete();

  // Whether the grid shows its own column sort (the "&Sort by:" combo is grey then).
  bool ColumnSorted() const { return SortColumn >= 0; }
  // The column the grid is sorted by after a header click; -1 under the "&Sort by:" order.
  int SortedColumn() const { return SortColumn; }

  QWidget *TopPanel = nullptr;
  QLabel *ShowLabel = nullptr;
  QComboBox *Show = nullptr;  // "W&ords to display:"
  QLabel *SortLabel = nullptr;
  QComboBox *SortWordList = nullptr;  // "&Sort by:"
  QPushButton *Button2 = nullptr;     // "List"
  QPushButton *TreeButton = nullptr;  // "Tree/Map"
  TWordGrid *WordGrid = nullptr;
  QMenu *PopupMenu1 = nullptr;
  QAction *ToInclusionListItem = nullptr;     // "To inclusion list..."
  QAction *ToExclusionListItem = nullptr;     // "To exclusion list"
  QAction *RemoveFromIncludedItem = nullptr;  // "Remove from included"
  QAction *KeyWordInContextItem = nullptr;    // "Key-Word-In-Context"

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  EngineLists &Lists() { return Ctx.Session.Engine; }
  void DrawTable(bool selectFirst);
  void AfterEdit(int currentRow);
  void SetSortComboGrey(bool grey);
  void ResetColumnSort();
  dict::ui::TChangeToDlg *ChangeToDialog();
  std::optional<InclusionChoice> AskInclusion(const std::string &item);
  // A refill from CountedWords (view change, re-sort, Ctrl+Delete) keeps the stale mark: only a
  // count makes the table match the dictionaries again.
  void Refill(const std::function<void()> &fill);
  // "List" and "Tree/Map" beside the combos, or on a second row when the page is too narrow.
  void ArrangeTopPanel();

  WordCountPageContext Ctx;
  dict::ui::TChangeToDlg *OwnChangeToDlg = nullptr;
  bool Running = false;
  int SortColumn = -1;
  bool SortAscending = true;
  QHBoxLayout *FirstRowButtons = nullptr;
  QHBoxLayout *SecondRow = nullptr;
  bool ButtonsWrapped = false;
};

}  // namespace kelvanor::engine::ui

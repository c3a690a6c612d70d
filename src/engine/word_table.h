#pragma once

// The Word count page as data: the rows of the word table for the "W&ords to display:" choice,
// its status line, the "&Sort by:" orders of CountedWords, and the logic of the grid's menu
// actions and of Ctrl+Delete. The page draws WordTable and calls these on the user's actions.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dict/dictionary_editor.h"
#include "engine/engine_lists.h"

namespace kelvanor::engine {

// "W&ords to display:" items (the Options::Show index).
enum WordShow { ShowAll = 0, ShowIncluded = 1, ShowNotIncluded = 2 };
// "&Sort by:" items (the Options::SortWordList index).
enum WordSort {
  SortWord = 0,
  SortFrequency = 1,
  SortRecordOccurrence = 2,
  SortDictionaryOrder = 3,
  SortWordEnding = 4
};

// Recomputes AllTotal, IncludedTotal and IncludedCount in one pass over CountedWords, fills
// lists.Table with the rows of the view and its status line, and sets RunSeconds. An item is
// included when it is in IncludedWords, or always when IncludedWords is empty. A view with no
// row (or, for "Included" and "Not included", a shown total of 0) shows one empty row. A
// percentage whose divisor is 0 is shown as an empty cell.
void FillWordTable(EngineLists &lists, int show);

// Re-orders CountedWords by the "&Sort by:" choice, then fills the table for `show`.
void SortWordTable(EngineLists &lists, int sortChoice, int show);

// The status line's time: "  Time: " + t + "s" up to 60 seconds, else minutes and seconds.
std::string RunTimeText(int seconds);

// Whether an item is an included one (in IncludedWords, or always while that list is empty).
bool IsIncludedItem(const EngineLists &lists, const std::string &item);
// Whether an item is the category of some inclusion-dictionary entry.
bool IsDictionaryCategory(const EngineLists &lists, const std::string &item);

// The grid's pop-up menu as it opens on the current row's item.
struct WordMenuState {
  bool ToInclusionList = false;
  bool RemoveFromIncluded = false;
  bool KeyWordInContext = false;
};
WordMenuState WordMenuStateFor(const EngineLists &lists, int show, const std::string &currentItem,
                               int selectedCount);

// What the "Add Words / Categories" dialog returns when the user confirms: the text whose
// blank-separated words are added, and the category path they go under.
struct InclusionChoice {
  std::string Text;
  std::string CategoryPath;
};
// Opens the dialog with "&Words" selected and the prepared item as the text; nullopt when the
// user cancels.
using AddWordsDialog = std::function<std::optional<InclusionChoice>(const std::string &item)>;

// The actions take the selected row indexes of lists.Table.Rows (any order) and remove from the
// table the rows they dealt with as the page would; each marks the counts stale through the
// editor's workspace (RecountPending, "Recount"), and sets the table's stale (italic) flag where
// the grid turns italic.
// "To inclusion list...": rows from the last to the first.
void ToInclusionList(EngineLists &lists, dict::DictionaryEditor &editor,
                     const std::vector<int> &rows, const AddWordsDialog &dialog);
// "To exclusion list": the items not already matched are appended to the exclusion file.
void ToExclusionList(EngineLists &lists, dict::DictionaryEditor &editor,
                     const std::vector<int> &rows, int show);
// "Remove from included": every dictionary node that codes the item goes.
void RemoveFromIncluded(EngineLists &lists, dict::DictionaryEditor &editor,
                        const std::vector<int> &rows, int show);
// Ctrl+Delete in the "Included" view: the item leaves IncludedWords until the next count and the
// table is refilled. Returns whether something changed.
bool RemoveCurrentIncluded(EngineLists &lists, const std::string &item, int show);
// The KWIC list ("Included" 0 or "Not included" 1) that "Key-Word-In-Context" selects.
int KwicListFor(const EngineLists &lists, int show, const std::string &item);

}  // namespace kelvanor::engine

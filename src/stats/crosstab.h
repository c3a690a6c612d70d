#pragma once

// The crosstab as operations: its columns (GetTempValue), the counting passes (BuildCrosstab), the
// row order ("Sort &by:" and the header-click sort), the page's entry steps, the reset at the
// start of every counting run and the row commands. They take what they need of the Session (the
// run's cases, per-record rows and IncludedWords, and the crosstab's own state in
// Session::Crosstab), the Options (the page's combos) and the UserInterface; the page only draws.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "dict/dictionary_editor.h"
#include "stats/crosstab_state.h"

namespace kelvanor::stats {

// The largest table that is tabulated: 50,000,000 cells (400 MB of doubles).
inline constexpr double MaxCrosstabCells = 50'000'000.0;

// The columns for the current "W&ith:" choice (GetTempValue), into `state` (its counts are left
// alone). Kinds of crosstab variables: numbers (numeric fields, or character fields whose every
// value reads as a number) in numeric order keyed by their number text; dates and date-times in
// chronological order keyed by their text; logicals F before T; other text in the list
// comparison's order with x = the column's position.
void GetTempValue(CrosstabState &state, const app::Session &session, const app::Options &options);

enum class BuildOutcome {
  Built,     // a complete table
  Stopped,   // "Stop": the partial table is shown, "table built" stays clear
  Ignored,   // a build was already under way
  NoWords,   // nothing was counted: no table, no message
  TooLarge,  // refused with an information box; nothing changed
  Failed     // an error was shown
};

// The message of the size limit.
std::string TooLargeMessage(std::size_t rows, std::size_t columns);

// Builds the table for the options (`BuildCrosstab`): columns, rows grouped by item, the
// counting pass, then the shown order and sums. Progress and pending messages every 50 rows; the
// stop request ends the pass there. `stateChanged` is told when the build starts and ends (the
// page greys its grid and locks its controls meanwhile).
BuildOutcome BuildCrosstab(app::Session &session, const app::Options &options,
                           app::UserInterface &ui,
                           const std::function<void(bool building)> &stateChanged = {});

// "Sort &by:" items 0-3: reorders IncludedWords ("Word": ascending text; "Word frequency" and
// "Record occurence": descending; "Dictionary order": ascending; ties by ascending text).
void SortIncludedWords(core::TS_StringList &included, int sortIndex);
// Redraws from CrossCounts in the order of IncludedWords: rows (and, for "<other words>",
// columns) follow it; rows whose item left IncludedWords are dropped. Cancels a header sort and
// recomputes the percentages' sums.
void ReorderTable(CrosstabState &state, const core::TS_StringList &included);
// `SortTableListChange`: the choice is stored, IncludedWords reordered (items 0-3), the table
// redrawn in that order.
void SortTableListChange(app::Session &session, app::Options &options, int index);

// The counting run's `ResetComputedResults`: "table built" and "statistics computed" cleared,
// "&Statistic:" to "None"; the grouped rows are forgotten (they point into the old run).
void ResetComputedResults(CrosstabState &state, app::Options &options);

// The page's entry steps after the notebook turned to it: "Sort by" back to "Word", a recount
// when the counts are stale (`count` returns false when it did not complete), the sort items
// adapted, and a build unless the table is built (else a redraw in "Word" order).
BuildOutcome EnterCrosstabPage(app::Session &session, app::Options &options, app::UserInterface &ui,
                               const std::function<bool()> &count,
                               const std::function<void(bool)> &stateChanged = {});

// --- Row commands, on shown rows (0-based, header row excluded) --------------------------------
// The items of shown rows.
std::vector<std::string> ItemsOfRows(const CrosstabState &state, const std::vector<int> &rows);
// Drops shown rows from the grid (the counts are kept).
void DeleteShownRows(CrosstabState &state, std::vector<int> rows);
// "Add to excluded": the items go to the exclusion list; their rows leave the grid, which turns
// italic; the counts become stale.
void AddToExcluded(app::Session &session, dict::DictionaryEditor &editor,
                   const std::vector<int> &rows);
// "Remove from Included": every dictionary entry of the items goes; rows deleted; italic.
void RemoveFromIncluded(app::Session &session, dict::DictionaryEditor &editor,
                        const std::vector<int> &rows);
// "Add to included...": from the bottom row up, `ask` (the "Add Words / Categories" dialog)
// gives the text and category path, or nothing when cancelled; confirmed words are added.
struct InclusionAnswer {
  std::string Text;
  std::string CategoryPath;
};
void AddToIncluded(app::Session &session, dict::DictionaryEditor &editor,
                   const std::vector<int> &rows,
                   const std::function<std::optional<InclusionAnswer>(const std::string &)> &ask);
// Whether "Add to included..." is offered: "Add words with:" ticked or no inclusion dictionary.
bool AddToIncludedShown(const app::Options &options);
// Ctrl+Delete on a shown row while the Word count page shows "Included": the item leaves
// IncludedWords and the table is redrawn without it. Returns whether something changed.
bool CrossGridCtrlDelete(app::Session &session, const app::Options &options, int row);

}  // namespace kelvanor::stats

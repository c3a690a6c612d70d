#pragma once

// The Crosstab page's controls as data: the items of its combos, their fall-backs when the
// context changes, and which controls are visible or enabled. Pure functions of the options and
// the session; the page draws what they give.

#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "stats/crosstab_state.h"

namespace kelvanor::stats {

// "Displ&ay:" indexes.
enum DisplayIndex {
  DisplayCount = 0,
  DisplayRowPercent = 1,
  DisplayColumnPercent = 2,
  DisplayTotalPercent = 3,
  DisplayWords = 4,  // "Percent of total words", or "Percent of cases" in the cases context
  DisplayCategory = 5
};
// "Sort &by:" indexes.
enum SortIndex {
  SortWord = 0,
  SortWordFrequency = 1,
  SortRecordOccurrence = 2,
  SortDictionaryOrder = 3,
  SortStatistics = 4,
  SortProbability = 5
};
// "&Tabulate:" indexes.
inline constexpr int TabulateFrequency = 0;
inline constexpr int TabulateOccurrence = 1;

// The display and sort item texts that depend on the context.
inline constexpr const char *PercentOfTotalWords = "Percent of total words";
inline constexpr const char *PercentOfCases = "Percent of cases";
inline constexpr const char *CategoryPercent = "Category percent";
inline constexpr const char *StatisticsItem = "Statistics";
inline constexpr const char *ProbabilityItem = "Probability";

// The "&Statistic:" and "Agreement:" items.
extern const std::vector<std::string> StatTypeItems;
extern const std::vector<std::string> AgreeTypeItems;

// What "W&ith:" index `crossWith` tabulates against (an index outside the list counts as
// "<other words>"), and the crosstab variable (0-based) it names, or -1.
WithKind KindOf(const app::Session &session, int crossWith);
int VariableOf(const app::Session &session, int crossWith);
std::string CrossWithText(const app::Session &session, int crossWith);

// "Percent of cases" and "Category percent" apply: crosstab variables exist, "W&ith:" is a
// variable or "<variables>" and "Record occurence" is tabulated.
bool CasesContext(const app::Options &options, const app::Session &session);
// The "Displ&ay:" items as the list shows them when opened (`DisplayStatDropDown`).
std::vector<std::string> DisplayStatItems(const app::Options &options, const app::Session &session);
// `DisplayStatDropDown`: outside the cases context a choice beyond item 4 returns to "Count".
void DisplayStatDropDown(app::Options &options, const app::Session &session);
// The item text of the current display (for titles), after DisplayStatDropDown's rule.
std::string DisplayStatText(const app::Options &options, const app::Session &session);

// Which controls show (applied on page entry and on a "W&ith:" change).
struct CrosstabVisibility {
  bool StatType = false;     // "&Statistic:" and its label
  bool AgreeType = false;    // "Agreement:" and its label
  bool Probability = false;  // "Probability:", "&1 tail", "&2 tails"
  bool FreqPanel = false;    // "Frequency:" "Absolute" / "Relative"
};
CrosstabVisibility VisibilityFor(const app::Options &options, const app::Session &session);
// "Chart selected rows" and the map button: only for a variable or "<variables>".
bool ChartEnabled(const app::Options &options, const app::Session &session);

// The "Sort &by:" items as the list shows them when opened (`SortTableListDropDown`).
std::vector<std::string> SortTableListItems(const app::Options &options,
                                            const app::Session &session);
// `SortTableListDropDown`: a choice the items no longer hold returns to "Word".
void SortTableListDropDown(app::Options &options, const app::Session &session);

// `KelvanorChange`: "Word frequency" with a display beyond "Total percent" returns to "Count".
void KelvanorChange(app::Options &options, int kelvanor);
// `CrossWithChange`: "<other words>" or "<cases number>" with a display beyond "Total percent"
// returns to "Count".
void CrossWithChange(app::Options &options, const app::Session &session, int crossWith);

// "Tabulate" item + " by " + "W&ith:" item + " sorted by " + "Sort by" item + " (" + display
// item + ")": the Output Dialog's description and the report section's title (without the
// leading blank).
std::string CrosstabDescription(const app::Options &options, const app::Session &session);

}  // namespace kelvanor::stats

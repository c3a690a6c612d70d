#pragma once

// The statistic columns of the crosstab: computing every row's statistic into the crosstab's own
// store (never into the items' counter slots, which hold the item colours), the texts of the two
// columns, and the order of "Sort by" "Statistics" and "Probability".

#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "stats/association.h"
#include "stats/crosstab_state.h"

namespace kelvanor::stats {

// The grid headers of the "&Statistic:" items (index 0 has none).
extern const std::vector<std::string> StatisticHeaders;
// "P (1-tail)" for the ordinal and correlation measures with "&1 tail", else "P (2-tails)".
std::string ProbabilityHeader(int statIndex, bool twoTails);

// The grid headers of the "Agreement:" items (index 0 has none).
extern const std::vector<std::string> AgreementHeaders;

// Whether the grid shows the statistic columns now: "&Statistic:" visible and not "None".
bool StatisticShown(const app::Options &options, const app::Session &session);
// Whether it shows the agreement column: "Agreement:" visible and not "None".
bool AgreementShown(const app::Options &options, const app::Session &session);

// The inputs of one row: its rounded cells, the columns' x and cases, and the records holding the
// item with their y ("Record occurence": 1; "Word frequency": the item's frequency in the record,
// divided by the record's word total when "Relative" is chosen and that total is at least 1).
std::vector<ItemValue> RowValues(const app::Session &session, int matrixRow, bool occurrence,
                                 bool relative);
CaseColumns ColumnsOf(const CrosstabState &state);

// `ComputeRowStatistics`: the statistic of every shown row, in the shown order, with the row
// number in the status panel, the meter, and pending messages after every row. A stop leaves the
// rows not reached "not computed" and the statistics-computed flag clear. Returns whether all
// rows were done.
bool ComputeRowStatistics(app::Session &session, const app::Options &options,
                          app::UserInterface &ui);

// The statistic and probability cells of a matrix row as shown ("" when not computable or not
// computed). The probability of indexes 4-12 is doubled while "&2 tails" is chosen.
std::string StatisticText(const CrosstabState &state, int matrixRow);
std::string ProbabilityText(const CrosstabState &state, int matrixRow, bool twoTails);

// The sort keys of "Statistics" and "Probability": round(statistic x 10,000) and round(probability
// x 10,000,000) as 64-bit integers; a row without a value sorts as 0 and 10,000,000 (an agreement
// measure without a value as -990,000).
int64_t StatisticKey(const RowStatisticValue &value, bool agreement = false);
int64_t ProbabilityKey(const RowStatisticValue &value);

// Reorders IncludedWords by "Statistics" (index 4) or "Probability" (5), ascending, ties by item
// text; items without a row in the table sort as not computable.
void SortIncludedByStatistics(core::TS_StringList &included, const CrosstabState &state,
                              int sortIndex);

}  // namespace kelvanor::stats

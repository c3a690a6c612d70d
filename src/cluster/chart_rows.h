#pragma once

// The chart of crosstab rows: one bar series per selected row, one point per value column.

#include "cluster/chart_model.h"
#include "stats/crosstab_grid.h"

namespace kelvanor::cluster {

// Builds the chart of the rows in `request`: the title line and the axis titles from its texts,
// one bar series per row (marks hidden) with a point per value column labelled with the column
// header. Where a row carries its cell texts they are read here: "%" removed, an empty cell is 0,
// and a cell that does not read as a number throws ChartBuildError naming the row's item and the
// column header. The left axis is fixed from min(0, 1.1 x smallest) to max(0, 1.1 x largest), or
// 0..1 when both are 0; its labels carry "%" when `percentDisplay`.
ChartModel ChartOfRows(const stats::ChartRequest &request, bool percentDisplay);

// Whether a display item is a percentage display ("Row percent", "Total percent", ...).
bool IsPercentDisplay(const std::string &displayText);

}  // namespace kelvanor::cluster

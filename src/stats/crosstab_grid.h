#pragma once

// CrosstabGrid: the text of every cell of the crosstab as the page shows it, made on demand from
// the counts (no string is kept per cell), in the shown order. Row 0 holds the headers, column 0
// the items. Count cells show the rounded count, empty for 0; the percentages are "%3.1f%%" of
// the rounded counts over their denominator, and a cell whose denominator is not above 0 stays
// empty. The report, the widget model, the header-click sort and the chart request read it.

#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "stats/crosstab_state.h"

namespace kelvanor::stats {

// What a percentage divides by.
enum class Denominator { None, Row, Column, Total, Words, Cases, Category };
// The denominator that a display item's text stands for.
Denominator DenominatorOf(const std::string &displayText);

class CrosstabGrid {
 public:
  CrosstabGrid(const CrosstabState &state, const std::string &displayText, int cases);
  // For the options and session as they stand.
  CrosstabGrid(const app::Session &session, const app::Options &options);

  int RowCount() const { return static_cast<int>(State.RowOrder.size()) + 1; }
  // The item column, the value columns and, with a statistic chosen, its two columns.
  int ColumnCount() const { return ValueColumnCount() + 1 + StatColumns; }
  int ValueColumnCount() const { return static_cast<int>(State.ColumnOrder.size()); }
  std::string Text(int row, int column) const;
  // The rounded count of a value cell (row, column >= 1).
  double Count(int row, int column) const;
  // The longest text of a column, found from its extreme values rather than by formatting every
  // cell.
  std::string LongestText(int column) const;
  // The same for every column at once, the counts read row by row.
  std::vector<std::string> LongestTexts() const;
  // The item of a shown row (row >= 1).
  const std::string &Item(int row) const;

 private:
  std::string ValueText(int row, int column) const;
  // The number a value cell shows (its count or percentage), none for an empty cell.
  std::optional<double> Shown(int row, int column, double count) const;
  struct Extremes {
    bool Any = false;
    double High = 0, Low = 0;
    void Add(std::optional<double> value) {
      if (!value) return;
      if (!Any || *value > High) High = *value;
      if (!Any || *value < Low) Low = *value;
      Any = true;
    }
  };
  std::string LongestValueText(int column, const Extremes &extremes) const;
  std::optional<double> Percent(int row, int column, double count) const;

  const CrosstabState &State;
  Denominator Kind;
  int Cases;
  int StatColumns = 0;
  int StatIndex = 0;
  bool TwoTails = false;
  bool Agreement = false;
};

// The header-click sort: the shown rows ordered by one grid column, column 0 as text in the list
// comparison, the others as the numbers shown ("%" ignored, an empty cell as 0), ascending on
// the first click of a column and reversed on the next click of the same column; stable.
void CrossGridHeaderClick(CrosstabState &state, const CrosstabGrid &grid, int column);

// What "Chart selected rows" hands to the chart window: per selected row a series named after
// the item with the displayed values ("%" removed, an empty cell as 0), the column headers as
// labels, and the titles.
struct ChartSeries {
  std::string Title;
  std::vector<double> Values;
  std::vector<std::string> Cells;  // the displayed texts of the same cells
};
struct ChartRequest {
  std::vector<ChartSeries> Series;
  std::vector<std::string> Labels;
  std::string Title;            // display + " of " + "occurence"/"frequency" + " by " + "With"
  std::string LeftAxisTitle;    // the display item
  std::string BottomAxisTitle;  // the "W&ith:" item
  std::string DepthAxisTitle;   // "Categories"
};
// `rows`: shown rows (0-based, header row excluded), in the order given.
ChartRequest ChartRequestFor(const app::Session &session, const app::Options &options,
                             const std::vector<int> &rows);

}  // namespace kelvanor::stats

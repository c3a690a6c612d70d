/*
 * Turns a CrosstabState into grid text: row 0 is the header, column 0 the item, columns 1 to
 * ValueColumnCount the rounded counts or their percentages, and any further columns a statistic
 * and probability or an agreement value. Every grid cell reaches the count matrix through RowOrder
 * and ColumnOrder, so reordering rows or columns never touches CrossCounts. The label chosen for
 * display selects one Denominator kind that fixes how each value cell is shown. Column widths come
 * from the largest and smallest shown values rather than from formatting every cell. Header-click
 * sorting and chart requests both read the same shown text.
 */
#include "stats/crosstab_grid.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>

#include "core/numbers.h"
#include "core/text.h"
#include "stats/crosstab_rules.h"
#include "stats/row_statistics.h"

namespace kelvanor::stats {

namespace {

// Zero counts show as empty cells; "%.0f" prints a whole number, so 12 gives "12".
std::string CountText(double count) {
  if (count == 0) return {};
  char text[40];
  std::snprintf(text, sizeof text, "%.0f", count);
  return text;
}

// One decimal place, so 12.345 gives "12.3%".
std::string PercentText(double percent) {
  char text[64];
  std::snprintf(text, sizeof text, "%3.1f%%", percent);
  return text;
}

// A shown cell as a number: "%" and blanks ignored, an empty cell as 0.
double ShownNumber(const std::string &text) {
  std::string digits;
  for (char c : text)
    if (c != '%' && c != ' ') digits += c;
  if (digits.empty()) return 0;
  // strtod stops at the first character that is not part of a number, so "12.5%" gives 12.5.
  return std::strtod(digits.c_str(), nullptr);
}

}  // namespace

// An unknown label gives None, which shows plain counts.
Denominator DenominatorOf(const std::string &displayText) {
  if (displayText == "Row percent") return Denominator::Row;
  if (displayText == "Column percent") return Denominator::Column;
  if (displayText == "Total percent") return Denominator::Total;
  if (displayText == PercentOfTotalWords || displayText == "Word percent")
    return Denominator::Words;
  if (displayText == PercentOfCases) return Denominator::Cases;
  if (displayText == CategoryPercent) return Denominator::Category;
  return Denominator::None;
}

CrosstabGrid::CrosstabGrid(const CrosstabState &state, const std::string &displayText, int cases)
    : State(state), Kind(DenominatorOf(displayText)), Cases(cases) {}

CrosstabGrid::CrosstabGrid(const app::Session &session, const app::Options &options)
    : CrosstabGrid(session.Crosstab, DisplayStatText(options, session),
                   session.Engine.Cases.Count()) {
  // A single "With" variable with a statistic gets two extra columns (statistic and probability);
  // several variables with an agreement measure get one; otherwise no extra columns.
  if (StatisticShown(options, session) && State.Kind == WithKind::Variable) {
    StatColumns = 2;
    StatIndex = options.StatType;
    TwoTails = options.TwoTails;
  } else if (AgreementShown(options, session) && State.Kind == WithKind::Variables) {
    StatColumns = 1;
    StatIndex = options.AgreeType;
    Agreement = true;
  }
}

const std::string &CrosstabGrid::Item(int row) const {
  // Grid row 0 is the header, so row - 1 indexes RowOrder, which holds the matrix row.
  return State.RowItems[std::size_t(State.RowOrder[std::size_t(row - 1)])];
}

double CrosstabGrid::Count(int row, int column) const {
  const std::size_t r = std::size_t(State.RowOrder[std::size_t(row - 1)]);
  const std::size_t c = std::size_t(State.ColumnOrder[std::size_t(column - 1)]);
  // CrossCounts is read from index 1, hence the +1s; weighted counts are rounded half to even, so
  // 2.5 gives 2 and 3.5 gives 4.
  return core::RoundHalfEven(State.CrossCounts.Get(r + 1, c + 1));
}

std::optional<double> CrosstabGrid::Percent(int row, int column, double count) const {
  const std::size_t r = std::size_t(State.RowOrder[std::size_t(row - 1)]);
  const std::size_t c = std::size_t(State.ColumnOrder[std::size_t(column - 1)]);
  double denominator = 0;
  switch (Kind) {
    case Denominator::Row:
      denominator = State.RowSums[r];
      break;
    case Denominator::Column:
      denominator = State.ColumnSums[c];
      break;
    case Denominator::Total:
      denominator = State.TotalSum;
      break;
    case Denominator::Words:
      denominator = State.ColumnWords[c];
      break;
    case Denominator::Cases:
      denominator = Cases;
      break;
    case Denominator::Category:
      denominator = State.CrossColumns.GetValue(int(c), core::RecordOccurrenceSlot);
      break;
    case Denominator::None:
      break;
  }
  // Negative dictionary weights can bring a sum to 0 or below: no percentage then.
  if (!(denominator > 0)) return std::nullopt;
  // A count of 3 against a row sum of 12 gives 25.
  return 100.0 * count / denominator;
}

std::string CrosstabGrid::ValueText(int row, int column) const {
  const double count = Count(row, column);
  // Zero counts stay blank even when percentages are shown, and a missing percentage is blank too.
  if (count == 0 || Kind == Denominator::None) return CountText(count);
  const std::optional<double> percent = Percent(row, column, count);
  return percent ? PercentText(*percent) : std::string();
}

std::string CrosstabGrid::Text(int row, int column) const {
  if (column > ValueColumnCount()) {
    // The first extra column is the statistic; in agreement mode it is the only extra column, so
    // every body row there takes StatisticText.
    const bool statistic = column == ValueColumnCount() + 1;
    if (row == 0 && Agreement) return AgreementHeaders[std::size_t(StatIndex)];
    if (row == 0)
      return statistic ? StatisticHeaders[std::size_t(StatIndex)]
                       : ProbabilityHeader(StatIndex, TwoTails);
    const int matrixRow = State.RowOrder[std::size_t(row - 1)];
    return statistic ? StatisticText(State, matrixRow)
                     : ProbabilityText(State, matrixRow, TwoTails);
  }
  if (row == 0) {
    if (column == 0) return {};
    const std::size_t c = std::size_t(State.ColumnOrder[std::size_t(column - 1)]);
    // A column without a header text gets an empty header.
    return c < State.ColumnHeaders.size() ? State.ColumnHeaders[c] : std::string();
  }
  if (column == 0) return Item(row);
  return ValueText(row, column);
}

std::string CrosstabGrid::LongestText(int column) const {
  std::string longest = Text(0, column);
  if (column == 0) {
    // The item column's width comes from its header and its longest item.
    for (int row = 1; row < RowCount(); ++row)
      if (Item(row).size() > longest.size()) longest = Item(row);
    return longest;
  }
  // The statistic columns hold at most 9 characters.
  if (column > ValueColumnCount()) {
    // The placeholder keeps room for the widest statistic even when the header is shorter.
    if (longest.size() < 9) longest = "-9999.999";
    return longest;
  }
  Extremes extremes;
  // Counts go through Shown, so a column displaying percentages is measured by its percentages.
  for (int row = 1; row < RowCount(); ++row) extremes.Add(Shown(row, column, Count(row, column)));
  return LongestValueText(column, extremes);
}

std::vector<std::string> CrosstabGrid::LongestTexts() const {
  std::vector<std::string> longest(static_cast<std::size_t>(ColumnCount()));
  const int values = ValueColumnCount();
  // The value columns in one pass over the rows, each row's counts read in place.
  std::vector<Extremes> extremes(static_cast<std::size_t>(values));
  // One pass over the rows, reading each row's counts straight from the matrix instead of calling
  // Count per cell.
  for (int row = 1; row < RowCount(); ++row) {
    const double *cells =
        State.CrossCounts.RowData(std::size_t(State.RowOrder[std::size_t(row - 1)]) + 1);
    for (int k = 0; k < values; ++k) {
      const double raw = cells[State.ColumnOrder[std::size_t(k)]];
      // Zero cells are skipped because they are shown blank.
      if (raw == 0) continue;
      extremes[std::size_t(k)].Add(Shown(row, k + 1, core::RoundHalfEven(raw)));
    }
  }
  for (int column = 0; column < ColumnCount(); ++column)
    longest[std::size_t(column)] = column >= 1 && column <= values
                                       ? LongestValueText(column, extremes[std::size_t(column - 1)])
                                       : LongestText(column);
  return longest;
}

std::optional<double> CrosstabGrid::Shown(int row, int column, double count) const {
  // Returns the value as displayed, or nothing when the cell is blank.
  if (count == 0) return std::nullopt;
  if (Kind == Denominator::None) return count;
  return Percent(row, column, count);
}

std::string CrosstabGrid::LongestValueText(int column, const Extremes &extremes) const {
  // The longest number text is that of the largest or the smallest value shown.
  std::string longest = Text(0, column);
  if (extremes.Any)
    for (double value : {extremes.High, extremes.Low}) {
      std::string text = Kind == Denominator::None ? CountText(value) : PercentText(value);
      if (text.size() > longest.size()) longest = std::move(text);
    }
  return longest;
}

void CrossGridHeaderClick(CrosstabState &state, const CrosstabGrid &grid, int column) {
  if (column < 0 || column >= grid.ColumnCount()) return;
  // Clicking the same column again flips the direction; a new column starts ascending.
  state.SortAscending = column == state.SortColumn ? !state.SortAscending : true;
  state.SortColumn = column;
  const int rows = grid.RowCount() - 1;
  // The positions index the current RowOrder, so a sort starts from the order now shown.
  std::vector<int> index(static_cast<std::size_t>(rows));
  std::iota(index.begin(), index.end(), 0);
  const bool ascending = state.SortAscending;
  if (column == 0) {
    std::vector<std::string> keys;
    for (int r = 1; r <= rows; ++r) keys.push_back(grid.Item(r));
    // A stable sort keeps tied rows in their current order.
    std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
      const int c = core::CompareText(keys[std::size_t(a)], keys[std::size_t(b)]);
      return ascending ? c < 0 : c > 0;
    });
  } else {
    std::vector<double> keys;
    // Keys are parsed from the shown text, so blank cells count as 0, percentage columns sort by
    // percentage, and statistic columns sort by their printed values.
    for (int r = 1; r <= rows; ++r) keys.push_back(ShownNumber(grid.Text(r, column)));
    std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
      return ascending ? keys[std::size_t(a)] < keys[std::size_t(b)]
                       : keys[std::size_t(a)] > keys[std::size_t(b)];
    });
  }
  std::vector<int32_t> order;
  order.reserve(index.size());
  // Maps the sorted positions back to matrix rows.
  for (int i : index) order.push_back(state.RowOrder[std::size_t(i)]);
  state.RowOrder = std::move(order);
}

ChartRequest ChartRequestFor(const app::Session &session, const app::Options &options,
                             const std::vector<int> &rows) {
  const CrosstabGrid grid(session, options);
  ChartRequest request;
  const std::string display = DisplayStatText(options, session);
  const std::string with = session.Crosstab.CrossWithText;
  // With the label "Row percent" this gives, for example, "Row percent of frequency by " followed
  // by the "With" text.
  request.Title = display + " of " +
                  (session.Crosstab.Kelvanor == TabulateOccurrence ? "occurence" : "frequency") +
                  " by " + with;
  request.LeftAxisTitle = display;
  request.BottomAxisTitle = with;
  request.DepthAxisTitle = "Categories";
  // The statistic columns are left out.
  for (int column = 1; column <= grid.ValueColumnCount(); ++column)
    request.Labels.push_back(grid.Text(0, column));
  for (int row : rows) {
    // Rows are 0-based without the header, so row + 1 is the grid row; rows outside the grid are
    // skipped.
    if (row < 0 || row + 1 >= grid.RowCount()) continue;
    ChartSeries series;
    series.Title = grid.Item(row + 1);
    for (int column = 1; column <= grid.ValueColumnCount(); ++column) {
      series.Cells.push_back(grid.Text(row + 1, column));
      // Values are parsed from the shown text, so blank cells are charted as 0.
      series.Values.push_back(ShownNumber(series.Cells.back()));
    }
    request.Series.push_back(std::move(series));
  }
  return request;
}

}  // namespace kelvanor::stats

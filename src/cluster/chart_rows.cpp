#include "cluster/chart_rows.h"

#include <algorithm>

#include "core/numbers.h"

namespace kelvanor::cluster {
namespace {

// A displayed cell as a number: "%" and blanks removed, an empty cell is 0.
double CellValue(const std::string &text, const std::string &item, const std::string &header) {
  std::string digits;
  for (char c : text)
    if (c != '%' && c != ' ') digits += c;
  if (digits.empty()) return 0;
  const std::optional<double> value = core::ParseNumber(digits);
  if (!value)
    throw ChartBuildError("The cell of \"" + item + "\" under \"" + header + "\" holds \"" + text +
                          "\", which is not a number; no chart is drawn.");
  return *value;
}

}  // namespace

bool IsPercentDisplay(const std::string &displayText) {
  return stats::DenominatorOf(displayText) != stats::Denominator::None;
}

ChartModel ChartOfRows(const stats::ChartRequest &request, bool percentDisplay) {
  ChartModel chart;
  chart.Kind = ChartKind::Bar;
  chart.Title = {request.Title};
  chart.Axis(AxisSide::Left).Title = request.LeftAxisTitle;
  chart.Axis(AxisSide::Bottom).Title = request.BottomAxisTitle;
  chart.Axis(AxisSide::Bottom).Grid = false;
  chart.Axis(AxisSide::Right).Title = request.DepthAxisTitle;
  chart.Legend.Alignment = LegendAlignment::Bottom;
  chart.Legend.Offset = 0;  // a legend at the top or bottom sits at the start of its side
  double smallest = 0, largest = 0;
  for (std::size_t s = 0; s < request.Series.size(); ++s) {
    const stats::ChartSeries &row = request.Series[s];
    ChartDataSeries series;
    series.Kind = SeriesKind::Bar;
    series.Title = row.Title;
    series.Color = DefaultSeriesColor(s);
    series.Marks = false;
    const bool fromText = !row.Cells.empty();
    const std::size_t count = fromText ? row.Cells.size() : row.Values.size();
    series.Points.reserve(count);
    for (std::size_t c = 0; c < count; ++c) {
      const std::string label = c < request.Labels.size() ? request.Labels[c] : std::string();
      ChartPoint point;
      point.Label = label;
      point.Y = fromText ? CellValue(row.Cells[c], row.Title, label) : row.Values[c];
      smallest = std::min(smallest, point.Y);
      largest = std::max(largest, point.Y);
      series.Points.push_back(std::move(point));
    }
    chart.Series.push_back(std::move(series));
  }
  // Weighted counts may be negative, and empty rows have no positive value: the axis always
  // holds 0 and every value, and never collapses to an empty range.
  ChartAxis &left = chart.Axis(AxisSide::Left);
  left.Automatic = false;
  left.Minimum = std::min(0.0, 1.1 * smallest);
  left.Maximum = std::max(0.0, 1.1 * largest);
  if (left.Minimum == 0 && left.Maximum == 0) left.Maximum = 1;
  // Kept to the 15 significant digits a chart file holds, so that a saved chart reads back
  // identically (1.1 x 3150 is 3465.0000000000005 in binary).
  for (double *limit : {&left.Minimum, &left.Maximum})
    *limit = core::ParseNumber(core::FormatGeneral(*limit)).value_or(*limit);
  left.LabelSuffix = percentDisplay ? "%" : "";
  return chart;
}

}  // namespace kelvanor::cluster

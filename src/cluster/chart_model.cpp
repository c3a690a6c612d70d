/*
 * Edits a ChartModel in place and derives display values from it: series colours and pointer
 * styles, grouped tick labels, bar or line form, swapping series with point positions, and the
 * fields of the chart options dialog. The functions share no state. ChartOptionsFrom fills the
 * dialog's copy, and ApplyChartOptions writes the edited copy back.
 */
#include "cluster/chart_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvanor::cluster {

ChartColor DefaultSeriesColor(std::size_t n) {
  // Distinct, print-safe colours; a chart with more series repeats them.
  static constexpr ChartColor Palette[] = {0xE03C31, 0x2E6FD8, 0x2DA44E, 0xF2A60D, 0x8A3FC7,
                                           0x1BA3B5, 0xD6478F, 0x7A5230, 0x5C6B7A, 0xA6C41A};
  // The index wraps over ten colours: n = 12 gives the third, 0x2DA44E.
  return Palette[n % std::size(Palette)];
}

PointerStyle PointerStyleFor(int n) {
  static constexpr PointerStyle ByRemainder[] = {
      PointerStyle::Circle,       PointerStyle::Rectangle, PointerStyle::Triangle,
      PointerStyle::Cross,        PointerStyle::Star,      PointerStyle::DownTriangle,
      PointerStyle::DiagonalCross};
  // Adding 7 before the second remainder keeps a negative n in range: n = -1 gives 6, the diagonal
  // cross, and n = 8 gives 1, the rectangle.
  return ByRemainder[((n % 7) + 7) % 7];
}

std::string AxisLabel(double value, const std::string &suffix) {
  // NaN or infinity gives the suffix alone.
  if (!std::isfinite(value)) return suffix;
  // Three decimals, rounded, then trailing zeros dropped.
  char buffer[64];
  // The magnitude is formatted so the digits carry no sign, and the minus is added back after
  // grouping.
  std::snprintf(buffer, sizeof buffer, "%.3f", std::fabs(value));
  std::string text = buffer;
  const std::size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = text.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it, so "1250"
    // becomes "1,250".
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  // A value that rounds to nothing, such as -0.0004 giving "0.000", prints as "0" without a minus.
  const bool zero = grouped == "0" && fraction.empty();
  std::string out = (value < 0 && !zero) ? "-" : "";
  out += grouped;
  if (!fraction.empty()) out += "." + fraction;
  return out + suffix;
}

void SetLineForm(ChartModel &chart, bool line) {
  int n = 0;
  for (ChartDataSeries &series : chart.Series) {
    // Map series are skipped and not counted, so n numbers only bar and line series from 1, and
    // the first of them gets the rectangle.
    if (series.Kind != SeriesKind::Bar && series.Kind != SeriesKind::Line) continue;
    ++n;
    series.Kind = line ? SeriesKind::Line : SeriesKind::Bar;
    if (line) series.Pointer = PointerStyleFor(n);
  }
  if (chart.Kind == ChartKind::Bar || chart.Kind == ChartKind::Line)
    chart.Kind = line ? ChartKind::Line : ChartKind::Bar;
}

void ExchangeVariables(ChartModel &chart) {
  const std::vector<ChartDataSeries> old = std::move(chart.Series);
  const std::vector<ChartPoint> noPoints;
  // The first old series sets how many new series there are and what they are titled. With no old
  // series, the chart ends up with none.
  const std::vector<ChartPoint> &first = old.empty() ? noPoints : old.front().Points;
  std::vector<ChartDataSeries> exchanged;
  exchanged.reserve(first.size());
  // For example, two old series of three points become three new series of two points. Points
  // beyond the first series' count are dropped.
  for (std::size_t j = 0; j < first.size(); ++j) {
    ChartDataSeries series;
    series.Kind = SeriesKind::Bar;
    series.Title = first[j].Label;
    // The k-th new series keeps the colour of the k-th old one; the rest keep a palette colour.
    series.Color = j < old.size() ? old[j].Color : DefaultSeriesColor(j);
    series.Marks = false;
    series.Points.reserve(old.size());
    for (const ChartDataSeries &s : old) {
      ChartPoint point;
      point.Label = s.Title;
      point.Y = j < s.Points.size() ? s.Points[j].Y : 0;
      series.Points.push_back(std::move(point));
    }
    exchanged.push_back(std::move(series));
  }
  chart.Series = std::move(exchanged);
  std::swap(chart.Axis(AxisSide::Bottom).Title, chart.Axis(AxisSide::Right).Title);
  // Map kinds stay as they are.
  if (chart.Kind == ChartKind::Line) chart.Kind = ChartKind::Bar;
}

int LegendOffsetFor(LegendAlignment alignment) {
  return alignment == LegendAlignment::Top || alignment == LegendAlignment::Bottom ? 0 : 10;
}

const char *LegendOffsetCaption(LegendAlignment alignment) {
  return alignment == LegendAlignment::Top || alignment == LegendAlignment::Bottom ? "From Left:"
                                                                                   : "From Top:";
}

ChartOptionsValues ChartOptionsFrom(const ChartModel &chart) {
  ChartOptionsValues values;
  values.TopTitle = chart.Title;
  values.TopFont = chart.TitleFont;
  const ChartAxis &left = chart.Axis(AxisSide::Left);
  values.LeftTitle = left.Title;
  values.LeftFont = left.TitleFont;
  values.RightTitle = chart.Axis(AxisSide::Right).Title;
  values.RightFont = chart.Axis(AxisSide::Right).TitleFont;
  values.BottomTitle = chart.Axis(AxisSide::Bottom).Title;
  values.BottomFont = chart.Axis(AxisSide::Bottom).TitleFont;
  values.Legend = chart.Legend.Alignment;
  values.LegendOffset = chart.Legend.Offset;
  // The limits are read whether or not the left axis is automatic.
  values.Minimum = left.Minimum;
  values.Maximum = left.Maximum;
  values.Increment = left.Increment;
  values.VerticalGrid = left.Grid;
  values.GridStyle = left.GridStyle;
  return values;
}

void ApplyChartOptions(ChartModel &chart, const ChartOptionsValues &values) {
  chart.Title = values.TopTitle;
  chart.TitleFont = values.TopFont;
  ChartAxis &left = chart.Axis(AxisSide::Left);
  left.Title = values.LeftTitle;
  left.TitleFont = values.LeftFont;
  chart.Axis(AxisSide::Right).Title = values.RightTitle;
  chart.Axis(AxisSide::Right).TitleFont = values.RightFont;
  chart.Axis(AxisSide::Bottom).Title = values.BottomTitle;
  chart.Axis(AxisSide::Bottom).TitleFont = values.BottomFont;
  // Applying always fixes the left axis, even if its limits were left unchanged.
  left.Automatic = false;
  left.Minimum = values.Minimum;
  left.Maximum = values.Maximum;
  left.Increment = values.Increment > 0 ? values.Increment : 0;
  left.Grid = values.VerticalGrid;
  left.GridStyle = values.GridStyle;
  chart.Legend.Alignment = values.Legend;
  // For example, 150 is stored as 100 and -5 as 0.
  chart.Legend.Offset = std::clamp(values.LegendOffset, 0, 100);
}

}  // namespace kelvanor::cluster

// The chart of crosstab rows and the operations on it: building, the left axis, bar and line
// forms, "Exchange variables" and the "Chart options" values.

#include "cluster/chart_model.h"

#include <gtest/gtest.h>

#include "cluster/chart_rows.h"

namespace kelvanor::cluster {
namespace {

// Builds a request with fixed titles and one series per row. Row r is titled items[r % 4], so a
// fifth row would be APPLE again, and its cells are the row's texts unchanged. The column labels
// default to A1, B7, C3.
stats::ChartRequest Request(std::vector<std::vector<std::string>> rows,
                            std::vector<std::string> labels = {"A1", "B7", "C3"}) {
  stats::ChartRequest request;
  request.Title = "Total percent of frequency by CODE";
  request.LeftAxisTitle = "Total percent";
  request.BottomAxisTitle = "CODE";
  request.DepthAxisTitle = "Categories";
  request.Labels = std::move(labels);
  const char *items[] = {"APPLE", "PEAR", "PLUM", "FIG"};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    stats::ChartSeries series;
    series.Title = items[r % 4];
    series.Cells = rows[r];
    request.Series.push_back(std::move(series));
  }
  return request;
}

// A point with only a label and Y set; the other fields keep their defaults.
ChartPoint P(const char *label, double value) {
  ChartPoint point;
  point.Label = label;
  point.Y = value;
  return point;
}

// The Y values of a series in point order.
std::vector<double> Values(const ChartDataSeries &series) {
  std::vector<double> values;
  for (const ChartPoint &p : series.Points) values.push_back(p.Y);
  return values;
}

TEST(ChartOfRowsTest, TitlesSeriesAndCellTexts) {
  // Passing true gives the "%" left-axis suffix. An empty cell reads as 0, and "12.5%" reads as
  // 12.5. The depth axis title goes to the right axis.
  const ChartModel chart = ChartOfRows(Request({{"3", "", "12"}, {"12.5%", "0.5%", "87%"}}), true);
  EXPECT_EQ(chart.Kind, ChartKind::Bar);
  EXPECT_EQ(chart.Title, (std::vector<std::string>{"Total percent of frequency by CODE"}));
  EXPECT_EQ(chart.Axis(AxisSide::Left).Title, "Total percent");
  EXPECT_EQ(chart.Axis(AxisSide::Bottom).Title, "CODE");
  EXPECT_EQ(chart.Axis(AxisSide::Right).Title, "Categories");
  EXPECT_FALSE(chart.Axis(AxisSide::Bottom).Grid);
  EXPECT_EQ(chart.Legend.Alignment, LegendAlignment::Bottom);
  EXPECT_EQ(chart.Legend.Offset, 0);
  ASSERT_EQ(chart.Series.size(), 2u);
  EXPECT_EQ(chart.Series[0].Title, "APPLE");
  EXPECT_EQ(Values(chart.Series[0]), (std::vector<double>{3, 0, 12}));
  EXPECT_EQ(Values(chart.Series[1]), (std::vector<double>{12.5, 0.5, 87}));
  EXPECT_EQ(chart.Series[1].Points[2].Label, "C3");
  EXPECT_FALSE(chart.Series[0].Marks);
  EXPECT_NE(chart.Series[0].Color, chart.Series[1].Color);
  // A percentage display labels the left axis with "%".
  EXPECT_EQ(chart.Axis(AxisSide::Left).LabelSuffix, "%");
  EXPECT_EQ(ChartOfRows(Request({{"1", "2", "3"}}), false).Axis(AxisSide::Left).LabelSuffix, "");
  EXPECT_TRUE(IsPercentDisplay("Total percent"));
  EXPECT_TRUE(IsPercentDisplay("Row percent"));
  EXPECT_FALSE(IsPercentDisplay("Count"));
}

// The left axis is fixed, reaching 10% past the largest and smallest value and always including 0.
// For example 20 gives 22; -10 and 2 give -11 and 2.2; all zero or empty gives 0 to 1.
TEST(ChartOfRowsTest, LeftAxisHoldsZeroAndEveryValue) {
  struct Case {
    std::vector<std::vector<std::string>> Rows;
    double Minimum, Maximum;
  };
  const std::vector<Case> cases = {
      {{{"10", "20", "5"}}, 0, 22},
      {{{"-4", "2", ""}, {"1", "", "-10"}}, -11, 2.2},  // weighted counts below 0
      {{{"", "", ""}, {"0", "0%", ""}}, 0, 1},          // nothing but empty rows
      {{{"-3", "-1", ""}}, -3.3, 0},
  };
  for (const Case &c : cases) {
    const ChartModel chart = ChartOfRows(Request(c.Rows), false);
    const ChartAxis &left = chart.Axis(AxisSide::Left);
    EXPECT_FALSE(left.Automatic);
    EXPECT_NEAR(left.Minimum, c.Minimum, 1e-12) << c.Rows[0][0];
    EXPECT_NEAR(left.Maximum, c.Maximum, 1e-12) << c.Rows[0][0];
  }
}

// A cell that is not a number throws ChartBuildError naming the series, the column label and the
// cell's text.
TEST(ChartOfRowsTest, ACellThatIsNotANumberStopsTheBuild) {
  try {
    ChartOfRows(Request({{"1", "2", "3"}, {"4", "n/a", "6"}}), false);
    FAIL() << "no error";
  } catch (const ChartBuildError &e) {
    EXPECT_STREQ(e.what(),
                 "The cell of \"PEAR\" under \"B7\" holds \"n/a\", which is not a number; no "
                 "chart is drawn.");
  }
}

// Labels use thousands commas and at most three decimals, rounded, with the suffix appended. So
// 999.9996 becomes "1,000", and -0.0001 rounds to "0" with no sign.
TEST(ChartLabelTest, AxisLabels) {
  struct Case {
    double Value;
    const char *Suffix, *Text;
  } const cases[] = {{0, "", "0"},
                     {2.5, "", "2.5"},
                     {1250, "", "1,250"},
                     {1234567.5, "", "1,234,567.5"},
                     {0.1234, "%", "0.123%"},
                     {-0.125, "", "-0.125"},
                     {-0.0001, "", "0"},
                     {100, "%", "100%"},
                     {999.9996, "", "1,000"}};
  for (const Case &c : cases) EXPECT_EQ(AxisLabel(c.Value, c.Suffix), c.Text) << c.Value;
}

TEST(ChartFormTest, LineFormGivesPointersByPositionAndBarFormReturns) {
  // Eight series show pointers chosen by position through seven styles, so series 8 wraps back to
  // Rectangle. Switching back to bar sets the chart and every series to Bar.
  std::vector<std::vector<std::string>> rows(8, {"1", "2", "3"});
  ChartModel chart = ChartOfRows(Request(rows), false);
  SetLineForm(chart, true);
  EXPECT_EQ(chart.Kind, ChartKind::Line);
  const PointerStyle expected[] = {PointerStyle::Rectangle,    PointerStyle::Triangle,
                                   PointerStyle::Cross,        PointerStyle::Star,
                                   PointerStyle::DownTriangle, PointerStyle::DiagonalCross,
                                   PointerStyle::Circle,       PointerStyle::Rectangle};
  for (std::size_t n = 0; n < 8; ++n) {
    EXPECT_EQ(chart.Series[n].Kind, SeriesKind::Line);
    EXPECT_EQ(chart.Series[n].Pointer, expected[n]) << "series " << n + 1;
  }
  SetLineForm(chart, false);
  EXPECT_EQ(chart.Kind, ChartKind::Bar);
  for (const ChartDataSeries &s : chart.Series) EXPECT_EQ(s.Kind, SeriesKind::Bar);
}

TEST(ExchangeTest, OneRowBecomesOneSeriesPerColumn) {
  // The one row becomes three series, one per column, each titled by its column label and holding
  // one point labelled with the old series title. The empty cell stays 0, and the bottom and right
  // axis titles swap.
  ChartModel chart = ChartOfRows(Request({{"3", "", "12"}}), false);
  const ChartColor first = chart.Series[0].Color;
  ExchangeVariables(chart);
  ASSERT_EQ(chart.Series.size(), 3u);
  const char *titles[] = {"A1", "B7", "C3"};
  const double values[] = {3, 0, 12};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(chart.Series[k].Title, titles[k]);
    ASSERT_EQ(chart.Series[k].Points.size(), 1u);
    EXPECT_EQ(chart.Series[k].Points[0].Label, "APPLE");
    EXPECT_EQ(chart.Series[k].Points[0].Y, values[k]);
  }
  // The first new series takes the old one's colour; the others keep a colour of their own.
  EXPECT_EQ(chart.Series[0].Color, first);
  EXPECT_NE(chart.Series[1].Color, chart.Series[2].Color);
  EXPECT_EQ(chart.Axis(AxisSide::Bottom).Title, "Categories");
  EXPECT_EQ(chart.Axis(AxisSide::Right).Title, "CODE");
}

TEST(ExchangeTest, ThreeRowsAndColoursCarriedOverTwiceGiveTheChartBack) {
  // New series k takes old series k's colour, so with three rows and three columns every colour
  // carries over. Exchanging twice then restores the chart exactly, colours included.
  ChartModel chart =
      ChartOfRows(Request({{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}), false);
  chart.Series[0].Color = 0x111111;
  chart.Series[1].Color = 0x222222;
  chart.Series[2].Color = 0x333333;
  const ChartModel before = chart;
  ExchangeVariables(chart);
  EXPECT_EQ(Values(chart.Series[1]), (std::vector<double>{2, 5, 8}));
  EXPECT_EQ(chart.Series[1].Points[2].Label, "PLUM");
  EXPECT_EQ(chart.Series[2].Color, 0x333333u);
  ExchangeVariables(chart);
  EXPECT_EQ(chart, before);
}

TEST(ExchangeTest, ShorterSeriesGiveZero) {
  // A chart read from a file may hold series of different lengths.
  ChartModel chart;
  // Points missing from a shorter series become 0. The new first series takes point "a" of each
  // old series, giving 1, 4, 0. The third takes point "c", giving 3, 0, 0. An empty chart stays
  // empty.
  chart.Series = {
      {SeriesKind::Bar, "S1", 1, PointerStyle::Rectangle, false, {P("a", 1), P("b", 2), P("c", 3)}},
      {SeriesKind::Bar, "S2", 2, PointerStyle::Rectangle, false, {P("a", 4)}},
      {SeriesKind::Bar, "S3", 3, PointerStyle::Rectangle, false, {}}};
  ExchangeVariables(chart);
  ASSERT_EQ(chart.Series.size(), 3u);
  EXPECT_EQ(Values(chart.Series[0]), (std::vector<double>{1, 4, 0}));
  EXPECT_EQ(Values(chart.Series[2]), (std::vector<double>{3, 0, 0}));
  ChartModel empty;
  ExchangeVariables(empty);
  EXPECT_TRUE(empty.Series.empty());
}

TEST(ChartOptionsTest, ValuesRoundTripAndApply) {
  ChartModel chart = ChartOfRows(Request({{"1", "2", "3"}}), true);
  // Values read from a chart and applied unchanged leave it equal. Here the maximum is 3 * 1.1 =
  // 3.3.
  ChartOptionsValues values = ChartOptionsFrom(chart);
  EXPECT_EQ(values.Minimum, 0);
  EXPECT_NEAR(values.Maximum, 3.3, 1e-12);
  ChartModel unchanged = chart;
  ApplyChartOptions(unchanged, values);
  EXPECT_EQ(unchanged, chart);

  values.TopTitle = {"Fruit", "by code"};
  values.LeftTitle = "Share";
  values.Minimum = -5;
  values.Maximum = 50;
  // A non-positive increment is stored as 0, and an offset of 140 is limited to 100. The "%"
  // suffix stays, since the values do not change it.
  values.Increment = -2;  // not positive: automatic
  values.GridStyle = GridLineStyle::DashDashDot;
  values.Legend = LegendAlignment::Left;
  values.LegendOffset = 140;
  ApplyChartOptions(chart, values);
  EXPECT_EQ(chart.Title.size(), 2u);
  EXPECT_EQ(chart.Axis(AxisSide::Left).Title, "Share");
  EXPECT_EQ(chart.Axis(AxisSide::Left).Minimum, -5);
  EXPECT_EQ(chart.Axis(AxisSide::Left).Maximum, 50);
  EXPECT_EQ(chart.Axis(AxisSide::Left).Increment, 0);
  EXPECT_EQ(chart.Axis(AxisSide::Left).GridStyle, GridLineStyle::DashDashDot);
  EXPECT_EQ(chart.Axis(AxisSide::Left).LabelSuffix, "%");
  EXPECT_EQ(chart.Legend.Alignment, LegendAlignment::Left);
  EXPECT_EQ(chart.Legend.Offset, 100);

  // Default legend offsets are 0 for top and bottom and 10 for left and right. The caption names
  // the edge the offset is measured from.
  EXPECT_EQ(LegendOffsetFor(LegendAlignment::Top), 0);
  EXPECT_EQ(LegendOffsetFor(LegendAlignment::Bottom), 0);
  EXPECT_EQ(LegendOffsetFor(LegendAlignment::Left), 10);
  EXPECT_EQ(LegendOffsetFor(LegendAlignment::Right), 10);
  EXPECT_STREQ(LegendOffsetCaption(LegendAlignment::Top), "From Left:");
  EXPECT_STREQ(LegendOffsetCaption(LegendAlignment::Right), "From Top:");
}

}  // namespace
}  // namespace kelvanor::cluster

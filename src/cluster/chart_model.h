#pragma once

// ChartModel: everything a chart of the program holds and a chart file stores, without any
// drawing. The chart window, the concept maps and the correspondence map all draw from it, save
// it, and edit it through the operations below; the widgets only translate it to Qt Charts or
// Qt Data Visualization.
//
// Texts are code page 1252 like every other text of the program. Colours are 0xRRGGBB.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvanor::cluster {

enum class ChartKind { Bar, Line, Map2D, Map3D };
enum class AxisSide { Left = 0, Bottom = 1, Right = 2, Depth = 3 };
enum class GridLineStyle { Solid, Dash, Dot, DashDot, DashDashDot };
enum class LegendAlignment { Top, Left, Right, Bottom };
enum class SeriesKind { Bar, Line, Point, Point3D, AxisLines };
enum class PointerStyle {
  Rectangle,
  Triangle,
  Cross,
  Star,
  DownTriangle,
  DiagonalCross,
  Circle,
  None
};

using ChartColor = uint32_t;  // 0xRRGGBB
constexpr ChartColor ChartWhite = 0xFFFFFF;
constexpr ChartColor ChartBlack = 0x000000;

struct ChartFont {
  std::string Family = "Liberation Sans";
  int PixelSize = 12;
  bool Bold = false;
  bool Italic = false;
  ChartColor Color = ChartBlack;
  bool operator==(const ChartFont &) const = default;
};

struct ChartAxis {
  std::string Title;  // one line
  ChartFont TitleFont{"Liberation Sans", 12, true, false, ChartBlack};
  // Automatic: the axis follows the data; otherwise it runs from Minimum to Maximum.
  bool Automatic = true;
  double Minimum = 0;
  double Maximum = 0;
  double Increment = 0;  // distance between labels; 0 lets the chart choose
  bool Grid = true;
  GridLineStyle GridStyle = GridLineStyle::Solid;
  std::string LabelSuffix;  // written after every tick label ("%" for a percentage display)
  // A map's positions carry no unit: its axes only hold the ranges and may be hidden whole
  // (line, labels, title and grid), or show their line and grid without labels.
  bool Visible = true;
  bool Labels = true;
  bool operator==(const ChartAxis &) const = default;
};

struct ChartLegend {
  bool Shown = true;
  LegendAlignment Alignment = LegendAlignment::Bottom;
  // Percentage of the chart's height (left/right legend) or width (top/bottom legend) by which
  // the legend is moved along its side; 0..100.
  int Offset = 0;
  bool operator==(const ChartLegend &) const = default;
};

struct ChartView3D {
  double Rotation = 45;   // degrees around the vertical axis
  double Elevation = 20;  // degrees above the floor
  double Zoom = 100;      // percent
  double Perspective = 15;
  bool Walls = true;
  bool operator==(const ChartView3D &) const = default;
};

// A point of a bar or line series carries a label and a value (kept in Y); a point of a map
// carries X, Y and, in a three-dimensional map, Z, and may have a colour of its own.
struct ChartPoint {
  std::string Label;
  double X = 0;
  double Y = 0;
  double Z = 0;
  std::optional<ChartColor> Color;
  bool operator==(const ChartPoint &) const = default;
};

struct ChartDataSeries {
  SeriesKind Kind = SeriesKind::Bar;
  std::string Title;
  ChartColor Color = 0x4080C0;
  PointerStyle Pointer = PointerStyle::Rectangle;
  bool Marks = false;  // value labels beside the points
  std::vector<ChartPoint> Points;
  int PointerSize = 0;       // width of a point's pointer in pixels; 0 = the chart's usual size
  bool MarksFramed = false;  // labels drawn in a thin frame
  int MarksFontSize = 0;     // pixel size of the labels' type; 0 = the chart's usual size
  bool operator==(const ChartDataSeries &) const = default;
};

struct ChartModel {
  ChartKind Kind = ChartKind::Bar;
  ChartColor Background = ChartWhite;
  std::vector<std::string> Title;  // one entry per title line
  ChartFont TitleFont{"Liberation Sans", 16, true, false, ChartBlack};
  std::array<ChartAxis, 4> Axes;  // indexed by AxisSide
  ChartLegend Legend;
  ChartView3D View;
  std::vector<ChartDataSeries> Series;

  ChartAxis &Axis(AxisSide side) { return Axes[static_cast<std::size_t>(side)]; }
  const ChartAxis &Axis(AxisSide side) const { return Axes[static_cast<std::size_t>(side)]; }
  bool operator==(const ChartModel &) const = default;
};

// The colour a new series n (from 0) takes: a fixed palette that repeats.
ChartColor DefaultSeriesColor(std::size_t n);

// The pointer of the n-th series (n from 1) of a line chart, by n modulo 7: 1 rectangle,
// 2 triangle, 3 cross, 4 star, 5 down-triangle, 6 diagonal cross, 0 circle.
PointerStyle PointerStyleFor(int n);

// A tick label of a value axis: "," between thousands, up to three decimals without trailing
// zeros ("0", "2.5", "1,250", "-0.125"), followed by the axis's suffix.
std::string AxisLabel(double value, const std::string &suffix = {});

// "Line chart" (line = true) turns every bar series into a line series with visible pointers in
// the styles of PointerStyleFor; "Barchart" turns every line series back into a bar series. The
// kind of the chart follows. Map series are left alone.
void SetLineForm(ChartModel &chart, bool line);

// "Exchange variables": for every point position j a new bar series titled with the label of
// point j, holding for every old series s the value of its point j (0 where s is shorter),
// labelled with the title of s. The bottom and right axis titles swap. The k-th new series takes
// the colour the k-th old series had; new series beyond the old count keep a palette colour.
void ExchangeVariables(ChartModel &chart);

// The values of the "Chart options" dialog: it edits a copy and only OK writes the copy back.
struct ChartOptionsValues {
  std::vector<std::string> TopTitle;  // the chart title lines
  ChartFont TopFont;
  std::string LeftTitle, RightTitle, BottomTitle;
  ChartFont LeftFont, RightFont, BottomFont;
  LegendAlignment Legend = LegendAlignment::Right;
  int LegendOffset = 10;
  double Minimum = 0, Maximum = 0, Increment = 0;  // of the left axis
  bool VerticalGrid = true;
  GridLineStyle GridStyle = GridLineStyle::Solid;
  bool operator==(const ChartOptionsValues &) const = default;
};
ChartOptionsValues ChartOptionsFrom(const ChartModel &chart);
// Writes the values into the chart: title lines and fonts, axis titles and fonts, the left axis
// fixed at the given limits and increment (a non-positive increment means automatic), its grid,
// the legend's side and offset (clamped to 0..100).
void ApplyChartOptions(ChartModel &chart, const ChartOptionsValues &values);
// The offset a legend takes when the user picks its side: 0 at the top or bottom, 10 at the left
// or right.
int LegendOffsetFor(LegendAlignment alignment);
// "From Left:" for a legend at the top or bottom, "From Top:" for one at a side.
const char *LegendOffsetCaption(LegendAlignment alignment);

// A chart that cannot be built from the values given (a cell that does not read as a number).
class ChartBuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kelvanor::cluster

// The chart file: a chart with every record reads back identically, and bad files are refused
// with a message naming the file, the line and the reason.

#include "cluster/chart_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cluster/chart_saving.h"
#include "core/file_io.h"
#include "core/numbers.h"

namespace kelvanor::cluster {
namespace {

namespace fs = std::filesystem;

// Builds a point from a label and coordinates; z defaults to 0 and the point has no colour of its
// own unless one is given.
ChartPoint P(const char *label, double x, double y, double z = 0,
             std::optional<ChartColor> color = {}) {
  return {label, x, y, z, color};
}

// Builds a 3-D map chart that sets fields the file writes as their own records: two title lines
// with code page 1252 bytes, a fixed left axis with a grid style and label suffix, a hidden bottom
// axis, a right axis without labels, legend and view settings, and five series of different kinds,
// one of them empty. Series 1 and 2 get non-default looks, so a "SeriesLook" record is written for
// them; series 0 keeps the usual looks.
ChartModel EveryRecord() {
  ChartModel chart;
  chart.Kind = ChartKind::Map3D;
  chart.Background = 0xF0F0E0;
  chart.Title = {"Caf\xE9s et cr\xEApes", "second line"};  // code page 1252
  chart.TitleFont = {"Liberation Serif", 18, true, true, 0x102030};
  ChartAxis &left = chart.Axis(AxisSide::Left);
  left.Title = "Total percent";
  left.Automatic = false;
  left.Minimum = -1.5;
  left.Maximum = 123456.789012345;
  left.Increment = 0.25;
  left.GridStyle = GridLineStyle::DashDashDot;
  left.LabelSuffix = "%";
  chart.Axis(AxisSide::Depth).Title = "Dimension 3";
  chart.Axis(AxisSide::Bottom).TitleFont.Italic = true;
  chart.Axis(AxisSide::Bottom).Visible = false;
  chart.Axis(AxisSide::Right).Labels = false;
  chart.Legend = {true, LegendAlignment::Top, 35};
  chart.View = {30, 15, 120, 10, false};
  chart.Series.push_back({SeriesKind::Bar,
                          "APPLE",
                          0xFF0000,
                          PointerStyle::Star,
                          true,
                          {P("A1", 0, 3), P("B7", 0, 1e-7)}});
  chart.Series.push_back({SeriesKind::Point,
                          "map",
                          0x00FF00,
                          PointerStyle::Circle,
                          false,
                          {P("na\xEFve", 0.5, -2.25, 0, 0x0000FF), P("plain", 1, 2, 0)}});
  chart.Series.push_back({SeriesKind::Point3D,
                          "cube",
                          0x0000FF,
                          PointerStyle::None,
                          false,
                          {P("x", 1, 2, 3, 0xABCDEF), P("y", -1, -2, -3)}});
  chart.Series.push_back({SeriesKind::AxisLines,
                          "axes",
                          0x808080,
                          PointerStyle::None,
                          false,
                          {P("", -1, 0, 0), P("", 1, 0, 0)}});
  chart.Series.push_back({SeriesKind::Line, "empty", 0x123456, PointerStyle::Circle, false, {}});
  chart.Series[1].PointerSize = 4;
  chart.Series[2].MarksFramed = true;
  chart.Series[2].MarksFontSize = 9;
  return chart;
}

// Uses KELVANOR_TEST_OUT if set, otherwise /tmp, creates a "chart-file" folder inside it and
// returns the path with a trailing slash so file names can be appended.
std::string Folder() {
  const fs::path folder =
      fs::path(std::getenv("KELVANOR_TEST_OUT") ? std::getenv("KELVANOR_TEST_OUT") : "/tmp") /
      "chart-file";
  fs::create_directories(folder);
  return folder.string() + "/";
}

// Writing and reading back must give an equal chart, and the raw text must keep the 1252 bytes as
// they are, CRLF line ends, the version-1 header and the expected point, axis and series records.
TEST(ChartFileTest, EveryRecordReadsBackIdentically) {
  const ChartModel chart = EveryRecord();
  const std::string path = Folder() + "every.KLX";
  WriteChartFile(path, chart);
  EXPECT_EQ(ReadChartFile(path), chart);
  const std::string text = core::ReadFileBytes(path);
  EXPECT_EQ(text.rfind("KELVANOR CHART\t1\r\n", 0), 0u);
  EXPECT_NE(text.find("Title\tCaf\xE9s et cr\xEApes\r\nTitle\tsecond line\r\n"), std::string::npos);
  EXPECT_NE(text.find("Point\tna\xEFve\t0.5\t-2.25\t#0000FF\r\n"), std::string::npos);
  EXPECT_NE(text.find("AxisShown\tBottom\t0\t1\r\n"), std::string::npos);
  EXPECT_NE(text.find("Series\tPoint3D\tcube\t#0000FF\tNone\t0\r\nSeriesLook\t0\t1\t9\r\n"),
            std::string::npos);
  // A fully shown axis and a series of usual looks write no record a first reader lacks.
  EXPECT_EQ(text.find("AxisShown\tLeft"), std::string::npos);
  // The APPLE bar series keeps the usual looks, so no SeriesLook record follows its Series line.
  EXPECT_EQ(text.find("Series\tBar\tAPPLE\t#FF0000\tStar\t1\r\nSeriesLook"), std::string::npos);
  // LF alone and unknown records of a later version are accepted.
  std::string lf;
  // Removing every CR leaves LF-only text. An unknown "Shadow" record is then inserted before the
  // first "Kind", which is the Kind record since the header holds no "Kind"; the parser must skip
  // it and still give the same chart.
  for (char c : text)
    if (c != '\r') lf += c;
  lf.insert(lf.find("Kind"), "Shadow\t1\t2\n");
  EXPECT_EQ(ParseChartFile(lf, "lf.KLX"), chart);
}

TEST(ChartFileTest, BadFilesAreRefusedWithFileLineAndReason) {
  const std::string head =
      "KELVANOR CHART\t1\r\nKind\tBar\r\nBackground\t#FFFFFF\r\nTitle\tt\r\n"
      "Legend\t1\tBottom\t0\r\nSeries\tBar\tAPPLE\t#FF0000\tRectangle\t0\r\n";
  struct Case {
    std::string Text, Message;
  } const cases[] = {
      {"", "line 0: the file is empty, not a chart file."},
      {"TEECHART\t1\r\n",
       "line 1: the file does not start with \"KELVANOR CHART\", not a chart file."},
      {"KELVANOR CHART\t2\r\n", "line 1: version 2 is not known (this program reads version 1)."},
      {"KELVANOR CHART\t1\r\nKind\tBar\r\nPoint\tA\t1\r\n",
       "line 3: a \"Point\" stands before any \"Series\"."},
      {head + "Point\tA\tabc\r\n", "line 7: field 2 of \"Point\" (\"abc\") is not a number."},
      {head + "Point\tA\t1\r\nSeries\tBar\tPE", "line 8: \"Series\" needs 5 fields, not 2."},
      {head + "Point\t" + std::string(70000, 'x') + "\t1\r\n",
       "line 7: the line is longer than 64 KB."},
      {head + "Point\tA\t1\t2\r\n", "line 7: \"Point\" needs 2 fields, not 3."},
      {"KELVANOR CHART\t1\r\nKind\tPie\r\n",
       "line 2: field 1 of \"Kind\" (\"Pie\") is not a known name."},
      {"KELVANOR CHART\t1\r\nBackground\tred\r\n",
       "line 2: field 1 of \"Background\" (\"red\") is not a colour #RRGGBB."},
      {"KELVANOR CHART\t1\r\nLegend\t1\tTop\t101\r\n",
       "line 2: field 3 of \"Legend\" (\"101\") is not a whole number from 0 to 100."},
      {"KELVANOR CHART\t1\r\nBackground\t#FFFFFF\r\nAxis\tLeft\tx\t2\t0\t1\t0\t1\tSolid\t\r\n",
       "line 3: field 3 of \"Axis\" (\"2\") is not 0 or 1."},
      {"KELVANOR CHART\t1\r\nKind\tMap2D\r\nSeriesLook\t4\t0\t0\r\n",
       "line 3: a \"SeriesLook\" stands before any \"Series\"."},
      {head + "SeriesLook\t-4\t0\t0\r\n",
       "line 7: field 1 of \"SeriesLook\" (\"-4\") is not a whole number from 0 to 1000."},
      {"KELVANOR CHART\t1\r\nAxisShown\tLeft\t0\r\n",
       "line 2: \"AxisShown\" needs 3 fields, not 2."},
  };
  // Each case must throw ChartFileError with the whole message, prefixed by the quoted path.
  // ADD_FAILURE does not stop the test, so the remaining cases still run.
  for (const Case &c : cases) {
    try {
      ParseChartFile(c.Text, "/data/bad.KLX");
      ADD_FAILURE() << "accepted: " << c.Message;
    } catch (const ChartFileError &e) {
      EXPECT_EQ(e.what(), "Chart file \"/data/bad.KLX\", " + c.Message);
    }
  }
}

TEST(ChartFileTest, MissingFileAndSavingByExtension) {
  // A file that does not exist throws ChartFileError.
  EXPECT_THROW(ReadChartFile(Folder() + "none.KLX"), ChartFileError);
  // The form follows the extension of the last path component in any letter case. An unknown
  // extension, no extension, or ".KLX" only on a folder name gives no form.
  struct Case {
    const char *Name;
    std::optional<ChartFileForm> Form;
  } const cases[] = {{"a.KLX", ChartFileForm::Klx},  {"a.klx", ChartFileForm::Klx},
                     {"b.Png", ChartFileForm::Png},  {"c.bmp", ChartFileForm::Bmp},
                     {"d.SVG", ChartFileForm::Svg},  {"e.pdf", ChartFileForm::Pdf},
                     {"f.wmf", std::nullopt},        {"chart", std::nullopt},
                     {"dir.KLX/chart", std::nullopt}};
  for (const Case &c : cases) EXPECT_EQ(ChartFormForPath(c.Name), c.Form) << c.Name;
  // A chart file needs no window system; a picture without a registered writer is refused.
  const std::string path = Folder() + "saved.KLX";
  // Saving in the KLX form and reading back must give the same chart.
  SaveChartFile(EveryRecord(), path, ChartFileForm::Klx);
  EXPECT_EQ(ReadChartFile(path), EveryRecord());
  // Only when no picture writer is registered, a PNG save must throw std::runtime_error.
  if (!ChartPictureWriterRegistered()) {
    EXPECT_THROW(SaveChartFile(EveryRecord(), Folder() + "x.PNG", ChartFileForm::Png),
                 std::runtime_error);
  }
}

// A chart of several megabytes is written in pieces while its text is produced: the file holds
// exactly the text, pieces joined where a point line ends, and a colour above 0xFFFFFF keeps its
// low 24 bits.
TEST(ChartFileTest, LargeChartFileIsTheTextByteForByte) {
  // Three point series of 40000 points each; series s gets colour 0x102030 * (s + 1), so series 2
  // has 0x306090. Every third point (i % 3 == 0) has 0xFF00ABCD, which must be written as #00ABCD.
  ChartModel chart;
  chart.Kind = ChartKind::Map2D;
  for (int s = 0; s < 3; ++s) {
    ChartDataSeries series{SeriesKind::Point,
                           "S" + std::to_string(s),
                           0x102030u * unsigned(s + 1),
                           PointerStyle::Circle,
                           false,
                           {}};
    for (int i = 0; i < 40000; ++i)
      series.Points.push_back(P(("label " + std::to_string(i)).c_str(), i * 0.37 - 5000,
                                1.0 / (i + 1), 0,
                                i % 3 ? std::nullopt : std::optional(0xFF00ABCDu)));
    chart.Series.push_back(std::move(series));
  }
  const std::string path = Folder() + "large.KLX";
  WriteChartFile(path, chart);
  const std::string text = ChartFileText(chart);
  // 3 << 20 is 3145728 bytes, so the file is well past the megabyte pieces it is written and read
  // in.
  ASSERT_GT(text.size(), 3u << 20);
  // EXPECT_TRUE on == keeps a failure from printing both multi-megabyte strings.
  EXPECT_TRUE(core::ReadFileBytes(path) == text);
  EXPECT_NE(text.find("\t#00ABCD\r\n"), std::string::npos);
  // Read back a megabyte at a time: the same chart as from the whole text, and a bad last line
  // is named by its number.
  EXPECT_TRUE(ReadChartFile(path) == ParseChartFile(text, path));
  // Every line ends in a newline, so the newline count is the line count and the appended line is
  // number lines + 1. In a Map2D point series its field 3, "abc", is the one refused.
  const std::size_t lines = std::size_t(std::count(text.begin(), text.end(), '\n'));
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "Point\tA\t1\tabc\r\n";
  }
  try {
    ReadChartFile(path);
    ADD_FAILURE() << "a bad last line was accepted";
  } catch (const ChartFileError &e) {
    EXPECT_EQ(std::string(e.what()), "Chart file \"" + path + "\", line " +
                                         std::to_string(lines + 1) +
                                         ": field 3 of \"Point\" (\"abc\") is not a number.");
  }
}

}  // namespace
}  // namespace kelvanor::cluster

namespace kelvanor::cluster {
namespace {

// The file writes numbers in the program's general number text, whatever their size.
TEST(ChartFileTest, NumbersInTheGeneralNumberText) {
  // One default series whose points have an empty label and the tested value as Y. Each line must
  // hold that value exactly as core::FormatGeneral writes it, from the smallest subnormal 5e-324
  // to 1.7e308.
  ChartModel chart;
  chart.Series.push_back({});
  const double values[] = {1,       -1,      0.1,       123456.789012345,    1e15,   -2.5e-7,
                           1e-5,    9.99e14, 1.0 / 3.0, -1234567890123456.0, 5e-324, 1.7e308,
                           0.00012, 100,     2.5};
  for (double v : values) chart.Series[0].Points.push_back({"", 0, v, 0, std::nullopt});
  const std::string text = ChartFileText(chart);
  for (double v : values)
    EXPECT_NE(text.find("Point\t\t" + core::FormatGeneral(v) + "\r\n"), std::string::npos) << v;
}

}  // namespace
}  // namespace kelvanor::cluster

#include "cluster/chart_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>

#include "core/file_io.h"
#include "core/numbers.h"

namespace kelvanor::cluster {
namespace {

constexpr std::string_view Signature = "KELVANOR CHART";

template <typename E>
struct Names {
  E Value;
  const char *Text;
};

constexpr Names<ChartKind> KindNames[] = {{ChartKind::Bar, "Bar"},
                                          {ChartKind::Line, "Line"},
                                          {ChartKind::Map2D, "Map2D"},
                                          {ChartKind::Map3D, "Map3D"}};
constexpr Names<AxisSide> SideNames[] = {{AxisSide::Left, "Left"},
                                         {AxisSide::Bottom, "Bottom"},
                                         {AxisSide::Right, "Right"},
                                         {AxisSide::Depth, "Depth"}};
constexpr Names<GridLineStyle> StyleNames[] = {{GridLineStyle::Solid, "Solid"},
                                               {GridLineStyle::Dash, "Dash"},
                                               {GridLineStyle::Dot, "Dot"},
                                               {GridLineStyle::DashDot, "DashDot"},
                                               {GridLineStyle::DashDashDot, "DashDashDot"}};
constexpr Names<LegendAlignment> AlignmentNames[] = {{LegendAlignment::Top, "Top"},
                                                     {LegendAlignment::Left, "Left"},
                                                     {LegendAlignment::Right, "Right"},
                                                     {LegendAlignment::Bottom, "Bottom"}};
constexpr Names<SeriesKind> SeriesNames[] = {{SeriesKind::Bar, "Bar"},
                                             {SeriesKind::Line, "Line"},
                                             {SeriesKind::Point, "Point"},
                                             {SeriesKind::Point3D, "Point3D"},
                                             {SeriesKind::AxisLines, "AxisLines"}};
constexpr Names<PointerStyle> PointerNames[] = {{PointerStyle::Rectangle, "Rectangle"},
                                                {PointerStyle::Triangle, "Triangle"},
                                                {PointerStyle::Cross, "Cross"},
                                                {PointerStyle::Star, "Star"},
                                                {PointerStyle::DownTriangle, "DownTriangle"},
                                                {PointerStyle::DiagonalCross, "DiagonalCross"},
                                                {PointerStyle::Circle, "Circle"},
                                                {PointerStyle::None, "None"}};

template <typename E, std::size_t N>
const char *NameOf(const Names<E> (&names)[N], E value) {
  for (const auto &n : names)
    if (n.Value == value) return n.Text;
  return names[0].Text;
}

// ---- writing ----

// "#RRGGBB", upper-case hexadecimal digits.
void AppendColor(std::string &out, ChartColor color) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  char text[7] = {'#'};
  for (int k = 0; k < 6; ++k) text[1 + k] = Hex[(color >> (20 - 4 * k)) & 0xF];
  out.append(text, sizeof text);
}

std::string ColorText(ChartColor color) {
  std::string out;
  AppendColor(out, color);
  return out;
}

// The general number text (as core::FormatGeneral writes it), appended without temporary
// strings: a chart file may hold millions of numbers.
void AppendNumber(std::string &out, double x) {
  if (!std::isfinite(x) || x == 0) {
    out += core::FormatGeneral(x);
    return;
  }
  char buffer[40];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 14);
  if (ec != std::errc()) {
    out += core::FormatGeneral(x);
    return;
  }
  const char *e = std::find(buffer, end, 'e');
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
  char digits[20];
  int count = 0;
  for (const char *c = buffer; c < e; ++c)
    if (*c >= '0' && *c <= '9') digits[count++] = *c;
  while (count > 1 && digits[count - 1] == '0') --count;
  if (x < 0) out += '-';
  if (exponent >= 15 || exponent < -5) {
    out += digits[0];
    if (count > 1) {
      out += '.';
      out.append(digits + 1, std::size_t(count - 1));
    }
    out += 'E';
    out += std::to_string(exponent);
  } else if (exponent < 0) {
    out += "0.";
    out.append(std::size_t(-exponent - 1), '0');
    out.append(digits, std::size_t(count));
  } else if (count <= exponent + 1) {
    out.append(digits, std::size_t(count));
    out.append(std::size_t(exponent + 1 - count), '0');
  } else {
    out.append(digits, std::size_t(exponent + 1));
    out += '.';
    out.append(digits + exponent + 1, std::size_t(count - exponent - 1));
  }
}

std::string Number(double x) {
  std::string out;
  AppendNumber(out, x);
  return out;
}

void AppendField(std::string &out, const std::string &text) {
  const std::size_t from = out.size();
  out += text;
  for (std::size_t i = from; i < out.size(); ++i)
    if (out[i] == '\t' || out[i] == '\r' || out[i] == '\n') out[i] = ' ';
}

// A text field holds no TAB and no line end: they would split the record.
std::string Field(const std::string &text) {
  std::string out = text;
  for (char &c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}

struct RecordWriter {
  template <typename... Fields>
  void Add(std::string_view name, const Fields &...fields) {
    Text += name;
    ((Text += '\t', Text += fields), ...);
    Text += "\r\n";
  }
  std::string &Text;
};

std::string FontFields(const ChartFont &font) {
  return Field(font.Family) + '\t' + std::to_string(font.PixelSize) + '\t' +
         (font.Bold ? "1" : "0") + '\t' + (font.Italic ? "1" : "0") + '\t' + ColorText(font.Color);
}

// ---- reading ----

// The lines of a chart file's text, held whole or read from an open file a megabyte at a time
// (the text of the lines read so far is let go).
class LineReader {
 public:
  LineReader(std::string_view text, const std::string &fileName) : Rest(text), File(fileName) {}
  LineReader(int fd, const std::string &fileName) : Fd(fd), File(fileName) {}

  // The next line without its end; false at the end of the text. The line stays valid until the
  // next call.
  bool Next(std::string_view &line) {
    if (Fd >= 0) Fill();
    if (Rest.empty()) return false;
    ++Number;
    const std::size_t end = Rest.find('\n');
    std::string_view raw = end == std::string_view::npos ? Rest : Rest.substr(0, end);
    Rest = end == std::string_view::npos ? std::string_view() : Rest.substr(end + 1);
    if (raw.size() > ChartFileMaxLine) Fail("the line is longer than 64 KB");
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    line = raw;
    return true;
  }

  [[noreturn]] void Fail(const std::string &reason) const {
    throw ChartFileError("Chart file \"" + File + "\", line " + std::to_string(Number) + ": " +
                         reason + ".");
  }

  int Number = 0;

 private:
  // Reads on until Rest holds a whole line or the rest of the file.
  void Fill() {
    constexpr std::size_t Piece = std::size_t(1) << 20;
    while (!AtEnd && Rest.find('\n') == std::string_view::npos) {
      const std::size_t kept = Rest.size();
      if (kept > 0) std::memmove(Buffer.data(), Rest.data(), kept);
      Buffer.resize(std::max(Buffer.size(), kept + Piece));
      ssize_t n;
      do n = ::read(Fd, Buffer.data() + kept, Buffer.size() - kept);
      while (n < 0 && errno == EINTR);
      if (n < 0) throw ChartFileError("Cannot read \"" + File + "\": " + std::strerror(errno));
      AtEnd = n == 0;
      Rest = std::string_view(Buffer.data(), kept + static_cast<std::size_t>(n));
    }
  }

  std::string_view Rest;
  int Fd = -1;
  bool AtEnd = false;
  std::string Buffer;
  const std::string &File;
};

// The TAB-separated fields of a line, into `fields` (whose storage is reused line after line).
void SplitFields(std::string_view line, std::vector<std::string_view> &fields) {
  fields.clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

class Record {
 public:
  Record(const LineReader &reader, const std::vector<std::string_view> &fields)
      : Reader(reader), Fields(fields) {}

  std::string_view Name() const { return Fields[0]; }
  std::size_t Count() const { return Fields.size() - 1; }
  void Expect(std::size_t least, std::size_t most) const {
    if (Count() < least || Count() > most)
      Reader.Fail("\"" + std::string(Name()) + "\" needs " +
                  (least == most ? std::to_string(least)
                                 : std::to_string(least) + " to " + std::to_string(most)) +
                  " fields, not " + std::to_string(Count()));
  }
  std::string Text(std::size_t i) const { return std::string(Fields[i]); }
  double Real(std::size_t i) const {
    const std::optional<double> value = core::ParseNumber(Fields[i]);
    if (!value || !std::isfinite(*value)) Bad(i, "is not a number");
    return *value;
  }
  int Integer(std::size_t i, int least, int most) const {
    const double value = Real(i);
    if (value != std::floor(value) || value < least || value > most)
      Bad(i, "is not a whole number from " + std::to_string(least) + " to " + std::to_string(most));
    return static_cast<int>(value);
  }
  bool Flag(std::size_t i) const {
    if (Fields[i] == "0") return false;
    if (Fields[i] == "1") return true;
    Bad(i, "is not 0 or 1");
  }
  ChartColor Color(std::size_t i) const {
    const std::string_view f = Fields[i];
    bool ok = f.size() == 7 && f[0] == '#';
    ChartColor color = 0;
    for (std::size_t k = 1; ok && k < 7; ++k) {
      const char c = f[k];
      int digit = -1;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      ok = digit >= 0;
      color = color * 16 + static_cast<ChartColor>(digit);
    }
    if (!ok) Bad(i, "is not a colour #RRGGBB");
    return color;
  }
  template <typename E, std::size_t N>
  E Named(std::size_t i, const Names<E> (&names)[N]) const {
    for (const auto &n : names)
      if (Fields[i] == n.Text) return n.Value;
    Bad(i, "is not a known name");
  }
  ChartFont Font(std::size_t first) const {
    ChartFont font;
    font.Family = Text(first);
    font.PixelSize = Integer(first + 1, 1, 1000);
    font.Bold = Flag(first + 2);
    font.Italic = Flag(first + 3);
    font.Color = Color(first + 4);
    return font;
  }

 private:
  [[noreturn]] void Bad(std::size_t i, const std::string &why) const {
    Reader.Fail("field " + std::to_string(i) + " of \"" + std::string(Name()) + "\" (\"" +
                std::string(Fields[i]) + "\") " + why);
  }

  const LineReader &Reader;
  const std::vector<std::string_view> &Fields;
};

}  // namespace

namespace {

// Produces the chart file's text into `out`. With `spill`, the text is handed over in pieces:
// whenever `out` holds a megabyte or more after a point, spill(out) takes it (and empties it), so
// that a large chart never sits in memory twice.
void ProduceChartText(const ChartModel &chart, std::string &out,
                      const std::function<void(std::string &)> &spill) {
  constexpr std::size_t Piece = std::size_t(1) << 20;
  RecordWriter w{out};
  w.Add(Signature, std::to_string(ChartFileVersion));
  w.Add("Kind", NameOf(KindNames, chart.Kind));
  w.Add("Background", ColorText(chart.Background));
  for (const std::string &line : chart.Title) w.Add("Title", Field(line));
  w.Add("TitleFont", FontFields(chart.TitleFont));
  for (const auto &side : SideNames) {
    const ChartAxis &axis = chart.Axis(side.Value);
    w.Add("Axis", side.Text, Field(axis.Title), axis.Automatic ? "1" : "0", Number(axis.Minimum),
          Number(axis.Maximum), Number(axis.Increment), axis.Grid ? "1" : "0",
          NameOf(StyleNames, axis.GridStyle), Field(axis.LabelSuffix));
    w.Add("AxisFont", side.Text, FontFields(axis.TitleFont));
    // Written only for an axis not fully shown, so charts that show their axes keep the records
    // every reader of the format knows.
    if (!axis.Visible || !axis.Labels)
      w.Add("AxisShown", side.Text, axis.Visible ? "1" : "0", axis.Labels ? "1" : "0");
  }
  w.Add("Legend", chart.Legend.Shown ? "1" : "0", NameOf(AlignmentNames, chart.Legend.Alignment),
        std::to_string(chart.Legend.Offset));
  if (chart.Kind == ChartKind::Map3D)
    w.Add("View3D", Number(chart.View.Rotation), Number(chart.View.Elevation),
          Number(chart.View.Zoom), Number(chart.View.Perspective), chart.View.Walls ? "1" : "0");
  for (const ChartDataSeries &series : chart.Series) {
    w.Add("Series", NameOf(SeriesNames, series.Kind), Field(series.Title), ColorText(series.Color),
          NameOf(PointerNames, series.Pointer), series.Marks ? "1" : "0");
    if (series.PointerSize != 0 || series.MarksFramed || series.MarksFontSize != 0)
      w.Add("SeriesLook", std::to_string(series.PointerSize), series.MarksFramed ? "1" : "0",
            std::to_string(series.MarksFontSize));
    const bool valued = series.Kind == SeriesKind::Bar || series.Kind == SeriesKind::Line;
    for (const ChartPoint &p : series.Points) {
      out += "Point\t";
      AppendField(out, p.Label);
      out += '\t';
      if (!valued) {
        AppendNumber(out, p.X);
        out += '\t';
      }
      AppendNumber(out, p.Y);
      if (series.Kind == SeriesKind::Point3D) {
        out += '\t';
        AppendNumber(out, p.Z);
      }
      if (!valued && p.Color) {
        out += '\t';
        AppendColor(out, *p.Color);
      }
      out += "\r\n";
      if (spill && out.size() >= Piece) spill(out);
    }
  }
}

}  // namespace

std::string ChartFileText(const ChartModel &chart) {
  std::string text;
  std::size_t points = 0;
  for (const ChartDataSeries &series : chart.Series) points += series.Points.size();
  text.reserve(1024 + points * 32);
  ProduceChartText(chart, text, nullptr);
  return text;
}

namespace {

ChartModel Parse(LineReader &reader) {
  std::string_view line;
  if (!reader.Next(line)) reader.Fail("the file is empty, not a chart file");
  std::vector<std::string_view> fields;
  {
    SplitFields(line, fields);
    if (fields.size() != 2 || fields[0] != Signature)
      reader.Fail("the file does not start with \"KELVANOR CHART\", not a chart file");
    if (fields[1] != std::to_string(ChartFileVersion))
      reader.Fail("version " + std::string(fields[1]) +
                  " is not known (this program reads version " + std::to_string(ChartFileVersion) +
                  ")");
  }
  ChartModel chart;
  chart.Series.clear();
  std::size_t points = 0;
  while (reader.Next(line)) {
    if (line.empty()) continue;
    SplitFields(line, fields);
    const Record r(reader, fields);
    const std::string_view name = r.Name();
    if (name == "Kind") {
      r.Expect(1, 1);
      chart.Kind = r.Named(1, KindNames);
    } else if (name == "Background") {
      r.Expect(1, 1);
      chart.Background = r.Color(1);
    } else if (name == "Title") {
      r.Expect(1, 1);
      chart.Title.push_back(r.Text(1));
    } else if (name == "TitleFont") {
      r.Expect(5, 5);
      chart.TitleFont = r.Font(1);
    } else if (name == "Axis") {
      r.Expect(9, 9);
      ChartAxis &axis = chart.Axis(r.Named(1, SideNames));
      axis.Title = r.Text(2);
      axis.Automatic = r.Flag(3);
      axis.Minimum = r.Real(4);
      axis.Maximum = r.Real(5);
      axis.Increment = r.Real(6);
      axis.Grid = r.Flag(7);
      axis.GridStyle = r.Named(8, StyleNames);
      axis.LabelSuffix = r.Text(9);
    } else if (name == "AxisFont") {
      r.Expect(6, 6);
      chart.Axis(r.Named(1, SideNames)).TitleFont = r.Font(2);
    } else if (name == "AxisShown") {
      r.Expect(3, 3);
      ChartAxis &axis = chart.Axis(r.Named(1, SideNames));
      axis.Visible = r.Flag(2);
      axis.Labels = r.Flag(3);
    } else if (name == "Legend") {
      r.Expect(3, 3);
      chart.Legend.Shown = r.Flag(1);
      chart.Legend.Alignment = r.Named(2, AlignmentNames);
      chart.Legend.Offset = r.Integer(3, 0, 100);
    } else if (name == "View3D") {
      r.Expect(5, 5);
      chart.View = {r.Real(1), r.Real(2), r.Real(3), r.Real(4), r.Flag(5)};
    } else if (name == "Series") {
      r.Expect(5, 5);
      ChartDataSeries series;
      series.Kind = r.Named(1, SeriesNames);
      series.Title = r.Text(2);
      series.Color = r.Color(3);
      series.Pointer = r.Named(4, PointerNames);
      series.Marks = r.Flag(5);
      chart.Series.push_back(std::move(series));
    } else if (name == "SeriesLook") {
      if (chart.Series.empty()) reader.Fail("a \"SeriesLook\" stands before any \"Series\"");
      r.Expect(3, 3);
      ChartDataSeries &series = chart.Series.back();
      series.PointerSize = r.Integer(1, 0, 1000);
      series.MarksFramed = r.Flag(2);
      series.MarksFontSize = r.Integer(3, 0, 1000);
    } else if (name == "Point") {
      if (chart.Series.empty()) reader.Fail("a \"Point\" stands before any \"Series\"");
      if (++points > ChartFileMaxPoints) reader.Fail("the file holds more than 10 million points");
      ChartDataSeries &series = chart.Series.back();
      ChartPoint p;
      if (series.Kind == SeriesKind::Bar || series.Kind == SeriesKind::Line) {
        r.Expect(2, 2);
        p.Label = r.Text(1);
        p.Y = r.Real(2);
      } else {
        const bool depth = series.Kind == SeriesKind::Point3D;
        r.Expect(depth ? 4 : 3, depth ? 5 : 4);
        p.Label = r.Text(1);
        p.X = r.Real(2);
        p.Y = r.Real(3);
        std::size_t next = 4;
        if (depth) p.Z = r.Real(next++);
        if (next <= r.Count()) p.Color = r.Color(next);
      }
      series.Points.push_back(std::move(p));
    }
    // Other record names belong to later versions and are skipped.
  }
  return chart;
}

}  // namespace

ChartModel ParseChartFile(std::string_view text, const std::string &fileName) {
  LineReader reader(text, fileName);
  return Parse(reader);
}

void WriteChartFile(const std::string &fileName, const ChartModel &chart) {
  // Written while it is produced, a megabyte at a time, into a temporary file that replaces the
  // old one once complete and flushed.
  core::ReplacingFileWriter file(fileName);
  std::string piece;
  piece.reserve((std::size_t(1) << 20) + 64 * 1024);
  ProduceChartText(chart, piece, [&file](std::string &text) {
    file.Write(text);
    text.clear();
  });
  file.Write(piece);
  file.Commit();
}

ChartModel ReadChartFile(const std::string &fileName) {
  // Read a megabyte at a time: a large chart's text never sits in memory whole.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ChartFileError("Cannot open \"" + fileName + "\": " + std::strerror(errno));
  struct Closer {
    int Fd;
    ~Closer() { ::close(Fd); }
  } closer{fd};
  LineReader reader(fd, fileName);
  return Parse(reader);
}

}  // namespace kelvanor::cluster

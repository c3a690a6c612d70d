/*
 * Lays out the plain-text report. The padding helpers shape single cells, AppendGridSection pages
 * a grid by columns, and ReportHeader writes the options and the last run's statistics.
 * ReportWriter keeps its sections sorted by Order and passes every line to a LineSink, so Write is
 * the one path for every output: Build chooses a collecting sink, and WriteReportFile chooses a
 * ReportFile that replaces the report only on Commit. StreamLines checks its stream after each
 * line.
 */
#include "output/report_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "core/file_io.h"
#include "core/numbers.h"
#include "engine/word_table.h"
#include "kwic/kwic_report_section.h"
#include "stats/crosstab_report.h"
#include "stats/format_fixed.h"

namespace kelvanor::output {

std::string LeftJustify(std::string_view text, int n) {
  // A negative width counts as 0 and gives an empty string.
  const std::size_t width = static_cast<std::size_t>(std::max(n, 0));
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(text) + std::string(width - text.size(), ' ');
}

std::string RightJustify(std::string_view text, int n) {
  const std::size_t width = static_cast<std::size_t>(std::max(n, 0));
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string Centre(std::string_view text, int n) {
  const std::size_t width = static_cast<std::size_t>(std::max(n, 0));
  // A longer text is cut from its middle: "abcdefgh" in 4 starts (8 - 4) / 2 = 2 characters in and
  // gives "cdef".
  if (text.size() >= width) return std::string(text.substr((text.size() - width) / 2, width));
  // The odd blank goes on the right: "ab" in 7 gets 2 blanks before it and 3 after it.
  const std::size_t left = (width - text.size()) / 2;
  return std::string(left, ' ') + std::string(text) + std::string(width - text.size() - left, ' ');
}

std::string TrimText(std::string_view text) {
  // Only the space character counts as blank; tabs and line ends are kept.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

void AppendGridSection(std::vector<std::string> &lines, const std::string &title,
                       const GridCells &grid) {
  // Wraps the vector in a collector so that both overloads share one layout.
  LineCollector collector(lines);
  AppendGridSection(collector, title, grid);
}

void AppendGridSection(LineSink &sink, const std::string &title, const GridCells &grid) {
  constexpr int ColumnsPerPage = 15;
  constexpr int CellWidth = 7;
  constexpr int HeaderWidth = 10;
  // The leading empty line is written even for an empty grid.
  sink.Line({});
  if (grid.Rows <= 0) return;
  // Column 0 holds the row labels and repeats on every page; only the other columns are paged.
  const int valueColumns = grid.Columns - 1;
  // For example, 31 value columns give 31 / 15 + 1 = 3 pages of 15, 15 and 1 columns.
  const int pages = std::max(valueColumns, 0) / ColumnsPerPage + 1;
  sink.Line(title);
  sink.Line({});
  for (int page = 1; page <= pages; ++page) {
    if (pages > 1) {
      if (page > 1) sink.Line({});
      sink.Line("    Page " + std::to_string(page) + " of " + std::to_string(pages));
      sink.Line({});
    }
    // first and last are 1-based value columns; last stops the final page at the grid's edge.
    const int first = (page - 1) * ColumnsPerPage + 1;
    const int last = std::min(page * ColumnsPerPage, valueColumns);
    // The width of each column of the page: 7 unless a text is longer.
    std::vector<int> widths;
    for (int c = first; c <= last; ++c) {
      std::size_t longest = CellWidth;
      for (int r = 1; r < grid.Rows; ++r)
        longest = std::max(longest, TrimText(grid.Text(r, c)).size());
      const std::size_t header = TrimText(grid.Text(0, c)).size();
      // A header is centred in width + 3, so it widens the column only past 10 characters: a
      // 14-character header needs 14 - 3 = 11.
      if (header > HeaderWidth) longest = std::max(longest, header - (HeaderWidth - CellWidth));
      widths.push_back(static_cast<int>(longest));
    }
    for (int r = 0; r < grid.Rows; ++r) {
      // The label column is fixed at 15 characters; a longer label keeps only its first 15.
      std::string line = RightJustify(grid.Text(r, 0), 15);
      for (int c = first; c <= last; ++c) {
        const int width = widths[std::size_t(c - first)];
        const std::string cell = TrimText(grid.Text(r, c));
        // A header takes width + 3 characters and a cell takes width + 3 blanks, so headers and
        // values stay in line.
        line += r == 0 ? Centre(cell, width + HeaderWidth - CellWidth)
                       : RightJustify(cell, width) + "   ";
      }
      sink.Line(line);
      if (r == 0) sink.Line({});
    }
  }
}

void AppendGridSection(std::vector<std::string> &lines, const std::string &title,
                       const GridText &grid) {
  GridCells cells;
  // The column count comes from the first row; cells past the end of a shorter row read as empty.
  cells.Rows = static_cast<int>(grid.size());
  cells.Columns = grid.empty() ? 0 : static_cast<int>(grid.front().size());
  // The lambda refers to grid rather than copying it, and it is used only within this call.
  cells.Text = [&grid](int r, int c) {
    const std::vector<std::string> &row = grid[std::size_t(r)];
    return c < static_cast<int>(row.size()) ? row[std::size_t(c)] : std::string();
  };
  AppendGridSection(lines, title, cells);
}

std::string FrequencyMatrixSection::Description(const app::Options &options) {
  // An option index outside the list gives an empty text instead of failing.
  auto item = [](const std::vector<std::string> &items, int index) {
    return index >= 0 && index < static_cast<int>(items.size()) ? items[std::size_t(index)]
                                                                : std::string();
  };
  return item(app::ShowItems, options.Show) + " words sorted by " +
         item(app::SortWordListItems, options.SortWordList);
}

void FrequencyMatrixSection::Stream(LineSink &sink, const ReportContext &context) const {
  const engine::WordTable &table = context.Session.Engine.Table;
  const std::vector<std::string> headers = engine::WordTable::Headers();
  GridCells cells;
  // The extra row is the header at row 0, so grid row r reads table row r - 1.
  cells.Rows = static_cast<int>(table.Rows.size()) + 1;
  cells.Columns = static_cast<int>(headers.size());
  // The cells are read from the word table in place, so the frequency grid is never copied whole.
  cells.Text = [&](int r, int c) -> std::string {
    const std::vector<std::string> &row = r == 0 ? headers : table.Rows[std::size_t(r - 1)];
    return c < static_cast<int>(row.size()) ? row[std::size_t(c)] : std::string();
  };
  AppendGridSection(sink, " Frequency table of " + Description(context.Options), cells);
}

namespace {

std::string Fixed(double value, int width) {
  // Formats with one decimal and trims the padding, so that StatisticsLine applies the only width.
  return TrimText(stats::FormatFixed(value, width, 1));
}

std::string StatisticsLine(const std::string &leftText, const std::string &leftValue,
                           const std::string &rightText, const std::string &rightValue) {
  // The left value is padded or cut to 10 characters, so the right-hand labels start in the same
  // column on every line.
  return leftText + LeftJustify(leftValue, 10) + rightText + rightValue;
}

}  // namespace

std::vector<std::string> ReportHeader(const ReportContext &context, bool wordCountStatistics) {
  const app::Options &o = context.Options;
  std::vector<std::string> lines;
  std::string names;
  // The variable names are joined with no separator between them.
  for (const std::string &name : context.Session.TextVariables) names += name;
  lines.push_back("WORD FREQUENCY ANALYSIS: " + names);
  lines.emplace_back();
  lines.push_back(" Options");
  lines.emplace_back();
  lines.push_back("   Categorization list: " + (o.SubstitutionActive ? o.ChangeL : "None"));
  lines.push_back("    Exclusion list: " + (o.ExclusionActive ? o.ExclusionL : "None"));
  if (o.InBraces) lines.push_back("    Words within braces have been excluded");
  if (o.IgnoreBracket) lines.push_back("    Words within bracket have been excluded");
  if (o.InBracket) lines.push_back("    Only words within square brackets have been included");
  if (o.ProcessNumeric) lines.push_back("    Process numeric characters");
  if (!o.ValidChar2.empty()) lines.push_back("    Valid characters: " + o.ValidChar2);
  if (o.SampleOnly)
    lines.push_back("    Random sample of records: 1/" + std::to_string(o.SkipSize));
  lines.emplace_back();
  // Without the statistics, the header ends after the options and their blank line.
  if (!wordCountStatistics) return lines;

  const engine::EngineLists &engine = context.Session.Engine;
  const engine::RunTotals &t = engine.Totals;
  const double records = t.RecordsProcessed;
  // A run shorter than half a second shows 0 seconds; words per second then come from the
  // measured time rather than a division by zero.
  double seconds = t.RunSeconds;
  if (seconds <= 0)
    seconds = std::chrono::duration<double>(engine.RunEnd - engine.RunStart).count();
  // Words per record are left empty when no record was processed, so nothing is divided by zero.
  const std::string perRecord = records > 0 ? Fixed(t.TotalWords / records, 4) : "";
  const std::string includedPerRecord =
      records > 0 ? Fixed(static_cast<double>(t.AllTotal) / records, 10) : "";
  // For example, 12000 words in 4 seconds give 3000.
  const std::string perSecond =
      seconds > 0 ? std::to_string(core::RoundToInt(t.TotalWords / seconds)) : "";

  lines.push_back(" Word Count Statistics");
  lines.emplace_back();
  lines.push_back(
      StatisticsLine("          Total words processed: ", std::to_string(t.TotalWords),
                     "         Number of records: ", std::to_string(t.RecordsProcessed)));
  lines.push_back(
      StatisticsLine("           Total words excluded: ", std::to_string(t.ExcludedWords),
                     "          Words per record: ", perRecord));
  lines.push_back(
      StatisticsLine("            Total words changed: ", std::to_string(t.ChangedWords),
                     " Included words per record: ", includedPerRecord));
  lines.push_back(
      StatisticsLine("           Total words included: ", std::to_string(t.IncludedTotal),
                     "           Processing time: ", Fixed(t.RunSeconds, 10)));
  lines.push_back(
      StatisticsLine("      Number of different words: ", std::to_string(t.IncludedCount),
                     "          Words per second: ", perSecond));
  return lines;
}

bool ReportSelection::Chosen(const std::string &caption) const {
  // A section counts as chosen unless its caption was unchecked, so a section the dialog never
  // listed is written.
  return std::find(Unchecked.begin(), Unchecked.end(), caption) == Unchecked.end();
}

ReportWriter::ReportWriter() {
  AddSection(std::make_unique<FrequencyMatrixSection>());
  AddSection(std::make_unique<stats::CrosstabMatrixSection>());
  AddSection(std::make_unique<kwic::KwicSection>());
}

void ReportWriter::AddSection(std::unique_ptr<ReportSection> section) {
  // Dropping any section with the same caption keeps captions unique, which Chosen relies on.
  std::erase_if(SectionList, [&](const auto &registered) {
    return registered->Caption() == section->Caption();
  });
  SectionList.push_back(std::move(section));
  // A stable sort keeps sections of equal Order in the order they were registered.
  std::stable_sort(SectionList.begin(), SectionList.end(),
                   [](const auto &a, const auto &b) { return a->Order() < b->Order(); });
}

void ReportWriter::Write(LineSink &sink, const ReportContext &context,
                         const ReportSelection &selection) const {
  for (const std::string &line : ReportHeader(context, selection.WordCountStatistics))
    sink.Line(line);
  // When no word was counted, only the header is written.
  if (context.Session.Engine.Totals.AllTotal <= 0) return;
  for (const auto &section : SectionList)
    if (selection.Chosen(section->Caption()) && section->Available(context))
      section->Stream(sink, context);
}

std::vector<std::string> ReportWriter::Build(const ReportContext &context,
                                             const ReportSelection &selection) const {
  std::vector<std::string> lines;
  LineCollector collector(lines);
  Write(collector, context, selection);
  return lines;
}

void ReportWriter::WriteReportFile(const std::string &path, const ReportContext &context,
                                   const ReportSelection &selection) const {
  // When Write throws, Commit is never reached, and the file writer's cleanup leaves the old
  // report in place.
  ReportFile file(path);
  Write(file, context, selection);
  file.Commit();
}

struct ReportFile::Impl {
  explicit Impl(const std::string &path) : Writer(path) {}
  core::ReplacingFileWriter Writer;
};

ReportFile::ReportFile(const std::string &path, std::string lineEnd)
    : File(std::make_unique<Impl>(path)), LineEnd(std::move(lineEnd)) {}

ReportFile::~ReportFile() = default;

void ReportFile::Line(std::string_view line) {
  // Each line goes to the writer as it arrives, followed by the line end chosen at construction.
  File->Writer.Write(line);
  File->Writer.Write(LineEnd);
}

void ReportFile::Commit() {
  File->Writer.Commit();
}

void StreamLines::Check() {
  // errno is copied first, because building the message could change it.
  if (Out) return;
  const int error = errno;
  throw std::runtime_error("Cannot write the report to " + Target +
                           (error != 0 ? std::string(": ") + std::strerror(error) : ""));
}

void StreamLines::Line(std::string_view line) {
  // errno is cleared before the write, so a value left by an earlier call is not reported as this
  // failure's cause.
  errno = 0;
  Out << line << LineEnd;
  Check();
}

void StreamLines::Finish() {
  errno = 0;
  // Flushing pushes out the buffered last lines, so a failure on them shows up here.
  Out.flush();
  Check();
}

// The whole text is built in memory before it is written, unlike the streaming WriteReportFile.
void ReportWriter::WriteFile(const std::string &path, const std::vector<std::string> &lines) {
  std::string content;
  for (const std::string &line : lines) {
    content += line;
    content += "\r\n";
  }
  core::WriteFileReplacing(path, content);
}

void ReportWriter::WriteStream(std::ostream &out, const std::vector<std::string> &lines,
                               std::string_view lineEnd, const std::string &target) {
  errno = 0;
  for (const std::string &line : lines) out << line << lineEnd;
  out.flush();
  // The check runs once, after the flush; a stream's failure state persists, so an error on any
  // earlier line is still seen.
  if (!out) {
    const int error = errno;
    throw std::runtime_error("Cannot write the report to " + target +
                             (error != 0 ? std::string(": ") + std::strerror(error) : ""));
  }
}

}  // namespace kelvanor::output

/*
 * Checks the plain-text report builders: the padding and cutting helpers, grid sections that split
 * wide tables into pages, the header of options and run statistics, and the ReportWriter that adds
 * chosen sections after that header and writes the result to a file. The header and writer tests
 * share a fixture whose Session and Options start at their defaults in each test, so each test
 * sets only the totals and options it checks. Section order and failure handling are tested with
 * StandIn sections whose whole output is their caption.
 */
#include "output/report_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kelvanor::output {
namespace {

// Over-long text keeps its first Width characters when left or right justified. Centre cuts from
// both ends, with the smaller share taken from the front: "abcdefg" to 3 drops 2 before and 2
// after, giving "cde"; "abcdef" drops 1 before and 2 after, giving "bcd". Padding splits the same
// way, so "ab" in 5 gets 1 blank before and 2 after.
TEST(ReportText, JustifyAndCentre) {
  struct Case {
    std::string (*Function)(std::string_view, int);
    std::string Text;
    int Width;
    std::string Expected;
  };
  const std::vector<Case> cases = {
      {LeftJustify, "ab", 5, "ab   "},
      {LeftJustify, "abcdef", 3, "abc"},
      {RightJustify, "ab", 5, "   ab"},
      {RightJustify, "abcdef", 3, "abc"},
      {Centre, "ab", 5, " ab  "},
      {Centre, "ab", 6, "  ab  "},
      {Centre, "abcdefg", 3, "cde"},
      {Centre, "abcdef", 3, "bcd"},
      {Centre, "", 2, "  "},
      {LeftJustify, "x", 0, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(c.Function(c.Text, c.Width), c.Expected) << c.Text;
  EXPECT_EQ(TrimText("  a b  "), "a b");
  EXPECT_EQ(TrimText("   "), "");
}

TEST(ReportGrid, OnePageLayout) {
  std::vector<std::string> lines = {"existing"};
  // The label column is 15 characters wide and each value column is 10, so every grid line here is
  // 35 characters. Blank lines separate the existing text, the title, the header row and the body.
  AppendGridSection(lines, " Title", {{"", "NB WORDS", "% TOTAL"}, {"CAT", " 12", "50.0%"}});
  EXPECT_EQ(lines, (std::vector<std::string>{"existing", "", " Title", "",
                                             std::string(15, ' ') + " NB WORDS " + " % TOTAL  ", "",
                                             "            CAT     12     50.0%   "}));
}

TEST(ReportGrid, SixteenValueColumnsMakeTwoPagesAndFifteenEndWithAnEmptyPage) {
  GridText grid(2);
  grid[0].push_back("");
  grid[1].push_back("ROW");
  for (int c = 1; c <= 16; ++c) {
    grid[0].push_back("C" + std::to_string(c));
    grid[1].push_back(std::to_string(c));
  }
  std::vector<std::string> lines;
  AppendGridSection(lines, "T", grid);
  // Each page is a page line, a blank, the header row, a blank and the rows. Page 2 therefore
  // starts at index 9, with its header at 11 and its row at 13.
  const std::vector<std::string> expectedStart = {"", "T", "", "    Page 1 of 2", ""};
  ASSERT_GE(lines.size(), 13u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), expectedStart);
  EXPECT_EQ(lines[5].size(), 15u + 15 * 10);  // header row of page 1: 15 columns
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9], "    Page 2 of 2");
  EXPECT_EQ(lines[11], std::string(15, ' ') + "   C16    ");
  EXPECT_EQ(lines[13], "            ROW     16   ");

  for (auto &row : grid) row.pop_back();  // 15 value columns
  lines.clear();
  AppendGridSection(lines, "T", grid);
  // Fifteen value columns fill the first page, yet the page count is still 2.
  EXPECT_EQ(lines[3], "    Page 1 of 2");
  EXPECT_EQ(lines.back(), "            ROW");  // page 2 holds only the row labels
}

class ReportHeaderTest : public ::testing::Test {
 protected:
  app::Session Session;
  app::Options Options;
};

TEST_F(ReportHeaderTest, OptionsAndStatistics) {
  Session.TextVariables = {"A", "B"};
  Options.SubstitutionActive = false;
  Options.ExclusionActive = true;
  Options.ExclusionL = "/dicts/STOP.EXC";
  Options.InBraces = true;
  Options.ProcessNumeric = true;
  Options.SampleOnly = true;
  Options.SkipSize = 4;
  engine::RunTotals &t = Session.Engine.Totals;
  t.TotalWords = 1000;
  t.RecordsProcessed = 3;
  t.ExcludedWords = 200;
  t.ChangedWords = 50;
  t.AllTotal = 800;
  t.IncludedTotal = 640;
  t.IncludedCount = 120;
  t.RunSeconds = 4;
  // Words per record is 1000 / 3 records = 333.3, shown as 333. Included words per record uses
  // AllTotal: 800 / 3 = 266.7. Words per second is 1000 / 4 s = 250. The text variables A and B
  // are joined as "AB" in the title, and SkipSize 4 shows as a 1/4 sample.
  const std::vector<std::string> lines = ReportHeader({Session, Options}, true);
  const std::vector<std::string> expected = {
      "WORD FREQUENCY ANALYSIS: AB",
      "",
      " Options",
      "",
      "   Categorization list: None",
      "    Exclusion list: /dicts/STOP.EXC",
      "    Words within braces have been excluded",
      "    Process numeric characters",
      "    Valid characters: _'-",
      "    Random sample of records: 1/4",
      "",
      " Word Count Statistics",
      "",
      "          Total words processed: 1000               Number of records: 3",
      "           Total words excluded: 200                 Words per record: 333",  // width 4
                                                                                     // drops the
                                                                                     // decimal
      "            Total words changed: 50         Included words per record: 266.7",
      "           Total words included: 640                  Processing time: 4.0",
      "      Number of different words: 120                 Words per second: 250",
  };
  EXPECT_EQ(lines, expected);
  // Without statistics only the first 11 lines remain: the title, the options block and the blank
  // line after it.
  EXPECT_EQ(ReportHeader({Session, Options}, false).size(), 11u);
}

TEST_F(ReportHeaderTest, ZeroSecondsGiveWordsPerSecondFromTheMeasuredTime) {
  Session.TextVariables = {"TEXT"};
  Session.Engine.Totals.TotalWords = 500;
  Session.Engine.Totals.RecordsProcessed = 1;
  // RunSeconds stays 0, so the rate uses the measured 250 ms between RunStart and RunEnd: 500
  // words / 0.25 s = 2000.
  Session.Engine.RunEnd = Session.Engine.RunStart + std::chrono::milliseconds(250);
  const std::vector<std::string> lines = ReportHeader({Session, Options}, true);
  EXPECT_EQ(lines.back().substr(lines.back().rfind(':') + 2), "2000");
}

TEST_F(ReportHeaderTest, WriterAddsChosenSectionsOnlyWhenWordsWereCounted) {
  Session.TextVariables = {"TEXT"};
  Session.Engine.Table.Rows = {{"CAT", "2", "100.0%", "100.0%", "100.0%", "1", "100.0%"}};
  const ReportWriter writer;
  // AllTotal is still 0 here, so Build gives only the header even though the table has a row. Once
  // AllTotal is set, 6 more lines follow, starting with a blank and the frequency table caption.
  const std::size_t headerOnly = writer.Build({Session, Options}, {}).size();
  Session.Engine.Totals.AllTotal = 2;
  const std::vector<std::string> lines = writer.Build({Session, Options}, {});
  ASSERT_EQ(lines.size(), headerOnly + 6);
  EXPECT_EQ(lines[headerOnly + 1], " Frequency table of Included words sorted by Word");
  ReportSelection selection;
  // Unchecking the caption "Current frequency matrix:" removes that whole section, leaving the
  // header alone.
  selection.Unchecked = {"Current frequency matrix:"};
  EXPECT_EQ(writer.Build({Session, Options}, selection).size(), headerOnly);
}

// A section standing for any registered one: its caption as a line of its own.
class StandIn : public ReportSection {
 public:
  StandIn(int order, std::string caption, bool fail = false)
      : Position(order), Text(std::move(caption)), Fail(fail) {}
  int Order() const override { return Position; }
  std::string Caption() const override { return Text; }
  // The lines are sent before the throw, so a failing section has already written to the sink when
  // it fails.
  void Stream(LineSink &sink, const ReportContext &) const override {
    sink.Line({});
    sink.Line(Text);
    if (Fail) throw std::runtime_error("the section failed");
  }

 private:
  int Position;
  std::string Text;
  bool Fail;
};

// The captions are listed in the fixed report order; StandInWriter gives entry i the Order 10 * (i
// + 1).
const std::vector<std::string> Captions = {
    "Current frequency matrix:", "Word dendrogram",
    "Current crosstabulation matrix:", "Current keyword-in-context matrix:"};

// With failLast, only the entry for index 3 throws; it has the highest Order and so comes last.
ReportWriter StandInWriter(bool failLast = false) {
  ReportWriter writer;
  // Registered out of order: the report keeps the fixed order all the same.
  for (int i : {3, 1, 0, 2})
    writer.AddSection(
        std::make_unique<StandIn>(10 * (i + 1), Captions[std::size_t(i)], failLast && i == 3));
  return writer;
}

// Every section chosen, and each left out in turn: the others stay, in the fixed order.
TEST_F(ReportHeaderTest, ChosenSectionsFollowTheHeaderInTheFixedOrder) {
  Session.Engine.Totals.AllTotal = 2;
  const ReportWriter writer = StandInWriter();
  ASSERT_EQ(writer.Sections().size(), 4u);  // the stand-ins took the registered sections' places
  // left = -1 runs with every section chosen; 0 to 3 each uncheck one caption.
  for (int left = -1; left < 4; ++left) {
    ReportSelection selection;
    if (left >= 0) selection.Unchecked = {Captions[std::size_t(left)]};
    std::vector<std::string> shown;
    for (const std::string &line : writer.Build({Session, Options}, selection))
      if (std::find(Captions.begin(), Captions.end(), line) != Captions.end())
        shown.push_back(line);
    std::vector<std::string> expected = Captions;
    if (left >= 0) expected.erase(expected.begin() + left);
    EXPECT_EQ(shown, expected) << left;
  }
}

// The report goes to its file as it is written; a failure on the way leaves the old report as
// it was and no temporary file behind.
TEST_F(ReportHeaderTest, AFailedReportLeavesTheOldFile) {
  // The folder is emptied and recreated so that the directory counts below see only the report
  // file.
  const char *out = std::getenv("KELVANOR_TEST_OUT");
  const std::filesystem::path folder = std::filesystem::path(out ? out : "/tmp") / "report_fail";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "KELVANOR.OUT").string();
  std::ofstream(path, std::ios::binary) << "old report\r\n";
  Session.Engine.Totals.AllTotal = 2;
  // Three sections are streamed before the last one throws, so the unchanged old contents show
  // that a partial report never replaced the file.
  EXPECT_THROW(StandInWriter(true).WriteReportFile(path, {Session, Options}, {}),
               std::runtime_error);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old report\r\n");
  // One entry means the target alone, with no temporary file left over.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

  StandInWriter().WriteReportFile(path, {Session, Options}, {});
  std::ifstream again(path, std::ios::binary);
  const std::string report(std::istreambuf_iterator<char>(again), {});
  EXPECT_EQ(report.rfind("WORD FREQUENCY ANALYSIS: ", 0), 0u);
  // Lines end with CRLF. The 38 characters are 2 for the preceding line break, 34 for the caption
  // and 2 for the final one.
  EXPECT_EQ(report.substr(report.size() - 38), "\r\nCurrent keyword-in-context matrix:\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

}  // namespace
}  // namespace kelvanor::output

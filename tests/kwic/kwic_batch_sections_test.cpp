// The report of the batch mode: which sections it writes (--sections), and one keyword-in-context
// section per search, checked against lines made here from the rows of the search table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/batch.h"
#include "batch_test_support.h"
#include "core/text.h"

namespace kelvanor::kwic {
namespace {

namespace fs = std::filesystem;

using batch_test::ReadAll;
using batch_test::SplitLines;

// A table field back as the cell: "\\t", "\\r", "\\n", "\\\\".
std::string Unescape(const std::string &field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    const char c = field[++i];
    text += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  }
  return text;
}

// The report's rules, written out: centre keeps the middle of a longer text.
std::string Centre(const std::string &t, std::size_t n) {
  // A text at least as long as the width loses equal parts from both ends, with an odd character
  // taken from the right. For example, "abcdef" at width 4 starts at (6-4)/2 = 1, giving "bcde". A
  // shorter text is padded, and the left side gets the smaller half: "ab" at width 5 gets 1 space
  // left and 2 right, giving " ab  ".
  if (t.size() >= n) return t.substr((t.size() - n) / 2, n);
  const std::size_t left = (n - t.size()) / 2;
  return std::string(left, ' ') + t + std::string(n - t.size() - left, ' ');
}
std::string OneLine(std::string t) {
  // Each CR LF pair must become the marked break before lone CRs and LFs are blanked, or no pair
  // would be left to mark. So "line\r\nhere\nnext" becomes "line \xB6 here next".
  for (std::size_t at; (at = t.find("\r\n")) != std::string::npos;) t.replace(at, 2, " \xB6 ");
  std::replace(t.begin(), t.end(), '\r', ' ');
  std::replace(t.begin(), t.end(), '\n', ' ');
  return t;
}

// The fixture writes a three-record note table with TEXT, NOTE and GROUP columns. Batch runs the
// program on it, writing the report to start/r.out.
class BatchSectionsTest : public batch_test::BatchFolderTest {
 protected:
  void SetUp() override {
    MakeFolders("kwic_sections");
    // Record 1 holds "here" twice in TEXT and once in NOTE, and record 2 holds it once, after a CR
    // LF. Together they make the four HERE rows. Record 1's TEXT runs past 35 characters before
    // its second "here", so the before column is cut. The last field is the GROUP value.
    const std::vector<std::vector<std::string>> records = {
        {"a rather long opening that runs well past the margin here and back here", "here too",
         "1"},
        {"line\r\nhere\nnext", "", "2"},
        {"nothing", "", "3"}};
    // Only groups 1 and 2 have labels. The label "second group" is wider than the GROUP heading.
    batch_test::WriteNoteTable(Root / "data", records,
                               "GROUP\t2\r\n1 = 'one'\r\n2 = 'second group'\r\n");
  }

  // The caller's options come after "--report r.out" and before the positional arguments: the data
  // file, the text variables TEXT and NOTE, "/" and then GROUP. Only DATA.DBF is given as a full
  // path. Standard error is captured for each run and handed back through err when it is given.
  int Batch(std::vector<std::string> arguments, std::string *err = nullptr) {
    arguments.insert(arguments.begin(), {"--report", "r.out"});
    for (const char *a : {"DATA.DBF", "TEXT", "NOTE", "/", "GROUP"})
      arguments.push_back(a == std::string("DATA.DBF") ? (Root / "data" / a).string() : a);
    fs::current_path(Root / "start");  // a run leaves the program in its own folder
    ::testing::internal::CaptureStderr();
    const int status = batch_test::RunBatchWith(std::move(arguments));
    const std::string captured = ::testing::internal::GetCapturedStderr();
    if (err) *err = captured;
    return status;
  }
  std::vector<std::string> Report() const {
    // The report's lines end with CR LF.
    return SplitLines(ReadAll(Root / "start/r.out"), "\r\n");
  }
};

// The lines of a search's section, made from its rows in the table file.
std::vector<std::string> ExpectedSection(const std::string &keyword,
                                         const std::vector<std::vector<std::string>> &table) {
  std::vector<std::vector<std::string>> rows;  // record, before, keyword, after, group, variable
  // Table columns are SEARCH, ROW, RECORDNO, BEFORE, KEYWORD, AFTER, GROUP and VARIABLE. Row 0 is
  // the heading, so the loop starts at 1. Rows keep the table's order, and the keyword cell is
  // upper-cased.
  for (std::size_t i = 1; i < table.size(); ++i)
    if (table[i][0] == keyword)
      rows.push_back({table[i][2], OneLine(Unescape(table[i][3])),
                      core::UpperCase(OneLine(Unescape(table[i][4]))),
                      OneLine(Unescape(table[i][5])), table[i][6], table[i][7]});
  const std::vector<std::string> header = {"RECORDNO", "", "KEYWORD", "", "GROUP", "VARIABLE"};
  // The before and after columns are fixed at 35. The record column starts at 6 and the other
  // three start at their heading's width. Only columns 0, 2, 4 and 5 widen, to their longest row
  // value.
  std::vector<std::size_t> width = {
      6, 35, header[2].size(), 35, header[4].size(), header[5].size()};
  for (const auto &row : rows)
    for (std::size_t c : {0u, 2u, 4u, 5u}) width[c] = std::max(width[c], row[c].size());
  auto line = [&](const std::vector<std::string> &row) {
    // The before text keeps its last 35 characters and is right-aligned; a 40-character before
    // text keeps characters 5 to 39. The after text keeps its first 35 characters and is
    // left-aligned. The keyword is centred in its width plus 2.
    std::string before = row[1].size() > 35 ? row[1].substr(row[1].size() - 35) : row[1];
    std::string after = row[3].substr(0, 35);
    return " " + Centre(row[0], width[0]) + std::string(35 - before.size(), ' ') + before +
           Centre(row[2], width[2] + 2) + after + std::string(35 - after.size(), ' ') + " " +
           Centre(row[4], width[4]) + " " + Centre(row[5], width[5]);
  };
  // A section is a blank line, the title, a blank line, the heading line and a blank line,
  // followed by one line per row.
  std::vector<std::string> lines = {
      "", "Key-Word-in-context for " + keyword + " sorted by Record number", "", line(header), ""};
  for (const auto &row : rows) lines.push_back(line(row));
  return lines;
}

TEST_F(BatchSectionsTest, EverySearchHasItsSectionInSearchOrder) {
  std::string err;
  // The searches run in the order NOTHING, then HERE, and both write their rows to rows.tab in the
  // start folder.
  ASSERT_EQ(Batch({"--kwic", "nothing", "--kwic", "here", "--kwic-table", "rows.tab"}, &err),
            app::BatchOk)
      << err;
  std::vector<std::vector<std::string>> table;
  for (const std::string &line : SplitLines(ReadAll(Root / "start/rows.tab"), "\r\n"))
    table.push_back(SplitLines(line + "\t", "\t"));
  const std::vector<std::string> report = Report();
  std::vector<std::string> expected = ExpectedSection("NOTHING", table);
  const std::vector<std::string> here = ExpectedSection("HERE", table);
  // The count is the five leading lines plus the four HERE rows from record 1's TEXT (twice), its
  // NOTE, and record 2.
  ASSERT_EQ(here.size(), 5u + 4u);  // four rows
  expected.insert(expected.end(), here.begin(), here.end());
  // The first section is found by its title, so the comparison starts one line earlier at its
  // blank line. Both sections must follow one another in search order. The slice is clipped at the
  // report's end, so a short report fails the comparison instead of reading past the end.
  const auto first = std::find(report.begin(), report.end(), expected[1]);
  ASSERT_NE(first, report.end());
  EXPECT_EQ(
      std::vector<std::string>(first - 1, std::min(report.end(), first - 1 + expected.size())),
      expected);
}

TEST_F(BatchSectionsTest, SectionsChooseWhatIsWritten) {
  struct Case {
    std::vector<std::string> Arguments;
    int Status;
    std::vector<std::string> Present, Absent;
    std::string Error;
  };
  const std::string stats = " Word Count Statistics";
  const std::string frequency = " Frequency table of Included words sorted by Word";
  const std::string kwic = "Key-Word-in-context for HERE sorted by Record number";
  // Without --sections, all three sections are written. The option takes a comma list, either as
  // the next argument or after "=". A named section the run did not produce fails the run but
  // still leaves the other sections written. An unknown name, including the empty one, is a usage
  // error.
  const std::vector<Case> cases = {
      {{"--kwic", "here"}, app::BatchOk, {stats, frequency, kwic}, {}, ""},
      {{"--kwic", "here", "--sections", "statistics,kwic"},
       app::BatchOk,
       {stats, kwic},
       {frequency},
       ""},
      {{"--kwic", "here", "--sections=frequency"}, app::BatchOk, {frequency}, {stats, kwic}, ""},
      {{"--sections", "frequency,crosstab"},
       app::BatchFailed,
       {frequency},
       {stats},
       "the run produced no crosstab section"},
      {{"--sections", "kwic,dendrogram"},
       app::BatchFailed,
       {},
       {stats, frequency},
       "the run produced no dendrogram section"},
      {{"--sections", "statistics,charts"}, app::BatchUsage, {}, {}, "\"charts\" is not a section"},
      {{"--sections", ""}, app::BatchUsage, {}, {}, "\"\" is not a section"},
  };
  for (const Case &c : cases) {
    // Removing the previous case's report means each case is checked only against its own output.
    fs::remove(Root / "start/r.out");
    std::string err;
    EXPECT_EQ(Batch(c.Arguments, &err), c.Status) << ::testing::PrintToString(c.Arguments) << err;
    if (!c.Error.empty()) {
      EXPECT_NE(err.find(c.Error), std::string::npos) << err;
    }
    const std::vector<std::string> report = Report();
    // The report is empty exactly when the arguments were rejected as a usage error.
    EXPECT_EQ(report.empty(), c.Status == app::BatchUsage);
    for (const std::string &line : c.Present)
      EXPECT_NE(std::find(report.begin(), report.end(), line), report.end()) << line;
    for (const std::string &line : c.Absent)
      EXPECT_EQ(std::find(report.begin(), report.end(), line), report.end()) << line;
  }
}

}  // namespace
}  // namespace kelvanor::kwic

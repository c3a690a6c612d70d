// The batch mode's keyword-in-context table and report on a small hand-made table with two text
// variables and a crosstab variable with value labels.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/batch.h"
#include "batch_test_support.h"

namespace kelvanor::kwic {
namespace {

namespace fs = std::filesystem;

using batch_test::ReadAll;

// Lines end at each CR LF and fields at each tab, so "A\tB\r\n" gives the row {"A", "B"} and an
// empty line gives one empty field. Text after the last CR LF is not read; the check below reports
// it because start then stops short of the content's end.
std::vector<std::vector<std::string>> ReadTable(const fs::path &path) {
  std::vector<std::vector<std::string>> rows;
  const std::string content = ReadAll(path);
  std::size_t start = 0;
  for (std::size_t at; (at = content.find("\r\n", start)) != std::string::npos; start = at + 2) {
    std::vector<std::string> fields;
    const std::string line = content.substr(start, at - start);
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    rows.push_back(fields);
  }
  EXPECT_EQ(start, content.size()) << "every line ends with CR LF";
  return rows;
}

// Record 1's TEXT holds a TAB and a backslash, which the table must escape. Record 2's TEXT holds
// a CR LF.
class KwicBatchTest : public batch_test::BatchFolderTest {
 protected:
  void SetUp() override {
    MakeFolders("kwic");
    const std::vector<std::vector<std::string>> records = {
        {"tab\there and back\\slash here", "here too", "1"},
        {"line\r\nhere", "", "2"},
        {"nothing", "", "3"}};
    // Group 3 has no label, so its row shows the raw value "3".
    batch_test::WriteNoteTable(Root / "data", records, "GROUP\t2\r\n1 = 'one'\r\n2 = 'two'\r\n");
  }

  int Batch(std::vector<std::string> arguments) {
    return batch_test::RunBatchWith(std::move(arguments));
  }
};

TEST_F(KwicBatchTest, TableHoldsEveryRowWithItsCellsEscapedAndUnknownWordsFail) {
  std::ofstream list(Root / "start" / "words.txt", std::ios::binary);
  // The list holds one word, then an empty line and a line of spaces. Only NOTHING comes out of it
  // as a search.
  list << "nothing\r\n\r\n   \r\n";
  list.close();
  ::testing::internal::CaptureStderr();
  const int status = Batch({"--kwic", "here", "--kwic", "absent", "--kwic-list", "words.txt",
                            "--kwic-table", "rows.tab", "--kwic-report", "report.htm",
                            (Root / "data" / "DATA.DBF").string(), "TEXT", "NOTE", "/", "GROUP"});
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Status 1 comes from ABSENT, which is not on the Included list. The other searches still run,
  // report their counts and write their rows.
  EXPECT_EQ(status, 1) << err;
  EXPECT_NE(err.find("kelvanor: ABSENT is not in the Included list\n"), std::string::npos) << err;
  EXPECT_NE(err.find("HERE: Number of items: 4\n"), std::string::npos) << err;
  EXPECT_NE(err.find("NOTHING: Number of items: 1\n"), std::string::npos) << err;

  const auto rows = ReadTable(Root / "start" / "rows.tab");
  ASSERT_EQ(rows.size(), 6u);
  // ROW restarts at 1 for each search. The keyword cell keeps the text's case, and GROUP shows the
  // value label.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"SEARCH", "ROW", "RECORDNO", "BEFORE", "KEYWORD",
                                               "AFTER", "GROUP", "VARIABLE"}));
  // In the table, a TAB is written as \t and a backslash as \\. The second "here" in record 1 has
  // an empty after text.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"HERE", "1", "1", "tab\\t", "here",
                                               "and back\\\\slash here", "one", "TEXT"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"HERE", "2", "1", "tab\\there and back\\\\slash",
                                               "here", "", "one", "TEXT"}));
  EXPECT_EQ(rows[3],
            (std::vector<std::string>{"HERE", "3", "1", "", "here", "too", "one", "NOTE"}));
  // The CR LF before the keyword in record 2 appears in the table as the marked break.
  EXPECT_EQ(rows[4],
            (std::vector<std::string>{"HERE", "4", "2", "line \xB6 ", "here", "", "two", "TEXT"}));
  EXPECT_EQ(rows[5],
            (std::vector<std::string>{"NOTHING", "1", "3", "", "nothing", "", "3", "TEXT"}));

  const std::string report = ReadAll(Root / "start" / "report.htm");
  EXPECT_NE(report.find("Key-Word-in-context for HERE sorted by Record number"), std::string::npos);
  EXPECT_NE(report.find("[Record #1  GROUP = one  VARIABLE = NOTE]"), std::string::npos);
  EXPECT_NE(report.find("<span class=\"s3\">nothing</span>"), std::string::npos);
}

TEST_F(KwicBatchTest, AllKeywordsNeedAKeywordListAndBadOptionsAreUsageErrors) {
  std::ofstream ini(Root / "win" / "KELVANOR.INI", std::ios::binary);
  // An INI file with a Keyword List entry is in place before the three runs.
  ini << "[Kelvanor]\r\nKeyword List=2\r\n";
  ini.close();
  ::testing::internal::CaptureStderr();
  // Each of these three command lines is rejected with status 2, the usage error.
  EXPECT_EQ(Batch({"--kwic-all", (Root / "data" / "DATA.DBF").string(), "TEXT"}), 2);
  EXPECT_EQ(Batch({"--kwic-all=yes", (Root / "data" / "DATA.DBF").string(), "TEXT"}), 2);
  EXPECT_EQ(Batch({"--kwic", (Root / "data" / "DATA.DBF").string()}), 2);
  ::testing::internal::GetCapturedStderr();
  // In the user-defined mode a keyword is searched whatever the lists hold.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(
      Batch({"--kwic", "h*", "--kwic-table", "-", (Root / "data" / "DATA.DBF").string(), "TEXT"}),
      0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Only TEXT is named as a text variable, so the three items are the three occurrences of "here"
  // in TEXT; the one in NOTE is not searched.
  EXPECT_NE(err.find("H*: Number of items: 3\n"), std::string::npos) << err;
}

}  // namespace
}  // namespace kelvanor::kwic

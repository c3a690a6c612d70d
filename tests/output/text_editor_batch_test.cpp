// The text editor in the batch mode: "--replace-all" and "--spell-list" on a copy of the fortune
// corpus, before the counting run, and the " Text editor" section of the report.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "batch_test_support.h"
#include "xbase/table.h"

namespace kelvanor::output {
namespace {

namespace fs = std::filesystem;

using batch_test::ReadAll;
using batch_test::SplitLines;

// Each test gets fresh folders and its own copy of the fortune table in data/, so texts changed by
// one run never reach another test.
class EditorBatchTest : public batch_test::BatchFolderTest {
 protected:
  void SetUp() override {
    MakeFolders("output");
    DataFolder = batch_test::TestData();
    batch_test::CopyFortunes(Root / "data");
  }

  int Batch(std::vector<std::string> arguments) {
    return batch_test::RunBatchWith(std::move(arguments));
  }
  // The copied table that every run in this fixture counts, with TEXT as the field.
  std::string DataFile() const { return (Root / "data" / "FORTUNE.DBF").string(); }
  // The lines of the report's " Text editor" section after its title and empty line.
  std::vector<std::string> Section(const std::string &report) {
    const std::vector<std::string> lines = SplitLines(ReadAll(Root / "start" / report), "\r\n");
    const auto title = std::find(lines.begin(), lines.end(), " Text editor");
    // An empty list comes back when the title is missing or is the report's last line, so a lost
    // section fails the comparison instead of reading past the end.
    if (title == lines.end() || lines.end() - title < 2) return {};
    // The section ends at the blank line before the next one.
    return std::vector<std::string>(title + 2, std::find(title + 2, lines.end(), std::string()));
  }

  fs::path DataFolder;
};

// The list against one made by calling libhunspell from Python (tests/data/editor/spell_list.py).
TEST_F(EditorBatchTest, SpellListMatchesHunspellCalledFromPython) {
  // The run uses the installed American dictionary, so without it there is nothing to compare
  // against.
  if (!fs::exists("/usr/share/hunspell/en_US.dic")) GTEST_SKIP() << "hunspell-en-us missing";
  ASSERT_EQ(Batch({"--spell-list", "spell.txt", "--report", "report.out", DataFile(), "TEXT"}),
            app::BatchOk);
  const std::vector<std::string> got = SplitLines(ReadAll(Root / "start" / "spell.txt"), "\r\n");
  std::istringstream expected(ReadAll(DataFolder / "editor" / "spell_list.txt"));
  std::size_t total = 0, distinct = 0;
  // The expected file starts with the total and distinct counts, then lists words one per line;
  // ignore(1) skips the line break after the counts so the first getline reads a word.
  expected >> total >> distinct;
  expected.ignore(1);
  std::vector<std::string> first;
  for (std::string line; std::getline(expected, line);) first.push_back(line);
  // The list must hold as many lines as the total names, and its first lines must equal the listed
  // ones, in the same order.
  ASSERT_EQ(got.size(), total);
  ASSERT_GE(got.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + std::ptrdiff_t(first.size())),
            first);
  // The section repeats both counts read from the expected file.
  EXPECT_EQ(Section("report.out"),
            (std::vector<std::string>{"Spelling\t" + std::to_string(total) + "\t" +
                                      std::to_string(distinct) + "\t15217"}));
}

TEST_F(EditorBatchTest, ReplaceAllComesBeforeTheCount) {
  ASSERT_EQ(Batch({"--replace-all", "Life", "--replace-with", "Lyfe", "--match-case", "--report",
                   "report.out", DataFile(), "TEXT"}),
            app::BatchOk);
  EXPECT_EQ(Section("report.out"), (std::vector<std::string>{"Replace\t141 replacements"}));
  const std::string report = ReadAll(Root / "start" / "report.out");
  // The replacement ran with case matched, turning each "Life" into "Lyfe", and the report's
  // upper-case LYFE shows the count read the edited texts.
  EXPECT_NE(report.find("LYFE"), std::string::npos) << "the count saw the new texts";
  fs::current_path(Root / "start");  // the first run moved to the program folder
  // The second run works on the already edited copy, where no "Life" is left, so the section says
  // the search string was not found.
  ASSERT_EQ(Batch({"--replace-all", "Life", "--replace-with", "x", "--match-case", "--report",
                   "again.out", DataFile(), "TEXT"}),
            app::BatchOk);
  EXPECT_EQ(Section("again.out"), (std::vector<std::string>{"Replace\tSearch string not found"}));
}

TEST_F(EditorBatchTest, MissingDictionariesAndBadFields) {
  // These settings turn the American dictionary off and the German one on; with no de_DE.dic the
  // spelling list fails, the error names the file and the package, and no list file is written.
  std::ofstream(Root / "win" / "KELVANOR.INI") << "[Spelling]\r\nAmerican=0\r\nGerman=1\r\n";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Batch({"--spell-list", "spell.txt", DataFile(), "TEXT"}), app::BatchFailed);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("de_DE.dic dictionary file not found!"), std::string::npos) << errors;
  EXPECT_NE(errors.find("hunspell-de-de"), std::string::npos);
  EXPECT_FALSE(fs::exists(Root / "start" / "spell.txt"));
  // An edit field that the table lacks also makes the batch run fail.
  EXPECT_EQ(Batch({"--replace-all", "a", "--replace-with", "b", "--edit-field", "NOSUCH",
                   DataFile(), "TEXT"}),
            app::BatchFailed);
  std::string error;
  app::BatchArguments parsed;
  // An empty search string is refused while the arguments are parsed, before any run starts.
  EXPECT_FALSE(app::ParseBatchArguments({"--replace-all", "", "DATA", "TEXT"}, parsed, error));
}

}  // namespace
}  // namespace kelvanor::output

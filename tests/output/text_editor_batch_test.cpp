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
#include "xbase/table.h"

namespace kelvanor::output {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string &content, const std::string &end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = content.find(end, start)) != std::string::npos;
       start = at + end.size())
    lines.push_back(content.substr(start, at - start));
  return lines;
}

class EditorBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *out = std::getenv("KELVANOR_TEST_OUT");
    Root = fs::path(out ? out : "/tmp") / "output" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(Root);
    for (const char *sub : {"home", "win", "data", "start"}) fs::create_directories(Root / sub);
    const char *data = std::getenv("KELVANOR_TEST_DATA");
    DataFolder = fs::path(data ? data : "tests/data");
    for (const char *name : {"FORTUNE.DBF", "FORTUNE.FPT", "FORTUNE.STR", "FORTUNE.VLB"})
      fs::copy_file(DataFolder / "fortunes" / name, Root / "data" / name);
    setenv("KELVANOR_HOME", (Root / "home").c_str(), 1);
    setenv("KELVANOR_WINDIR", (Root / "win").c_str(), 1);
    OldFolder = fs::current_path();
    fs::current_path(Root / "start");
  }
  void TearDown() override {
    fs::current_path(OldFolder);
    unsetenv("KELVANOR_HOME");
    unsetenv("KELVANOR_WINDIR");
  }

  int Batch(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"kelvanor", "--batch"});
    std::vector<char *> argv;
    for (std::string &a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    return app::RunBatch(static_cast<int>(arguments.size()), argv.data());
  }
  std::string DataFile() const { return (Root / "data" / "FORTUNE.DBF").string(); }
  // The lines of the report's " Text editor" section after its title and empty line.
  std::vector<std::string> Section(const std::string &report) {
    const std::vector<std::string> lines = Lines(ReadAll(Root / "start" / report), "\r\n");
    const auto title = std::find(lines.begin(), lines.end(), " Text editor");
    if (title == lines.end() || lines.end() - title < 2) return {};
    // The section ends at the blank line before the next one.
    return std::vector<std::string>(title + 2, std::find(title + 2, lines.end(), std::string()));
  }

  fs::path Root, OldFolder, DataFolder;
};

// The list against one made by calling libhunspell from Python (tests/data/editor/spell_list.py).
TEST_F(EditorBatchTest, SpellListMatchesHunspellCalledFromPython) {
  if (!fs::exists("/usr/share/hunspell/en_US.dic")) GTEST_SKIP() << "hunspell-en-us missing";
  ASSERT_EQ(Batch({"--spell-list", "spell.txt", "--report", "report.out", DataFile(), "TEXT"}),
            app::BatchOk);
  const std::vector<std::string> got = Lines(ReadAll(Root / "start" / "spell.txt"), "\r\n");
  std::istringstream expected(ReadAll(DataFolder / "editor" / "spell_list.txt"));
  std::size_t total = 0, distinct = 0;
  expected >> total >> distinct;
  expected.ignore(1);
  std::vector<std::string> first;
  for (std::string line; std::getline(expected, line);) first.push_back(line);
  ASSERT_EQ(got.size(), total);
  ASSERT_GE(got.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + std::ptrdiff_t(first.size())),
            first);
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
  EXPECT_NE(report.find("LYFE"), std::string::npos) << "the count saw the new texts";
  fs::current_path(Root / "start");  // the first run moved to the program folder
  ASSERT_EQ(Batch({"--replace-all", "Life", "--replace-with", "x", "--match-case", "--report",
                   "again.out", DataFile(), "TEXT"}),
            app::BatchOk);
  EXPECT_EQ(Section("again.out"), (std::vector<std::string>{"Replace\tSearch string not found"}));
}

TEST_F(EditorBatchTest, MissingDictionariesAndBadFields) {
  std::ofstream(Root / "win" / "KELVANOR.INI") << "[Spelling]\r\nAmerican=0\r\nGerman=1\r\n";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Batch({"--spell-list", "spell.txt", DataFile(), "TEXT"}), app::BatchFailed);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("de_DE.dic dictionary file not found!"), std::string::npos) << errors;
  EXPECT_NE(errors.find("hunspell-de-de"), std::string::npos);
  EXPECT_FALSE(fs::exists(Root / "start" / "spell.txt"));
  EXPECT_EQ(Batch({"--replace-all", "a", "--replace-with", "b", "--edit-field", "NOSUCH",
                   DataFile(), "TEXT"}),
            app::BatchFailed);
  std::string error;
  app::BatchArguments parsed;
  EXPECT_FALSE(app::ParseBatchArguments({"--replace-all", "", "DATA", "TEXT"}, parsed, error));
}

}  // namespace
}  // namespace kelvanor::output

// `kelvanor --convert-dictionary IN OUT [--lenient]`: exit codes, what reaches standard error,
// and that nothing is written when an entry would be lost without --lenient.

#include "app/dictionary_conversion_batch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/batch.h"
#include "batch_test_support.h"

namespace kelvanor::app {
namespace {

namespace fs = std::filesystem;

using batch_test::ReadAll;
using batch_test::TestData;

class ConvertDictionaryCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *out = std::getenv("KELVANOR_TEST_OUT");
    Folder = fs::path(out ? out : "/tmp") / "app" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    fs::copy_file(TestData() / "dictionaries/formats/FOOD.dic", Folder / "FOOD.dic");
  }

  // Runs the command; Errors holds what it wrote to standard error.
  int Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"kelvanor", "--convert-dictionary"});
    std::vector<char *> argv;
    for (std::string &a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::testing::internal::CaptureStderr();
    const int status = RunConvertDictionary(static_cast<int>(arguments.size()), argv.data());
    Errors = ::testing::internal::GetCapturedStderr();
    return status;
  }
  std::string In(const char *name) const { return (Folder / name).string(); }

  fs::path Folder;
  std::string Errors;
};

TEST_F(ConvertDictionaryCommand, WritesALosslessConversionQuietly) {
  ASSERT_EQ(Run({(TestData() / "dictionaries/SENTIMENT.CAT").string(), In("SENTIMENT.yaml")}),
            BatchOk);
  EXPECT_EQ(Errors, "");
  EXPECT_EQ(ReadAll(Folder / "SENTIMENT.yaml").substr(0, 30), "POSITIVE:\r\n  - ABOUND\r\n  - ABO");
}

TEST_F(ConvertDictionaryCommand, LeavesNothingWrittenWhenEntriesWouldBeLostUnlessLenient) {
  EXPECT_EQ(Run({In("FOOD.dic"), In("FOOD.CAT")}), BatchFailed);
  EXPECT_FALSE(fs::exists(Folder / "FOOD.CAT"));
  EXPECT_NE(Errors.find("FOOD.dic:13: "), std::string::npos) << Errors;
  EXPECT_NE(Errors.find("5 entries would be left out"), std::string::npos) << Errors;

  EXPECT_EQ(Run({In("FOOD.dic"), In("FOOD.CAT"), "--lenient"}), BatchOk);
  EXPECT_EQ(ReadAll(Folder / "FOOD.CAT"),
            ReadAll(TestData() / "dictionaries/formats/FOOD.dic.CAT"));
  EXPECT_NE(Errors.find("FOOD.dic:19: "), std::string::npos) << Errors;
  EXPECT_NE(Errors.find("written without 5 entries"), std::string::npos) << Errors;
}

TEST_F(ConvertDictionaryCommand, RefusesWhatCannotBeConverted) {
  const std::string before = ReadAll(Folder / "FOOD.dic");
  struct Case {
    std::vector<std::string> Arguments;
    int Status;
    std::string Says;
  };
  const std::vector<Case> cases = {
      {{In("FOOD.dic"), In("FOOD.dic")}, BatchFailed, "is the dictionary being converted"},
      {{In("FOOD.dic"), In("food.DIC")}, BatchFailed, "is the dictionary being converted"},
      {{In("FOOD.dic"), In("FOOD.txt")}, BatchFailed, "names no format"},
      {{In("FOOD.dic"), In("FOOD.SUB")}, BatchFailed, "names no format"},
      {{In("MISSING.dic"), In("OUT.CAT")}, BatchFailed, "Cannot read"},
      {{In("FOOD.dic")}, BatchUsage, "usage: kelvanor --convert-dictionary [--lenient] IN OUT"},
      {{In("FOOD.dic"), In("A.CAT"), In("B.CAT")}, BatchUsage, "one dictionary"},
      {{"--strict", In("FOOD.dic"), In("A.CAT")}, BatchUsage, "unknown option --strict"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Run(c.Arguments), c.Status) << ::testing::PrintToString(c.Arguments);
    EXPECT_NE(Errors.find(c.Says), std::string::npos) << Errors;
  }
  EXPECT_EQ(ReadAll(Folder / "FOOD.dic"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1);
}

TEST(ConvertDictionaryArgumentsTest, OptionsMayStandAnywhereAndDashesEndThem) {
  ConvertDictionaryArguments parsed;
  std::string error;
  ASSERT_TRUE(ParseConvertDictionaryArguments({"A.dic", "--lenient", "B.CAT"}, parsed, error));
  EXPECT_EQ(parsed.In, "A.dic");
  EXPECT_EQ(parsed.Out, "B.CAT");
  EXPECT_TRUE(parsed.Lenient);
  ASSERT_TRUE(ParseConvertDictionaryArguments({"--", "--odd.dic", "B.CAT"}, parsed, error));
  EXPECT_EQ(parsed.In, "--odd.dic");
  EXPECT_FALSE(parsed.Lenient);
  ASSERT_TRUE(ParseConvertDictionaryArguments({"--help"}, parsed, error));
  EXPECT_TRUE(parsed.Help);
}

}  // namespace
}  // namespace kelvanor::app

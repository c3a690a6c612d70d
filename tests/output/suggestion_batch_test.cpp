// `kelvanor --batch --suggest FILE --define WORD`: the suggestion file and the " Definitions"
// section on the fortune corpus with a small dictionary and the hand-written thesaurus.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/batch.h"

namespace kelvanor::output {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

class SuggestionBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *out = std::getenv("KELVANOR_TEST_OUT");
    Root = fs::path(out ? out : "/tmp") / "output" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(Root);
    for (const char *sub : {"home", "win", "data", "start"}) fs::create_directories(Root / sub);
    const char *data = std::getenv("KELVANOR_TEST_DATA");
    Data = fs::path(data ? data : "tests/data");
    for (const char *name : {"FORTUNE.DBF", "FORTUNE.FPT", "FORTUNE.STR", "FORTUNE.VLB"})
      fs::copy_file(Data / "fortunes" / name, Root / "data" / name);
    WriteAll(Root / "home" / "MOOD.CAT",
             "EMOTION\r\n\tHAPPY (1)\r\n\tGLAD (1)\r\nSOCIAL\r\n\tMASS (1)\r\n\tNATION (1)\r\n");
    WriteAll(Root / "data" / "FORTUNE.OPT", "[Kelvanor]\r\nCategorize=1\r\nCategory List=" +
                                                (Root / "home" / "MOOD.CAT").string() +
                                                "\r\nLevel=1\r\n");
    // The speller's main dictionary: a small en_US in the program folder's PROOF/, found before
    // the installed one.
    fs::create_directories(Root / "home" / "PROOF");
    WriteAll(Root / "home" / "PROOF" / "en_US.aff",
             "SET ISO8859-1\nSFX S Y 2\nSFX S 0 s [^s]\nSFX S 0 es s\n"
             "SFX R Y 2\nSFX R 0 der d\nSFX R y ier [^aeiou]y\n");
    WriteAll(Root / "home" / "PROOF" / "en_US.dic",
             "6\nhappy/R\nglad/R\nmass/S\nnation/S\nnational\nnatty\n");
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
    arguments.insert(arguments.end(), {(Root / "data" / "FORTUNE.DBF").string(), "TEXT"});
    std::vector<char *> argv;
    for (std::string &a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    return app::RunBatch(static_cast<int>(arguments.size()), argv.data());
  }
  fs::path Root, Data, OldFolder;
};

TEST_F(SuggestionBatchTest, SuggestionFileFromTheProgramFoldersThesaurus) {
  fs::copy_file(Data / "thesaurus" / "small.ths", Root / "home" / "ENGLISH.THS");
  EXPECT_EQ(Batch({"--report", "out.txt", "--suggest", "proposals.txt"}), 0);
  EXPECT_EQ(ReadAll(Root / "start" / "proposals.txt"),
            "[Synonyms]\r\nEMOTION\r\n\tBEAMING (1)\r\n\tCHEERFUL (1)\r\n\tCONTENT (1)\r\n"
            "\tFELICITOUS (1)\r\n\tJOYFUL (1)\r\n\tWELL-CHOSEN (1)\r\nSOCIAL\r\n\tPEOPLE (2)\r\n"
            "\tBULK (1)\r\n\tCOMMONWEALTH (1)\r\n\tCOUNTRY (1)\r\n\tHEAP (1)\r\n\tLAND (1)\r\n"
            "\tMULTITUDE (1)\r\n\tNATIONALITY (1)\r\n\tPILE (1)\r\n\tSTATE (1)\r\n"
            // "happier" does not hold the stem HAPPY; "natty" does not hold NATIO.
            "[Inflected Forms]\r\nEMOTION\r\n\tGLADDER\r\nSOCIAL\r\n\tMASSES\r\n"
            "\tNATIONAL\r\n\tNATIONS\r\n");
  EXPECT_TRUE(fs::exists(Root / "start" / "out.txt"));
}

TEST_F(SuggestionBatchTest, DefinitionsSectionListsEveryWordAndSense) {
  EXPECT_EQ(Batch({"--report", "out.txt", "--define", "happy (2)", "--define", "NATION* "}), 0);
  const std::string report = ReadAll(Root / "start" / "out.txt");
  // "*": the speller's words that begin with the rest.
  EXPECT_NE(report.find("Word\tnation\r\n"), std::string::npos);
  EXPECT_NE(report.find("Word\tnational\r\n"), std::string::npos);
  EXPECT_NE(report.find("Word\tnations\r\n"), std::string::npos);
  const std::size_t at = report.find("\r\n Definitions\r\nWord\thappy\r\n");
  ASSERT_NE(at, std::string::npos) << report;
  // The look-up's senses, or the text that names the missing database.
  EXPECT_NE(report.find("Sense\t", at), std::string::npos);
  if (fs::exists("/usr/share/wordnet/index.adj")) {
    EXPECT_NE(report.find("Sense\tHAPPY (adjective)  - ", at), std::string::npos);
  }
}

}  // namespace
}  // namespace kelvanor::output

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
#include "batch_test_support.h"

namespace kelvanor::output {
namespace {

namespace fs = std::filesystem;

using batch_test::ReadAll;

void WriteAll(const fs::path &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

class SuggestionBatchTest : public batch_test::BatchFolderTest {
 protected:
  void SetUp() override {
    MakeFolders("output");
    Data = batch_test::TestData();
    batch_test::CopyFortunes(Root / "data");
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
  }
  int Batch(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {(Root / "data" / "FORTUNE.DBF").string(), "TEXT"});
    return batch_test::RunBatchWith(std::move(arguments));
  }
  fs::path Data;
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

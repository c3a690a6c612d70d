// The batch mode's record filter and save options on the fortune table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/batch.h"
#include "batch_test_support.h"
#include "xbase/table.h"

namespace kelvanor::output {
namespace {

namespace fs = std::filesystem;

using batch_test::ReadAll;

// Matches only a whole line with a CR LF before and after it, so " Record filter" needs "\r\n
// Record filter\r\n"; a longer line holding the text does not match, nor does the report's first
// line.
bool HasLine(const std::string &text, const std::string &line) {
  return text.find("\r\n" + line + "\r\n") != std::string::npos;
}

class BatchFilterTest : public batch_test::BatchFolderTest {
 protected:
  // Every test gets its own copy of the fortune table in the data folder.
  void SetUp() override {
    MakeFolders("output");
    batch_test::CopyFortunes(Root / "data");
  }
  // Options go between the fixed report name in front and the program arguments at the end: data
  // file, TEXT, "/" and TOPIC.
  int Batch(std::vector<std::string> arguments) {
    fs::current_path(Root / "start");  // the program moves to its own folder
    arguments.insert(arguments.begin(), {"--report", "report.out"});
    arguments.insert(arguments.end(), {Data(), "TEXT", "/", "TOPIC"});
    return batch_test::RunBatchWith(std::move(arguments));
  }
  std::string Data() const { return (Root / "data" / "FORTUNE.DBF").string(); }
  std::string Report() const { return ReadAll((Root / "start" / "report.out").string()); }
};

TEST_F(BatchFilterTest, FilterRestrictsTheCountAndSavesAreListed) {
  ASSERT_EQ(Batch({"--filter", "TOPIC = 5", "--save-words", "counts.dbf", "--save-wc=wc.csv"}),
            app::BatchOk);
  const std::string report = Report();
  EXPECT_TRUE(HasLine(report, " Record filter"));
  EXPECT_TRUE(HasLine(report, "Filter\tTOPIC = 5"));
  EXPECT_TRUE(HasLine(report, "Codes\t"));
  // 85 records pass the filter out of 15217.
  EXPECT_TRUE(HasLine(report, "Records\t85\t15217"));
  EXPECT_TRUE(HasLine(report, "Panel\t85/15217 records (TOPIC = 5)"));
  const std::string counts = (Root / "start" / "counts.dbf").string();
  auto table = xbase::Table::Open(counts, xbase::OpenMode::Shared, true);
  EXPECT_EQ(table->RecordCount(), 85u);
  table->GoTo(1);
  // Field 1 of the word-count file holds each record's TOPIC.
  EXPECT_EQ(table->FieldText(1), "5");  // TOPIC copied
  EXPECT_TRUE(HasLine(
      report, "Saved\tWORDCOUNT\t" + counts + "\t85\t" + std::to_string(table->Fields().size())));
  // The extension is upper-cased: wc.csv is written as wc.CSV, as kw.csv and ct.tab become kw.CSV
  // and ct.TAB.
  const std::string csv = (Root / "start" / "wc.CSV").string();
  ASSERT_TRUE(fs::exists(csv));
  EXPECT_NE(report.find("Saved\tWC\t" + csv + "\t"), std::string::npos);
  // The filter is kept in the index file: the next run starts with it.
  ASSERT_EQ(Batch({}), app::BatchOk);
  EXPECT_TRUE(HasLine(Report(), "Records\t85\t15217"));
  // --filter-ignore drops the kept filter, so all 15217 records count.
  ASSERT_EQ(Batch({"--filter-ignore"}), app::BatchOk);
  EXPECT_TRUE(HasLine(Report(), "Panel\t15217/15217 records"));
}

TEST_F(BatchFilterTest, KwicFileGridExportsAndFieldsAddedToTheDataFile) {
  const std::string memo = ReadAll((Root / "data" / "FORTUNE.FPT").string());
  const std::size_t fields =
      xbase::Table::Open(Data(), xbase::OpenMode::Shared, true)->Fields().size();
  // No search ran: the KWIC file holds every included keyword, one row per word counted.
  ASSERT_EQ(Batch({"--filter", "TOPIC = 5", "--save-kwic", "all.dbf", "--crosstab", "TOPIC",
                   "--save-ct", "ct.tab", "--append-words"}),
            app::BatchOk);
  std::string report = Report();
  const std::string start = (Root / "start").string() + "/";
  // Appending writes one field per counted word, 1080, into every one of the 15217 records of the
  // data file.
  EXPECT_TRUE(HasLine(report, "Saved\tAPPEND\t" + Data() + "\t15217\t1080"));
  EXPECT_TRUE(HasLine(report, "Saved\tKWIC\t" + start + "all.dbf\t2376\t7"));  // 2376 words
  EXPECT_TRUE(HasLine(report, "Saved\tCT\t" + start + "ct.TAB\t1080\t2"));
  // The memo file is left byte for byte as it was.
  EXPECT_EQ(ReadAll((Root / "data" / "FORTUNE.FPT").string()), memo);
  {
    // "A" was counted 67 times in the 85 records of the filter; the others stay blank.
    auto table = xbase::Table::Open(Data(), xbase::OpenMode::Shared, true);
    ASSERT_EQ(table->Fields().size(), fields + 1080);
    const int word1 = table->FieldIndex("WORD1"), topic = table->FieldIndex("TOPIC");
    double sum = 0;
    int blank = 0, filled = 0;
    for (uint32_t r = 1; r <= table->RecordCount(); ++r) {
      table->GoTo(r);
      if (table->FieldIsBlank(word1)) {
        ++blank;
        continue;
      }
      ++filled;
      // Only records of the filter, all of TOPIC 5, received counts.
      EXPECT_EQ(table->FieldNumber(topic), 5) << r;
      sum += table->FieldNumber(word1);
    }
    EXPECT_EQ(sum, 67);
    EXPECT_EQ(filled, 85);
    EXPECT_EQ(blank, 15217 - 85);
  }
  // A search, its KWIC file and its grid.
  ASSERT_EQ(Batch({"--filter", "TOPIC = 5", "--kwic", "ABOUT", "--save-kwic", "about.dbf",
                   "--save-kw", "kw.csv"}),
            app::BatchOk);
  report = Report();
  EXPECT_TRUE(HasLine(report, "Saved\tKWIC\t" + start + "about.dbf\t11\t7"));
  EXPECT_TRUE(HasLine(report, "Saved\tKW\t" + start + "kw.CSV\t11\t5"));
  // Grids that were not built are errors.
  EXPECT_EQ(Batch({"--save-kw", "kw.txt"}), app::BatchFailed);
  EXPECT_EQ(Batch({"--save-ct", "ct.txt"}), app::BatchFailed);
  EXPECT_FALSE(fs::exists(Root / "start" / "kw.TXT"));
}

TEST_F(BatchFilterTest, ContentCodeWithoutDictionaryIsAWord) {
  // Without a dictionary the code is taken as a word, upper-cased, and shown as NOT(DOG).
  ASSERT_EQ(Batch({"--code1", "dog", "--not-contains"}), app::BatchOk);
  const std::string report = Report();
  EXPECT_TRUE(HasLine(report, "Codes\tNOT(DOG)"));
  EXPECT_NE(report.find("Panel\t"), std::string::npos);
}

TEST_F(BatchFilterTest, ErrorsCountNothing) {
  // A broken filter expression fails before any report is written.
  EXPECT_EQ(Batch({"--filter", "TOPIC >"}), app::BatchFailed);
  EXPECT_FALSE(fs::exists(Root / "start" / "report.out"));
  EXPECT_EQ(Batch({"--code2", "DOG"}), app::BatchFailed);
  // An unknown operator and a value given to --filter-ignore are usage errors rather than
  // failures.
  EXPECT_EQ(Batch({"--code-op", "XOR", "--code1", "DOG"}), app::BatchUsage);
  EXPECT_EQ(Batch({"--filter-ignore=1"}), app::BatchUsage);
  // A word-count file that would replace the data file is refused; the data is untouched.
  const std::string before = ReadAll(Data());
  EXPECT_EQ(Batch({"--save-words", Data()}), app::BatchFailed);
  EXPECT_EQ(ReadAll(Data()), before);
}

}  // namespace
}  // namespace kelvanor::output

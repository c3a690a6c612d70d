// The batch mode end to end: start-up, one counting run and the report for the fortune corpus,
// checked against counts made here by a tokenizer of its own that follows the scanner's rules.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/batch.h"
#include "core/text.h"
#include "output/report_writer.h"
#include "xbase/index_order.h"
#include "xbase/table.h"

namespace kelvanor::output {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> SplitCrLf(const std::string &content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = content.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(content.substr(start, at - start));
  EXPECT_EQ(start, content.size()) << "every line ends with CR LF";
  return lines;
}

// Words of a text: a letter starts a word, letters and the valid characters continue it; text
// between "{" and "}" is skipped when braces are excluded; words are upper-cased.
std::vector<std::string> Tokenize(const std::string &text, const std::string &valid,
                                  bool skipBraces) {
  auto letter = [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0x80 && core::IsLetter(c));
  };
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (skipBraces && text[i] == '{') {
      const std::size_t close = text.find('}', i);
      i = close == std::string::npos ? text.size() : close + 1;
      continue;
    }
    if (!letter(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && (letter(text[end]) || valid.find(text[end]) != std::string::npos))
      ++end;
    words.push_back(core::UpperCase(text.substr(i, end - i)));
    i = end;
  }
  return words;
}

struct Tally {
  long Tokens = 0;
  long Records = 0;
  std::map<std::string, std::pair<long, long>> Words;  // frequency, records
};

Tally CountIndependently(const std::string &dataFile, const std::string &valid, bool braces) {
  Tally tally;
  auto table = xbase::Table::Open(dataFile, xbase::OpenMode::Shared, true);
  const int text = table->FieldIndex("TEXT");
  for (uint32_t r = 1; r <= table->RecordCount(); ++r) {
    table->GoTo(r);
    if (table->IsDeleted()) continue;
    ++tally.Records;
    std::map<std::string, long> inRecord;
    for (const std::string &w : Tokenize(table->FieldText(text), valid, braces)) ++inRecord[w];
    for (const auto &[w, n] : inRecord) {
      tally.Tokens += n;
      tally.Words[w].first += n;
      tally.Words[w].second += 1;
    }
  }
  return tally;
}

class BatchReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *out = std::getenv("KELVANOR_TEST_OUT");
    Root = fs::path(out ? out : "/tmp") / "output" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(Root);
    for (const char *sub : {"home", "win", "data", "start"}) fs::create_directories(Root / sub);
    const char *data = std::getenv("KELVANOR_TEST_DATA");
    const fs::path fortunes = fs::path(data ? data : "tests/data") / "fortunes";
    for (const char *name : {"FORTUNE.DBF", "FORTUNE.FPT", "FORTUNE.STR", "FORTUNE.VLB"})
      fs::copy_file(fortunes / name, Root / "data" / name);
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

  fs::path Root;
  fs::path OldFolder;
};

// The value that follows a label in the statistics lines (left-justified in 10).
std::string StatisticAfter(const std::vector<std::string> &lines, const std::string &label) {
  for (const std::string &line : lines) {
    const std::size_t at = line.find(label);
    if (at != std::string::npos) return TrimText(line.substr(at + label.size(), 10));
  }
  return "<missing " + label + ">";
}

TEST_F(BatchReportTest, FortuneReportMatchesIndependentCounts) {
  // A relative report name is taken from the folder the program was started in.
  ASSERT_EQ(Batch({"--report", "report.out", "--seed", "7", DataFile(), "TEXT", "/", "TOPIC"}),
            app::BatchOk);
  const std::vector<std::string> lines = SplitCrLf(ReadAll((Root / "start/report.out").string()));
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[0], "WORD FREQUENCY ANALYSIS: TEXT");
  EXPECT_EQ(lines[4], "   Categorization list: None");

  // The options in force, as the header states them.
  bool braces = false;
  std::string valid;
  for (const std::string &line : lines) {
    braces = braces || line == "    Words within braces have been excluded";
    const std::string validLabel = "    Valid characters: ";
    if (line.rfind(validLabel, 0) == 0) valid = line.substr(validLabel.size());
  }
  const Tally expected = CountIndependently(DataFile(), valid, braces);
  EXPECT_EQ(expected.Records, 15217);

  EXPECT_EQ(StatisticAfter(lines, "Total words processed: "), std::to_string(expected.Tokens));
  EXPECT_EQ(StatisticAfter(lines, "Number of records: "), "15217");
  EXPECT_EQ(StatisticAfter(lines, "Total words excluded: "), "0");
  EXPECT_EQ(StatisticAfter(lines, "Total words included: "), std::to_string(expected.Tokens));
  EXPECT_EQ(StatisticAfter(lines, "Number of different words: "),
            std::to_string(expected.Words.size()));

  // The frequency matrix: one row per word, in the list order, with its counts.
  const auto title =
      std::find(lines.begin(), lines.end(), " Frequency table of Included words sorted by Word");
  ASSERT_NE(title, lines.end());
  ASSERT_GT(lines.end() - title, 4);
  // Headers are centred in 10 characters, so "% PROCESSED" loses its last letter.
  EXPECT_EQ(title[2], std::string(15, ' ') + " NB WORDS " + " % SHOWED " + "% PROCESSE" +
                          " % TOTAL  " + "NB RECORDS" + " % RECORD ");
  std::vector<std::string> items;
  std::size_t checked = 0;
  // The batch-only sections follow the report's own, after an empty line.
  auto end = std::find(title, lines.end(), " Record filter");
  if (end != lines.end() && end[-1].empty()) --end;
  for (auto it = title + 4; it != end; ++it) {
    ASSERT_EQ(it->size(), 15u + 6 * 10) << *it;
    const std::string item = TrimText(it->substr(0, 15));
    items.push_back(item);
    if (item.size() >= 15) continue;  // longer words are cut to 15 characters
    const auto found = expected.Words.find(item);
    ASSERT_NE(found, expected.Words.end()) << item;
    EXPECT_EQ(TrimText(it->substr(15, 7)), std::to_string(found->second.first)) << item;
    EXPECT_EQ(TrimText(it->substr(15 + 40, 7)), std::to_string(found->second.second)) << item;
    ++checked;
  }
  EXPECT_EQ(items.size(), expected.Words.size());
  EXPECT_GT(checked, expected.Words.size() * 95 / 100);
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const auto &a, const auto &b) {
    return core::CompareText(a, b) < 0;
  }));
  EXPECT_TRUE(fs::exists(Root / "data" / "FORTUNE.OPT"));  // "Close" wrote the option file
}

TEST_F(BatchReportTest, StandardOutputAndDefaultReportHoldTheSameLines) {
  ::testing::internal::CaptureStdout();
  const int status = Batch({"--report", "-", "--seed=3", DataFile(), "TEXT"});
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, app::BatchOk);
  ASSERT_EQ(Batch({DataFile(), "TEXT"}), app::BatchOk);
  std::string file = ReadAll((Root / "home" / "KELVANOR.OUT").string());
  std::string crlf;
  for (char c : printed) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The statistics hold the run time and speed; everything else is the same.
  auto withoutTimes = [](const std::string &text) {
    std::vector<std::string> kept;
    for (const std::string &line : SplitCrLf(text))
      if (line.find("Processing time") == std::string::npos &&
          line.find("Words per second") == std::string::npos)
        kept.push_back(line);
    return kept;
  };
  EXPECT_EQ(withoutTimes(crlf), withoutTimes(file));
}

TEST_F(BatchReportTest, BadUsageAndMissingDataFailWithTheirCodes) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Batch({"--colour", DataFile(), "TEXT"}), app::BatchUsage);
  EXPECT_EQ(Batch({"--seed", "x1", DataFile(), "TEXT"}), app::BatchUsage);
  EXPECT_EQ(Batch({"--report"}), app::BatchUsage);
  EXPECT_EQ(Batch({DataFile()}), app::BatchUsage);
  EXPECT_EQ(Batch({(Root / "data" / "NONE.DBF").string(), "TEXT"}), app::BatchFailed);
  EXPECT_EQ(Batch({DataFile(), "NOFIELD"}), app::BatchFailed);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("unknown option --colour"), std::string::npos) << errors;
  EXPECT_NE(errors.find("NOFIELD"), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists(Root / "home" / "KELVANOR.OUT"));
}

TEST(BatchArguments, OptionsBeforeTheProgramArguments) {
  app::BatchArguments parsed;
  std::string error;
  ASSERT_TRUE(app::ParseBatchArguments(
      {"--seed", "42", "--report=x.out", "--", "D.DBF", "T", "/", "C"}, parsed, error));
  EXPECT_EQ(parsed.Seed, 42u);
  EXPECT_EQ(parsed.Report, "x.out");
  EXPECT_EQ(parsed.Program, (std::vector<std::string>{"D.DBF", "T", "/", "C"}));
  EXPECT_FALSE(app::ParseBatchArguments({"--seed", "4294967296", "D.DBF", "T"}, parsed, error));
  EXPECT_FALSE(app::ParseBatchArguments({"--seed", "-1", "D.DBF", "T"}, parsed, error));
}

}  // namespace
}  // namespace kelvanor::output

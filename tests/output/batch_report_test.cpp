// The batch mode end to end: start-up, one counting run and the report for the fortune corpus,
// checked against counts made here by a tokenizer of its own that follows the scanner's rules.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "batch_test_support.h"
#include "cluster/chart_file.h"
#include "core/text.h"
#include "output/report_writer.h"
#include "xbase/index_order.h"
#include "xbase/table.h"

namespace kelvanor::output {
namespace {

namespace fs = std::filesystem;

using batch_test::ReadAll;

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

// The count made here with the options a report's header states: its valid characters and
// whether words within braces were excluded.
Tally CountAsTheHeaderStates(const std::string &dataFile, const std::vector<std::string> &lines) {
  bool braces = false;
  std::string valid;
  for (const std::string &line : lines) {
    braces = braces || line == "    Words within braces have been excluded";
    const std::string validLabel = "    Valid characters: ";
    if (line.rfind(validLabel, 0) == 0) valid = line.substr(validLabel.size());
  }
  return CountIndependently(dataFile, valid, braces);
}

class BatchReportTest : public batch_test::BatchFolderTest {
 protected:
  void SetUp() override {
    MakeFolders("output");
    batch_test::CopyFortunes(Root / "data");
  }
  int Batch(std::vector<std::string> arguments) {
    return batch_test::RunBatchWith(std::move(arguments));
  }

  std::string DataFile() const { return (Root / "data" / "FORTUNE.DBF").string(); }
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
  const Tally expected = CountAsTheHeaderStates(DataFile(), lines);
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
  // Headers are centred in 10 characters; "% PROCESSED" is longer, so its column widens by one
  // rather than losing a letter.
  EXPECT_EQ(title[2], std::string(15, ' ') + " NB WORDS " + " % SHOWED " + "% PROCESSED" +
                          " % TOTAL  " + "NB RECORDS" + " % RECORD ");
  std::vector<std::string> items;
  std::size_t checked = 0;
  // The batch-only sections follow the report's own, after an empty line.
  auto end = std::find(title, lines.end(), " Record filter");
  if (end != lines.end() && end[-1].empty()) --end;
  for (auto it = title + 4; it != end; ++it) {
    ASSERT_EQ(it->size(), 15u + 6 * 10 + 1) << *it;
    const std::string item = TrimText(it->substr(0, 15));
    items.push_back(item);
    if (item.size() >= 15) continue;  // longer words are cut to 15 characters
    const auto found = expected.Words.find(item);
    ASSERT_NE(found, expected.Words.end()) << item;
    EXPECT_EQ(TrimText(it->substr(15, 7)), std::to_string(found->second.first)) << item;
    EXPECT_EQ(TrimText(it->substr(15 + 41, 7)), std::to_string(found->second.second)) << item;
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

// The lines of a crosstabulation section: from its title to the next empty line after the last
// page's rows.
std::vector<std::string> SectionAfter(const std::vector<std::string> &lines,
                                      const std::string &title) {
  const auto at = std::find(lines.begin(), lines.end(), title);
  if (at == lines.end()) return {};
  return std::vector<std::string>(at, lines.end());
}

// The sum of the numbers written on every line of the section whose label is `item`.
long RowTotal(const std::vector<std::string> &section, const std::string &item) {
  long total = 0;
  for (const std::string &line : section) {
    if (line.size() < 15 || TrimText(line.substr(0, 15)) != item) continue;
    std::istringstream cells(line.substr(15));
    long value = 0;
    while (cells >> value) total += value;
  }
  return total;
}

TEST_F(BatchReportTest, CrosstabByTopicFollowsTheFrequencyMatrix) {
  ASSERT_EQ(Batch({"--report", "r.out", "--seed", "7", "--crosstab", "TOPIC", DataFile(), "TEXT",
                   "/", "TOPIC"}),
            app::BatchOk);
  const std::vector<std::string> lines = SplitCrLf(ReadAll((Root / "start/r.out").string()));
  const auto frequency =
      std::find(lines.begin(), lines.end(), " Frequency table of Included words sorted by Word");
  const auto crosstab =
      std::find(lines.begin(), lines.end(), " Word frequency by TOPIC sorted by Word (Count)");
  ASSERT_NE(crosstab, lines.end());
  EXPECT_LT(frequency, crosstab);
  const std::vector<std::string> section = SectionAfter(lines, *crosstab);
  // 43 topics: pages of 15, 15 and 13 columns, headed by the topics' labels.
  EXPECT_EQ(section[2], "    Page 1 of 3");
  EXPECT_NE(section[4].find("   art    "), std::string::npos) << section[4];
  EXPECT_NE(std::find(section.begin(), section.end(), "    Page 3 of 3"), section.end());

  // Every word's cells add up to its frequency, counted here.
  const Tally expected = CountAsTheHeaderStates(DataFile(), lines);
  for (const char *word : {"LOVE", "COMPUTER", "THE", "WOMAN"})
    EXPECT_EQ(RowTotal(section, word), expected.Words.at(word).first) << word;
}

TEST_F(BatchReportTest, CrosstabSortAndStoredDisplay) {
  // A stored "Display" of item 4 under "Record occurence" by a variable: "Percent of cases".
  std::ofstream(Root / "data" / "FORTUNE.OPT", std::ios::binary)
      << "[Kelvanor]\r\nTabulate=1\r\nDisplay=4\r\nSort by=2\r\nMinimum frequency=500\r\n";
  ASSERT_EQ(Batch({"--report", "r.out", "--crosstab", "TOPIC", "--sort", "Record occurence",
                   DataFile(), "TEXT", "/", "TOPIC"}),
            app::BatchOk);
  const std::vector<std::string> lines = SplitCrLf(ReadAll((Root / "start/r.out").string()));
  const std::vector<std::string> section = SectionAfter(
      lines, " Record occurence by TOPIC sorted by Record occurence (Percent of cases)");
  ASSERT_GT(section.size(), 8u);
  // The first row is the word found in the most records.
  const Tally expected = CountIndependently(DataFile(), "_'-", true);
  std::string most;
  long records = -1;
  for (const auto &[word, counts] : expected.Words)
    if (counts.second > records) most = word, records = counts.second;
  EXPECT_EQ(TrimText(section[6].substr(0, 15)), most);
  EXPECT_NE(section[6].find('%'), std::string::npos) << section[6];

  // With "<other words>" the stored item 4 reads "Percent of total words" (the words met 500
  // times or more make a table of a manageable size). The first run left the working folder in
  // the program folder, so the report's name is given in full.
  ASSERT_EQ(Batch({"--report", (Root / "start/o.out").string(), "--crosstab", "<other words>",
                   DataFile(), "TEXT", "/", "TOPIC"}),
            app::BatchOk);
  const std::vector<std::string> other = SplitCrLf(ReadAll((Root / "start/o.out").string()));
  EXPECT_NE(std::find(other.begin(), other.end(),
                      " Record occurence by <other words> sorted by Word (Percent of total words)"),
            other.end());
}

TEST_F(BatchReportTest, CrosstabUsageErrorsAndRefusals) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Batch({"--crosstab", "NOPE", DataFile(), "TEXT", "/", "TOPIC"}), app::BatchUsage);
  EXPECT_EQ(Batch({"--crosstab", "TOPIC", "--sort", "Nope", DataFile(), "TEXT", "/", "TOPIC"}),
            app::BatchUsage);
  EXPECT_EQ(Batch({"--sort", "Word", DataFile(), "TEXT"}), app::BatchUsage);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("\"<other words>\", \"<cases number>\", \"TOPIC\""), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("\"Word\", \"Word frequency\", \"Record occurence\", \"Dictionary order\""),
            std::string::npos)
      << errors;
  EXPECT_FALSE(fs::exists(Root / "home" / "KELVANOR.OUT"));

  // "Crosstabulation disabled": an error, and the report without the section.
  std::ofstream(Root / "data" / "FORTUNE.OPT", std::ios::binary)
      << "[Kelvanor]\r\nDisable crosstab=1\r\n";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Batch({"--crosstab", "TOPIC", DataFile(), "TEXT", "/", "TOPIC"}), app::BatchFailed);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Crosstabulation disabled"),
            std::string::npos);
  const std::string report = ReadAll((Root / "home" / "KELVANOR.OUT").string());
  EXPECT_NE(report.find("Frequency table of"), std::string::npos);
  EXPECT_EQ(report.find("Word frequency by TOPIC"), std::string::npos);
}

TEST_F(BatchReportTest, StatisticAndAgreementColumns) {
  ASSERT_EQ(Batch({"--report", "s.out", "--crosstab", "TOPIC", "--statistic", "Tau-b", "--sort",
                   "Statistics", DataFile(), "TEXT", "/", "TOPIC"}),
            app::BatchOk);
  const std::vector<std::string> lines = SplitCrLf(ReadAll((Root / "start/s.out").string()));
  const std::vector<std::string> section =
      SectionAfter(lines, " Word frequency by TOPIC sorted by Statistics (Count)");
  ASSERT_GT(section.size(), 10u);
  // 43 topics and the two statistic columns: 45 columns, so the third page ends with the
  // statistic columns and a fourth holds the row labels alone.
  EXPECT_NE(std::find(section.begin(), section.end(), "    Page 4 of 4"), section.end());
  const auto last = std::find(section.begin(), section.end(), "    Page 3 of 4");
  ASSERT_NE(last, section.end());
  EXPECT_NE(last[2].find("Tau-b"), std::string::npos) << last[2];
  EXPECT_NE(last[2].find("P (1-tail)"), std::string::npos) << last[2];

  ASSERT_EQ(Batch({"--report", (Root / "start/a.out").string(), "--crosstab", "<variables>",
                   "--agreement", "Cohen's Kappa", DataFile(), "TEXT", "SOURCE"}),
            app::BatchOk);
  const std::vector<std::string> agreement = SplitCrLf(ReadAll((Root / "start/a.out").string()));
  const std::vector<std::string> kappa =
      SectionAfter(agreement, " Word frequency by <variables> sorted by Word (Count)");
  ASSERT_GT(kappa.size(), 4u);
  EXPECT_NE(kappa[2].find("Kappa"), std::string::npos) << kappa[2];

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Batch({"--crosstab", "<other words>", "--statistic", "Tau-b", DataFile(), "TEXT"}),
            app::BatchUsage);
  EXPECT_EQ(
      Batch({"--crosstab", "TOPIC", "--statistic", "Tau-z", DataFile(), "TEXT", "/", "TOPIC"}),
      app::BatchUsage);
  EXPECT_EQ(Batch({"--crosstab", "TOPIC", "--agreement", "Cohen's Kappa", DataFile(), "TEXT", "/",
                   "TOPIC"}),
            app::BatchUsage);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("\"Chi-square\", \"Likelihood ratio\""), std::string::npos) << errors;
}

TEST_F(BatchReportTest, TailsAndFrequenciesComeFromTheOptionFile) {
  // Tau-b of THE by TOPIC (scipy on the script's own counts, tests/data/stats/
  // fortune_reference.tsv): counts -0.00582 (one-tailed p 0.17359), relative frequencies 0.00629
  // (p 0.14498), record occurrence -0.00351 (p 0.30202). "Probability" 2 doubles the probability
  // and names the column "P (2-tails)"; "RelativeFreq" 0 is "Absolute"; "Tabulate" 1 is
  // "Record occurence", where y is 0 or 1 whatever "RelativeFreq" says.
  struct Case {
    const char *Keys;
    const char *Title;
    const char *Header;
    const char *Statistic;
    const char *P;
  };
  const Case cases[] = {
      {"Probability=2\r\nRelativeFreq=0", " Word frequency by TOPIC sorted by Word (Count)",
       "P (2-tails)", "-0.006", "0.347"},
      {"Probability=1\r\nRelativeFreq=1", " Word frequency by TOPIC sorted by Word (Count)",
       "P (1-tail)", "0.006", "0.145"},
      {"Probability=2\r\nRelativeFreq=1\r\nTabulate=1",
       " Record occurence by TOPIC sorted by Word (Count)", "P (2-tails)", "-0.004", "0.604"},
  };
  for (const Case &c : cases) {
    // Only the frequent words, to keep the report short; the statistic of a row does not depend
    // on the other rows.
    std::ofstream(Root / "data" / "FORTUNE.OPT", std::ios::binary)
        << "[Kelvanor]\r\nMinimum frequency=400\r\n"
        << c.Keys << "\r\n";
    ASSERT_EQ(Batch({"--report", (Root / "start/t.out").string(), "--crosstab", "TOPIC",
                     "--statistic", "Tau-b", DataFile(), "TEXT", "/", "TOPIC"}),
              app::BatchOk)
        << c.Keys;
    const std::vector<std::string> section =
        SectionAfter(SplitCrLf(ReadAll((Root / "start/t.out").string())), c.Title);
    ASSERT_FALSE(section.empty()) << c.Keys;
    const auto last = std::find(section.begin(), section.end(), "    Page 3 of 4");
    ASSERT_NE(last, section.end()) << c.Keys;
    EXPECT_NE(last[2].find(c.Header), std::string::npos) << c.Keys << "\n" << last[2];
    std::vector<std::string> cells;
    for (auto line = last; line != section.end(); ++line) {
      if (line->size() < 15 || TrimText(line->substr(0, 15)) != "THE") continue;
      std::istringstream in(line->substr(15));
      for (std::string cell; in >> cell;) cells.push_back(cell);
      break;
    }
    ASSERT_GE(cells.size(), 2u) << c.Keys;
    EXPECT_EQ(cells[cells.size() - 2], c.Statistic) << c.Keys;
    EXPECT_EQ(cells.back(), c.P) << c.Keys;
  }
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

namespace kelvanor::output {
namespace {

// --chart on the crosstab by topic: the chart file holds a series per chosen row whose values
// add up to the word's frequency, counted here.
TEST_F(BatchReportTest, ChartOfCrosstabRowsAndItsUsageErrors) {
  // The program turns to its own folder as it starts: every run starts from the same folder.
  const auto Batch = [this](std::vector<std::string> arguments) {
    fs::current_path(Root / "start");
    return BatchReportTest::Batch(std::move(arguments));
  };
  ASSERT_EQ(Batch({"--report", "r.out", "--crosstab", "TOPIC", "--chart", "rows.klx",
                   "--chart-items", "LOVE,COMPUTER", DataFile(), "TEXT", "/", "TOPIC"}),
            app::BatchOk);
  const std::vector<std::string> lines = SplitCrLf(ReadAll((Root / "start/r.out").string()));
  const Tally expected = CountAsTheHeaderStates(DataFile(), lines);
  const cluster::ChartModel chart = cluster::ReadChartFile((Root / "start/rows.klx").string());
  EXPECT_EQ(chart.Title, (std::vector<std::string>{"Count of frequency by TOPIC"}));
  ASSERT_EQ(chart.Series.size(), 2u);
  const char *items[] = {"LOVE", "COMPUTER"};
  for (std::size_t s = 0; s < 2; ++s) {
    EXPECT_EQ(chart.Series[s].Title, items[s]);
    EXPECT_EQ(chart.Series[s].Points.size(), 43u);  // one per topic
    double sum = 0;
    for (const cluster::ChartPoint &p : chart.Series[s].Points) sum += p.Y;
    EXPECT_EQ(sum, expected.Words.at(items[s]).first) << items[s];
  }
  EXPECT_EQ(chart.Series[0].Points[0].Label, "art");

  // Exchanged then drawn as lines: a series per topic with a point per chosen row.
  ASSERT_EQ(
      Batch({"--report", "r2.out", "--crosstab", "TOPIC", "--chart", "x.KLX", "--chart-items",
             "LOVE,COMPUTER", "--exchange", "--line-chart", DataFile(), "TEXT", "/", "TOPIC"}),
      app::BatchOk);
  const cluster::ChartModel exchanged = cluster::ReadChartFile((Root / "start/x.KLX").string());
  EXPECT_EQ(exchanged.Kind, cluster::ChartKind::Line);
  ASSERT_EQ(exchanged.Series.size(), 43u);
  EXPECT_EQ(exchanged.Series[0].Title, "art");
  EXPECT_EQ(exchanged.Series[0].Points[1].Label, "COMPUTER");
  EXPECT_EQ(exchanged.Series[0].Points[1].Y, chart.Series[1].Points[0].Y);

  // Without --chart-items: the first ten rows as shown.
  ASSERT_EQ(Batch({"--report", "r3.out", "--crosstab", "TOPIC", "--chart", "ten.KLX", DataFile(),
                   "TEXT", "/", "TOPIC"}),
            app::BatchOk);
  EXPECT_EQ(cluster::ReadChartFile((Root / "start/ten.KLX").string()).Series.size(), 10u);

  const std::vector<std::vector<std::string>> usage = {
      {"--chart", "c.KLX", DataFile(), "TEXT", "/", "TOPIC"},
      {"--crosstab", "TOPIC", "--chart", "c.WMF", DataFile(), "TEXT", "/", "TOPIC"},
      {"--crosstab", "TOPIC", "--chart", "c", DataFile(), "TEXT", "/", "TOPIC"},
      {"--crosstab", "TOPIC", "--line-chart", DataFile(), "TEXT", "/", "TOPIC"},
      {"--crosstab", "<other words>", "--chart", "c.KLX", DataFile(), "TEXT", "/", "TOPIC"},
      {"--crosstab", "TOPIC", "--chart", "c.KLX", "--chart-items", "LOVE,NOSUCHWORD", DataFile(),
       "TEXT", "/", "TOPIC"},
  };
  for (const auto &arguments : usage) {
    EXPECT_EQ(Batch(arguments), app::BatchUsage) << arguments[1] << " " << arguments[3];
    EXPECT_FALSE(fs::exists(Root / "start/c.KLX"));
    EXPECT_FALSE(fs::exists(Root / "start/c.WMF"));
  }
}

}  // namespace
}  // namespace kelvanor::output

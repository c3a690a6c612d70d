#include "kwic/kwic_report_section.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace kelvanor::kwic {
namespace {

// The expected sections of tests/data/report/kwic_section.expected ("== name" then its lines),
// written by kwic_section.py from the formatting rules.
std::map<std::string, std::vector<std::string>> ExpectedSections() {
  std::ifstream in(std::string(std::getenv("KELVANOR_TEST_DATA")) + "/report/kwic_section.expected",
                   std::ios::binary);
  std::map<std::string, std::vector<std::string>> sections;
  std::vector<std::string> *current = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("== ", 0) == 0)
      current = &sections[line.substr(3)];
    else if (current)
      current->push_back(line);
  }
  return sections;
}

struct RowSpec {
  std::string Text;
  std::size_t Start;
  std::size_t Length;
  uint32_t Record;
  std::vector<std::string> Cross;
  uint16_t Variable;
};

KwicList ListOf(int delimiter, std::vector<std::string> crossNames,
                std::vector<std::string> textVariables, const std::vector<RowSpec> &rows) {
  KwicList list;
  list.CrossNames = std::move(crossNames);
  list.CrossHasLabels.assign(list.CrossNames.size(), true);
  list.TextVariableNames = std::move(textVariables);
  list.Settings.Delimiter = delimiter;
  for (const RowSpec &given : rows) {
    KwicText text;
    text.Text = given.Text;
    text.RecordNumber = given.Record;
    text.Cross = static_cast<uint32_t>(list.CrossCells.size());
    text.Variable = given.Variable;
    list.CrossCells.insert(list.CrossCells.end(), given.Cross.begin(), given.Cross.end());
    list.Texts.push_back(text);
    KwicRow row;
    row.Text = static_cast<uint32_t>(list.Texts.size() - 1);
    row.Start = static_cast<uint32_t>(given.Start);
    row.End = static_cast<uint32_t>(given.Start + given.Length);
    row.Phrase = KwicRow::NoPhrase;
    list.Rows.push_back(row);
  }
  return list;
}

std::vector<std::string> SectionOf(const KwicList &list, const std::string &title,
                                   bool caseSensitive) {
  std::vector<std::string> lines;
  output::LineCollector collector(lines);
  WriteKwicSection(collector, list, title, caseSensitive);
  return lines;
}

// Long contexts on both sides, record 1,234,567 (the record column widens, the number is never
// cut), value labels of different widths, a lone LF before and a marked line break after, the
// keyword centred in its column's widest text + 2, with "Case sensitive" off and on; a CR LF in
// a sentence's after text; a search without rows.
TEST(KwicReportSection, GoldenSections) {
  const auto expected = ExpectedSections();
  ASSERT_EQ(expected.size(), 4u);
  const std::string longText =
      "aaaa bbbb cccc dddd eeee ffff gggg hhhh key iiii jjjj kkkk llll mmmm nnnn oooo pppp";
  const KwicList two = ListOf(DelimiterNone, {"SEX"}, {"TEXT1", "TEXT2"},
                              {{longText, longText.find("key"), 3, 1234567, {"Female"}, 0},
                               {"x\nKey y\r\nz", 2, 3, 12, {"Male"}, 1}});
  EXPECT_EQ(SectionOf(two, "Key-Word-in-context for KEY sorted by Record number", false),
            expected.at("long"));
  EXPECT_EQ(SectionOf(two, "Key-Word-in-context for key sorted by Record number", true),
            expected.at("long_case"));

  const std::string sentence = "One two. Alpha key beta\r\ngamma. Three";
  const KwicList sentences =
      ListOf(DelimiterSentences, {}, {"TEXT"}, {{sentence, sentence.find("key"), 3, 3, {}, 0}});
  EXPECT_EQ(SectionOf(sentences, "Key-Word-in-context for KEY sorted by Record number", false),
            expected.at("sentence"));

  const KwicList empty = ListOf(DelimiterNone, {"SEX"}, {"TEXT"}, {});
  EXPECT_EQ(SectionOf(empty, "Key-Word-in-context for NOTHING sorted by Record number", false),
            expected.at("empty"));
}

// Every column is measured: with 17 crosstab variables and two text variables the columns past
// the 20th keep their values and widths.
TEST(KwicReportSection, ColumnsPastTheTwentiethKeepTheirValues) {
  std::vector<std::string> names, cells;
  for (int c = 1; c <= 17; ++c) {
    names.push_back("V" + std::to_string(c));
    cells.push_back("value" + std::to_string(c));
  }
  const KwicList list =
      ListOf(DelimiterNone, names, {"TEXT1", "SECONDTEXT"}, {{"a key b", 2, 3, 1, cells, 1}});
  ASSERT_EQ(list.ColumnCount(), 22);
  const std::vector<std::string> lines = SectionOf(list, "T", false);
  ASSERT_EQ(lines.size(), 6u);
  const std::string &row = lines[5];
  for (const char *cell : {"value16", "value17"})
    EXPECT_NE(row.find(" " + std::string(cell) + " "), std::string::npos) << row;
  EXPECT_EQ(row.substr(row.size() - 11), " SECONDTEXT");
  EXPECT_EQ(lines[3].substr(lines[3].size() - 11), "  VARIABLE ");
}

}  // namespace
}  // namespace kelvanor::kwic

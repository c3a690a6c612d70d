/*
 * These tests check BuildKwicReport by handing it a RecordingDocument that logs every call as a
 * string, so each test can compare the exact call sequence. ListOf builds a list with a single
 * text: record 12, with the unlabelled crosstab cell AGE = 34, and variable TEXT1 out of two text
 * variable names. It adds one three-character keyword row for each start it is given. The tests
 * cover a short context laid out as record line, before, keyword and after, a long context cut to
 * its sentence, and a stop callback ending the report early.
 */
#include "kwic/kwic_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvanor::kwic {
namespace {

// Records the calls as "p<spacing>" and "<style>:<text>".
class RecordingDocument : public output::ReportDocument {
 public:
  // Clearing the log means only the calls made after the document's last clear are compared.
  void ClearText() override { Calls.clear(); }
  void AddText(int spacing) override { Calls.push_back("p" + std::to_string(spacing)); }
  void AppendText(std::string_view text, int style) override {
    Calls.push_back(std::to_string(style) + ":" + std::string(text));
  }
  std::vector<std::string> Calls;
};

// A list of one text holding "KEY" once per given position.
KwicList ListOf(const std::string &text, const std::vector<std::size_t> &starts, int delimiter) {
  KwicList list;
  list.CrossNames = {"AGE"};
  list.CrossHasLabels = {false};
  list.TextVariableNames = {"TEXT1", "TEXT2"};
  list.Settings.Delimiter = delimiter;
  // The text's record number is 12, and its crosstab cell and variable are both index 0, so "34"
  // and TEXT1 are shown.
  list.Texts.push_back({text, 12, 0, 0, true});
  list.CrossCells = {"34"};
  for (std::size_t start : starts) {
    KwicRow row;
    row.Text = 0;
    row.Start = static_cast<uint32_t>(start);
    // The end is start + 3, the length of "KEY".
    row.End = static_cast<uint32_t>(start + 3);
    row.Phrase = KwicRow::NoPhrase;
    list.Rows.push_back(row);
  }
  return list;
}

TEST(KwicReportTest, ShortContextsShowTheCellsWithTheKeywordSetOff) {
  const KwicList list = ListOf("one KEY, two", {4}, DelimiterNone);
  RecordingDocument document;
  // The return value is the number of rows written. Paragraph spacing 100 opens the record line,
  // which uses style 1. Spacing 300 comes before and after the context, which uses style 2 for the
  // surrounding text and style 3 for the keyword.
  EXPECT_EQ(BuildKwicReport(list, document), 1);
  EXPECT_EQ(document.Calls,
            (std::vector<std::string>{"p100", "1:[Record #12  AGE = 34  VARIABLE = TEXT1]", "p300",
                                      "2:one ", "3:KEY", "2:, two", "p300"}));
}

TEST(KwicReportTest, LongContextsShowTheSentenceAroundTheOccurrence) {
  // A before text of 231 characters takes the long form: the sentence around the keyword,
  // its closing mark shown; the initial "J." is no sentence end.
  const std::string filler(231, 'x');
  const std::string text = filler + ". Then J. KEY went home. Next one.";
  const std::size_t at = text.find("KEY");
  RecordingDocument document;
  BuildKwicReport(ListOf(text, {at}, DelimiterSentences), document);
  // Calls 3 to 5 are the before text, the keyword and the after text.
  EXPECT_EQ(document.Calls[3], "2:Then J. ");
  EXPECT_EQ(document.Calls[4], "3:KEY");
  EXPECT_EQ(document.Calls[5], "2: went home.");
}

TEST(KwicReportTest, StopEndsTheReportWithALine) {
  // The list has 2500 rows, all at start 0. The callback allows rows while fewer than 2000 are
  // done, so the report returns 2000 and ends with a style-1 line.
  const std::vector<std::size_t> starts(2500, 0);
  RecordingDocument document;
  EXPECT_EQ(BuildKwicReport(ListOf("KEY", starts, DelimiterNone), document,
                            [](int done) { return done < 2000; }),
            2000);
  EXPECT_EQ(document.Calls.back(), "1:Report stopped after 2000 rows.");
}

}  // namespace
}  // namespace kelvanor::kwic

/*
 * These tests check RunKwicSearch on tables that CountingFixture builds and counts, and each
 * search needs a completed Count() first. The rows must agree with what the counting run counted,
 * through phrases, overlaps, exclusions, added words and a category's own name. The tests also
 * cover user-defined keywords with and without sentence delimiting, stopping, a nested Go, and the
 * choice lists for each mode. KwicSearchTest::Search puts the item in the field its mode reads and
 * runs the search. Rows then renders cells 0 to 3 as "record|before|keyword|after". The sort tests
 * compare SortKwicRows against KwicSortKey, and numeric crosstab values against NumericSortKey.
 */
#include "kwic/kwic_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "core/text.h"
#include "engine/counting_fixture.h"
#include "kwic/kwic_sort.h"

namespace kelvanor::kwic {
namespace {

using engine::testing::CountingFixture;

class KwicSearchTest : public CountingFixture {
 protected:
  // Counts, then searches `item` in `mode`; the rows as "record|before|keyword|after".
  std::vector<std::string> Search(int mode, const std::string &item, int delimiter = 0) {
    // The user-defined mode reads its word from Options.KwicUserWord. The other modes read
    // Session.Kwic.KWICWord. The delimiter defaults to 0.
    Options.KWICList = mode;
    Options.ContextDelimitor = delimiter;
    if (mode == ModeUserDefined)
      Options.KwicUserWord = item;
    else
      Session.Kwic.KWICWord = item;
    // The outcome is kept so tests can check Stopped and other results after the search.
    Outcome = RunKwicSearch(Session, Options, Ui, true);
    return Rows();
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    const KwicList &list = Session.Kwic.List;
    // Cells 0 to 3 are the record, the before text, the keyword and the after text.
    for (int r = 0; r < list.Count(); ++r)
      rows.push_back(list.Cell(r, 0) + "|" + list.Cell(r, 1) + "|" + list.Cell(r, 2) + "|" +
                     list.Cell(r, 3));
    return rows;
  }
  int Frequency(const std::string &item) const {
    // The value read is the item's frequency slot in the counting run's CountedWords.
    return Session.Engine.CountedWords.GetValue(Session.Engine.CountedWords.IndexOf(item),
                                                core::FrequencySlot);
  }
  KwicOutcome Outcome = KwicOutcome::Searched;
};

using RowTexts = std::vector<std::string>;

TEST_F(KwicSearchTest, PhraseEntryFindsWordsAcrossPunctuation) {
  MakeTable({{"We met in the united, states of mind."}});
  UseDictionary({"PLACE", "\tUNITED_STATES (1)"});
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  // The phrase matches across the comma. The keyword cell shows the two words joined by one space,
  // and the before and after texts carry no edge spaces.
  EXPECT_EQ(Search(ModeIncluded, "PLACE"), RowTexts({"1|We met in the|united states|of mind."}));
  // After the search, the stoppable and busy depths are back to zero and the busy flag is cleared.
  EXPECT_EQ(Ui.StoppableDepth, 0);
  EXPECT_EQ(Ui.BusyDepth, 0);
  EXPECT_EQ(Ui.Statuses.back(), "Number of items: 1");
  EXPECT_FALSE(Session.Kwic.KwicBusy);
  EXPECT_TRUE(Session.Kwic.KwicListBuilt);
}

TEST_F(KwicSearchTest, NothingFoundLeavesAnEmptyList) {
  MakeTable({{"nothing here"}});
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  // A user word that is absent gives an empty list, and the title still carries the word.
  EXPECT_EQ(Search(ModeUserDefined, "ABSENT"), RowTexts{});
  EXPECT_EQ(Ui.Statuses.back(), "Number of items: 0");
  EXPECT_EQ(Session.Kwic.KwicTitleWord, "ABSENT");
}

TEST_F(KwicSearchTest, OverlapsDecideWhetherAWordOfTwoCategoriesIsFoundUnderBoth) {
  MakeTable({{"a bat flew"}});
  // BAT is entered under both ANIMAL and TOOL. Without overlaps, only ANIMAL finds it.
  UseDictionary({"ANIMAL", "\tBAT (1)", "TOOL", "\tBAT (1)"});
  Options.Overlap = false;
  Ui.Answers.push_back(app::Answer::Ignore);  // the overlap question
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  EXPECT_EQ(Search(ModeIncluded, "ANIMAL").size(), 1u);
  EXPECT_EQ(Search(ModeIncluded, "TOOL").size(), 0u);
  Options.Overlap = true;
  // Counting again with overlaps lets both categories find BAT.
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  EXPECT_EQ(Search(ModeIncluded, "ANIMAL").size(), 1u);
  EXPECT_EQ(Search(ModeIncluded, "TOOL").size(), 1u);
}

// Each case: the dictionary, the exclusion list, options, the text, the item and its mode: the
// list holds exactly the occurrences the counting run counted under the item.
struct AgreementCase {
  // Rows is both the expected frequency and the expected number of rows.
  const char *Name;
  std::vector<std::string> Dictionary;
  std::vector<std::string> Exclusion;
  bool AddAllWords;
  std::string Text;
  int Mode;
  std::string Item;
  int Rows;
};

class KwicAgreementTest : public KwicSearchTest,
                          public ::testing::WithParamInterface<AgreementCase> {};

TEST_P(KwicAgreementTest, RowsAreTheOccurrencesTheRunCounted) {
  const AgreementCase &c = GetParam();
  MakeTable({{c.Text}});
  if (!c.Dictionary.empty()) UseDictionary(c.Dictionary);
  if (!c.Exclusion.empty()) UseExclusion(c.Exclusion);
  Options.ForceInclude = c.AddAllWords;
  Options.Overlap = true;
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  // The frequency is checked first, so each case also fixes what the counting run counted.
  EXPECT_EQ(Frequency(c.Item), c.Rows);
  EXPECT_EQ(static_cast<int>(Search(c.Mode, c.Item).size()), c.Rows);
}

// Each instance is named after its case's Name.
INSTANTIATE_TEST_SUITE_P(
    Cases, KwicAgreementTest,
    ::testing::Values(
        // A word whose category is on the exclusion list is not counted under its other
        // categories either.
        AgreementCase{"ExcludedCategory",
                      {"GROUP", "\tPEOPLE (1)", "PERSON", "\tPEOPLE (1)", "\tMAN (1)"},
                      {"GROUP"},
                      false,
                      "people and a man and people",
                      ModeIncluded,
                      "PERSON",
                      1},
        // A phrase match of another category hides its words from the item.
        AgreementCase{"PhraseOfAnotherCategory",
                      {"CITY", "\tNEW_YORK (1)", "AGE", "\tNEW (1)"},
                      {},
                      false,
                      "new york is new",
                      ModeIncluded,
                      "AGE",
                      1},
        // The further words of an excluded phrase are not counted.
        AgreementCase{
            "ExcludedPhrase", {}, {"NEW_YORK"}, true, "new york and york", ModeIncluded, "YORK", 1},
        // A word added by "Add words with:" is searched as itself.
        AgreementCase{"AddedWord",
                      {"FRUIT", "\tAPPLE (1)"},
                      {},
                      true,
                      "pear apple pear",
                      ModeIncluded,
                      "PEAR",
                      2},
        // With "Add words with:" a category's own name counts under the category.
        AgreementCase{"OwnNameWithAddedWords",
                      {"FRUIT", "\tAPPLE (1)"},
                      {},
                      true,
                      "fruit apple",
                      ModeIncluded,
                      "FRUIT",
                      2},
        // Without it the own name is kept apart.
        AgreementCase{"OwnNameApart",
                      {"FRUIT", "\tAPPLE (1)"},
                      {},
                      false,
                      "fruit apple",
                      ModeIncluded,
                      "FRUIT",
                      1},
        // ... as "_FRUIT", a counted item that is not included.
        AgreementCase{"UnderscoreItem",
                      {"FRUIT", "\tAPPLE (1)", "\tFRUIT_SALAD (1)"},
                      {},
                      false,
                      "fruit apple fruit salad fruit",
                      ModeNotIncluded,
                      "_FRUIT",
                      2}),
    [](const ::testing::TestParamInfo<AgreementCase> &info) { return info.param.Name; });

TEST_F(KwicSearchTest, UserKeywordIgnoresTheExclusionListAndKeepsItsText) {
  MakeTable({{"The end. And THE start"}});
  UseExclusion({"THE"});
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  // The keyword cell keeps the text's case ("The", "THE"). With no delimiter, the context runs
  // across the sentence ends.
  EXPECT_EQ(Search(ModeUserDefined, "THE"),
            RowTexts({"1||The|end. And THE start", "1|The end. And|THE|start"}));
  // With sentence delimiting, the context stops at its sentence: "end." keeps its mark, and "And"
  // opens the next sentence.
  EXPECT_EQ(Search(ModeUserDefined, "THE", DelimiterSentences),
            RowTexts({"1||The|end.", "1|And|THE|start"}));
}

TEST_F(KwicSearchTest, SortsByRecordNumberBreakTiesByRowNumberAsText) {
  std::vector<engine::testing::FixtureRecord> records;
  for (int i = 0; i < 3; ++i) records.push_back({"x"});
  records.push_back({"k k k k k k k k k k k"});  // rows 4 .. 14 share record 4
  MakeTable(records);
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  Search(ModeUserDefined, "K");
  // All 11 rows come from record 4, so only the row numbers, compared as text, decide their order.
  ASSERT_EQ(Session.Kwic.List.Count(), 11);
  std::vector<uint32_t> order;
  for (const KwicRow &row : Session.Kwic.List.Rows) order.push_back(row.SearchOrder);
  // Keys "0000004K<TAB>1", "...<TAB>10", "...<TAB>11", "...<TAB>2": 10 and 11 before 2.
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(KwicSortTest, OrdersEqualTheOrderOfTheWholeKeys) {
  // Records out of order (hexadecimal digits past 9 among them), many rows a record, keywords
  // and contexts differing in case and accents only, a keyword that begins another ("THE",
  // "THEN"), non-ASCII letters, a TAB and line breaks in the context, repeated passages (keys
  // equal up to the row number), keywords longer than a key: each sort's order is that of the
  // documented keys.
  const std::string text =
      "bad Bad BAD \xE9vil Evil evil good Good zeta Zeta alpha ALPHA the end. The end. THE end. "
      "then end. Then \xC9nd. the \xE9nd the\tend then\r\nend the \xDF \xE6on the ss "
      "\xC6on the end. the end. the end. " +
      std::string(96, 'x') + "b " + std::string(96, 'x') + "a " + std::string(96, 'X') + "c";
  for (int sortIndex : {0, 1, 2}) {
    SCOPED_TRACE(sortIndex);
    KwicState state;
    KwicList &list = state.List;
    // Record 3 is used twice, and 100000 sorts last numerically but not as text.
    for (uint32_t record : {20u, 3u, 100000u, 26u, 9u, 3u}) {
      KwicText stored;
      stored.Text = text;
      stored.RecordNumber = record;
      list.Texts.push_back(stored);
    }
    for (uint32_t t = 0; t < list.Texts.size(); ++t)
      for (std::size_t start = 0; start < text.size();) {
        std::size_t end = start;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r')
          ++end;
        KwicRow row;
        row.Text = t;
        row.Start = static_cast<uint32_t>(start);
        row.End = static_cast<uint32_t>(end);
        row.Phrase = KwicRow::NoPhrase;
        // SearchOrder is the row's position plus 1 at creation, the same number appended to its
        // key below.
        row.SearchOrder = static_cast<uint32_t>(list.Rows.size() + 1);
        list.Rows.push_back(row);
        start = text.find_first_not_of(" \t\r\n", end);
        if (start == std::string::npos) break;
      }
    std::vector<std::string> keys;
    for (int r = 0; r < list.Count(); ++r)
      keys.push_back(KwicSortKey(list, r, sortIndex).substr(0, 100) + "\t" + std::to_string(r + 1));
    std::vector<uint32_t> expected(keys.size());
    std::iota(expected.begin(), expected.end(), 1u);
    std::sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
      return core::CompareTextNoCase(keys[a - 1], keys[b - 1]) < 0;
    });
    SortKwicRows(state, sortIndex);
    std::vector<uint32_t> order;
    for (const KwicRow &row : list.Rows) order.push_back(row.SearchOrder);
    EXPECT_EQ(order, expected);
    // For the record-number sort, the list must start at record 3 and end at record 100000, which
    // is numeric order.
    if (sortIndex == 0) {
      EXPECT_EQ(list.RecordNumber(0), 3u);
      EXPECT_EQ(list.RecordNumber(list.Count() - 1), 100000u);
    }
  }
}

TEST_F(KwicSearchTest, NumericVariableSortsNegativeValuesFirstAndStoresTheSortApplied) {
  // Each record holds "k" once, with the GROUP values 5, -3, 12 and 0.
  MakeTable({{"k", "", "5"}, {"k", "", "-3"}, {"k", "", "12"}, {"k", "", "0"}});
  UseGroup();
  Session.KWICSortItems = {"Record number", "Keyword & Before", "Keyword & After",
                           "Keyword & GROUP", "GROUP & Keyword"};
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  Search(ModeUserDefined, "K");
  // A new search leaves the list sorted by index 0.
  EXPECT_EQ(Session.Kwic.KwicSortIndex, 0);
  // Index 4 is "GROUP & Keyword" in KWICSortItems. Sorting by it stores the index and changes the
  // title.
  SortKwicRows(Session.Kwic, 4);
  std::vector<std::string> groups;
  for (int r = 0; r < Session.Kwic.List.Count(); ++r)
    groups.push_back(Session.Kwic.List.Cell(r, 4));
  EXPECT_EQ(groups, (std::vector<std::string>{"-3", "0", "5", "12"}));
  EXPECT_EQ(Session.Kwic.KwicSortIndex, 4);
  EXPECT_EQ(KwicTitle(Session), "Key-Word-in-context for K sorted by GROUP & Keyword");
  // A number's key sorts before the empty value's key, and "-1" sorts before "0".
  EXPECT_LT(NumericSortKey("99"), NumericSortKey(""));
  EXPECT_LT(NumericSortKey("-1"), NumericSortKey("0"));
}

TEST_F(KwicSearchTest, RandomSampleIsReplayedAndAGoDuringASearchOnlyLaysOut) {
  std::vector<engine::testing::FixtureRecord> records;
  for (int i = 0; i < 200; ++i) records.push_back({"word " + std::to_string(i) + " more words"});
  MakeTable(records);
  Options.SampleOnly = true;
  Options.SkipSize = 3;
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  const int sampled = Session.Engine.Totals.RecordsProcessed;
  const RowTexts first = Search(ModeUserDefined, "WORD");
  // Every record holds "word" once, so the search gives one row for each sampled record.
  EXPECT_EQ(static_cast<int>(first.size()), sampled);
  // A second Go while the search serves messages: it only lays out, and neither re-seeds the
  // generator nor ends the running search.
  int layouts = 0, nested = 0;
  Ui.OnPendingMessages = [&](app::ScriptedUserInterface &) {
    // On the fourth pending-messages call, a second search is started. It only calls LayOut and
    // returns LaidOut, while the running search stays busy.
    if (nested++ == 3) {
      KwicHooks hooks;
      hooks.LayOut = [&] { ++layouts; };
      EXPECT_EQ(RunKwicSearch(Session, Options, Ui, true, nullptr, hooks), KwicOutcome::LaidOut);
      EXPECT_TRUE(Session.Kwic.KwicBusy);
    }
  };
  // The outer search still returns the first search's rows, so the nested call neither re-seeded
  // the sample nor ended the search.
  EXPECT_EQ(Search(ModeUserDefined, "WORD"), first);
  EXPECT_EQ(layouts, 1);
  EXPECT_FALSE(Session.Kwic.KwicBusy);
}

TEST_F(KwicSearchTest, StopKeepsTheRowsFoundSoFar) {
  std::vector<engine::testing::FixtureRecord> records(50, engine::testing::FixtureRecord{"a b"});
  MakeTable(records);
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  int calls = 0;
  Ui.OnPendingMessages = [&](app::ScriptedUserInterface &ui) {
    // A stop is requested on the tenth pending-messages call.
    if (++calls == 10) ui.StopRequested = true;
  };
  Search(ModeUserDefined, "A");
  // The search reports Stopped and keeps its partial rows, and the busy flag and stoppable depth
  // are restored.
  EXPECT_EQ(Outcome, KwicOutcome::Stopped);
  EXPECT_GT(Session.Kwic.List.Count(), 0);
  EXPECT_LT(Session.Kwic.List.Count(), 50);
  EXPECT_FALSE(Session.Kwic.KwicBusy);
  EXPECT_EQ(Ui.StoppableDepth, 0);
}

TEST_F(KwicSearchTest, ChoiceListsFollowTheMode) {
  MakeTable({{"apple pear fruit banana"}});
  UseDictionary({"FRUIT", "\tAPPLE (1)", "\tBANANA (1)", "VEGETABLE", "\tLEEK (1)"});
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  // Only FRUIT is offered, because no word of VEGETABLE occurs in the text.
  EXPECT_EQ(KwicWordChoices(Session, ModeIncluded), (std::vector<std::string>{"FRUIT"}));
  // PEAR is in no category, and "fruit" on its own counts apart as _FRUIT. The user-defined mode
  // offers no choices.
  EXPECT_EQ(KwicWordChoices(Session, ModeNotIncluded),
            (std::vector<std::string>{"_FRUIT", "PEAR"}));
  EXPECT_TRUE(KwicWordChoices(Session, ModeUserDefined).empty());
}

}  // namespace
}  // namespace kelvanor::kwic

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/text.h"
#include "counting_fixture.h"
#include "engine/work_table.h"

namespace kelvanor::engine::testing {
namespace {

using Counts = std::map<std::string, std::pair<int, int>>;

class CountingRunTest : public CountingFixture {};

TEST_F(CountingRunTest, WithoutDictionaryEveryWordIsIncludedThenThresholdApplies) {
  MakeTable({{"the cat and the dog"}, {"The cat sat"}, {"a dog"}});
  Options.MinStat = 2;  // frequency below 2 leaves the included list
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Counted(), (Counts{{"THE", {3, 2}},
                               {"CAT", {2, 2}},
                               {"AND", {1, 1}},
                               {"DOG", {2, 2}},
                               {"SAT", {1, 1}},
                               {"A", {1, 1}}}));
  EXPECT_EQ(Included(), (Counts{{"THE", {3, 2}}, {"CAT", {2, 2}}, {"DOG", {2, 2}}}));
  const RunTotals &t = Session.Engine.Totals;
  EXPECT_EQ(t.TotalWords, 10);
  EXPECT_EQ(t.RecordsProcessed, 3);
  EXPECT_EQ(t.AllTotal, 10);
  EXPECT_EQ(t.IncludedTotal, 7);
  EXPECT_EQ(t.IncludedCount, 3);
  EXPECT_FALSE(Session.RecountPending);
  EXPECT_TRUE(Session.Engine.AddAllWords);
  EXPECT_EQ(Ui.StoppableDepth, 0);
  EXPECT_EQ(Ui.BusyDepth, 0);
  // Cleaning left the rows of included items only, each record's marker first.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"!!!!!!\t1=5", "CAT\t1\t1=1", "DOG\t1\t1=1",
                                              "THE\t1\t1=2", "!!!!!!\t2=3", "CAT\t2\t1=1",
                                              "THE\t2\t1=1", "!!!!!!\t3=2", "DOG\t3\t1=1"}));
}

const std::vector<std::string> Dictionary = {"FOOD",      "\tAPPLE (1)", "\tBREAD (2)", "ANIMAL",
                                             "\tCAT (1)", "\tDOG (1)",   "\tFOOD (1)"};

TEST_F(CountingRunTest, DictionaryIncludesCategoriesOnlyAndKeepsCategoryNamesApart) {
  // "food" is an entry under ANIMAL (coded), "animal" in the text is an uncoded word equal to a
  // category name: it is counted as "_ANIMAL" and never joins the category.
  MakeTable({{"apple bread cat food animal pear"}, {"bread bread pear"}});
  UseDictionary(Dictionary);
  Options.MinStat = 30;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_FALSE(Session.Engine.AddAllWords);
  EXPECT_EQ(Counted(), (Counts{{"FOOD", {1 + 2 + 2 * 2, 2}},
                               {"ANIMAL", {2, 1}},
                               {"_ANIMAL", {1, 1}},
                               {"PEAR", {2, 2}}}));
  // The threshold only applies when uncoded words are added.
  EXPECT_EQ(Included(), (Counts{{"FOOD", {7, 2}}, {"ANIMAL", {2, 1}}}));
  EXPECT_EQ(Session.Engine.Totals.ChangedWords, 6);
  EXPECT_EQ(Session.Engine.Totals.TotalWords, 9);
  // Rows only for included items; no cleaning without "Add words with:".
  EXPECT_EQ(Rows(), (std::vector<std::string>{"!!!!!!\t1=6", "ANIMAL\t1\t1=2", "FOOD\t1\t1=3",
                                              "!!!!!!\t2=3", "FOOD\t2\t1=4"}));
}

TEST_F(CountingRunTest, CategoryNameOptionOffLetsTheWordJoinItsCategory) {
  MakeTable({{"animal cat"}});
  UseDictionary(Dictionary);
  Options.ExcludeCName = false;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Counted(), (Counts{{"ANIMAL", {2, 1}}}));
}

TEST_F(CountingRunTest, AddWordsWithThresholdKeepsCategoriesBelowIt) {
  MakeTable({{"pear pear plum apple"}, {"pear cat"}});
  UseDictionary(Dictionary);
  Options.ForceInclude = true;
  Options.MinStat = 2;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_TRUE(Session.Engine.AddAllWords);
  // FOOD (1) and ANIMAL (1) stay although below 2: they are dictionary categories.
  EXPECT_EQ(Included(), (Counts{{"PEAR", {3, 2}}, {"FOOD", {1, 1}}, {"ANIMAL", {1, 1}}}));
  EXPECT_EQ(Counted().count("PLUM"), 1u);
}

TEST_F(CountingRunTest, RemovalThresholdDropsCategoriesToo) {
  MakeTable({{"apple apple apple cat"}});
  UseDictionary(Dictionary);
  Options.ForceExclude = true;
  Options.MinStatF2 = true;
  Options.MinStat2 = 2;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Included(), (Counts{{"FOOD", {3, 1}}}));
}

TEST_F(CountingRunTest, UncodedWordsCanBeLeftUncounted) {
  MakeTable({{"apple pear plum"}});
  UseDictionary(Dictionary);
  Options.UncodedInfo = true;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Counted(), (Counts{{"FOOD", {1, 1}}}));
  EXPECT_EQ(Session.Engine.Totals.TotalWords, 3);
}

TEST_F(CountingRunTest, ExclusionCountsWordsAndExcludedCategories) {
  MakeTable({{"the apple and the cat"}});
  UseDictionary(Dictionary);
  UseExclusion({"THE", "AND", "ANIMAL"});
  ASSERT_EQ(Count(), RunOutcome::Completed);
  // THE, AND, THE by the list; CAT because its category ANIMAL is in the list.
  EXPECT_EQ(Session.Engine.Totals.ExcludedWords, 4);
  EXPECT_EQ(Counted(), (Counts{{"FOOD", {1, 1}}}));
  // The marker counts every word of the record, excluded ones too.
  EXPECT_EQ(Rows().front(), "!!!!!!\t1=5");
}

TEST_F(CountingRunTest, OverlapsCountEveryCategoryWithItsWeight) {
  MakeTable({{"apple"}});
  UseDictionary({"FOOD", "\tAPPLE (2)", "TREE", "\tAPPLE (3)"});
  Options.Overlap = true;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Counted(), (Counts{{"FOOD", {2, 1}}, {"TREE", {3, 1}}}));
  EXPECT_EQ(Session.Engine.Totals.ChangedWords, 1);
}

TEST_F(CountingRunTest, RecordsWithEmptyOrMissingCrossValueAreSkipped) {
  MakeTable({{"one two", "", "1"}, {"three", "", ""}, {"four", "", "99"}, {"five six", "", "2"}});
  UseGroup("99");
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Session.Engine.Totals.RecordsProcessed, 2);
  EXPECT_EQ(Counted().count("THREE") + Counted().count("FOUR"), 0u);
  EXPECT_EQ(Rows().front(), "!!!!!!\t1\t1=2");
  EXPECT_EQ(Rows()[1], "ONE\t1\t1\t1=1");
}

TEST_F(CountingRunTest, TwoTextVariablesCarryTheirNumberAndTheMarkerCarriesOne) {
  MakeTable({{"alpha beta", "beta gamma", "7"}});
  Session.TextVariables = {"TEXT", "NOTE"};
  UseGroup();
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"!!!!!!\t1\t7\t1=4", "ALPHA\t1\t7\t1\t1=1",
                                              "BETA\t1\t7\t1\t1=1", "BETA\t1\t7\t2\t1=1",
                                              "GAMMA\t1\t7\t2\t1=1"}));
  EXPECT_EQ(Counted().at("BETA"), std::make_pair(2, 1));
}

TEST_F(CountingRunTest, UnitNumberFollowsTheOccurrenceChoice) {
  MakeTable({{"red blue. red green. blue"}});
  Options.OccIndicator = 2;  // "Same sentence"
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"!!!!!!\t1=5", "BLUE\t1\t1=1", "BLUE\t1\t3=1",
                                              "GREEN\t1\t2=1", "RED\t1\t1=1", "RED\t1\t2=1"}));
}

TEST_F(CountingRunTest, DisabledCrosstabKeepsNoRows) {
  MakeTable({{"one two"}});
  Options.CrossInfo = true;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Counted().size(), 2u);
}

TEST_F(CountingRunTest, StopLeavesPartialUnthresholdedCountsAndARecountPending) {
  std::vector<FixtureRecord> records;
  for (int i = 0; i < 30; ++i) records.push_back({"word other"});
  MakeTable(records);
  Options.MinStat = 1000;  // would empty the included list if applied
  Ui.OnPendingMessages = [](app::ScriptedUserInterface &ui) { ui.StopRequested = true; };
  EXPECT_EQ(Count(), RunOutcome::Stopped);
  // Messages first run as record 10 starts: its text is not scanned, then the run ends.
  EXPECT_EQ(Session.Engine.Totals.RecordsProcessed, 10);
  EXPECT_EQ(Included().at("WORD").first, 9);
  EXPECT_TRUE(Session.RecountPending);
  EXPECT_TRUE(Session.RecountEnabled);
  EXPECT_EQ(Ui.StoppableDepth, 0);
  EXPECT_EQ(Session.Engine.Table.Rows.front()[0], "OTHER");
}

TEST_F(CountingRunTest, SampleIsReproducibleWithAFixedSeed) {
  std::vector<FixtureRecord> records;
  for (int i = 0; i < 2000; ++i) records.push_back({"w" + std::string(1, char('a' + i % 26))});
  MakeTable(records);
  Options.SampleOnly = true;
  Options.SkipSize = 5;
  Session.Engine.FixedSeed = 12345;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  const int first = Session.Engine.Totals.RecordsProcessed;
  const Counts firstCounts = Counted();
  EXPECT_EQ(Session.Engine.SampleSeed, 12345u);
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Session.Engine.Totals.RecordsProcessed, first);
  EXPECT_EQ(Counted(), firstCounts);
  // About one record in 5.5.
  EXPECT_NEAR(first, 2000 / 5.5, 40);
}

TEST_F(CountingRunTest, DeletedRecordsAreNotVisited) {
  MakeTable({{"kept"}, {"gone", "", "", true}});
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Counted(), (Counts{{"KEPT", {1, 1}}}));
}

TEST_F(CountingRunTest, BadDictionaryWeightEndsTheRunAtSetUp) {
  MakeTable({{"apple"}});
  UseDictionary({"FOOD", "\tAPPLE (x)"});
  EXPECT_EQ(Count(), RunOutcome::SetupFailed);
  ASSERT_EQ(Ui.Errors().size(), 1u);
  EXPECT_EQ(Ui.StoppableDepth, 0);
  EXPECT_EQ(Ui.BusyDepth, 0);
  EXPECT_TRUE(Session.RecountPending);
  EXPECT_EQ(Session.Engine.CountedWords.Count(), 0);
}

TEST_F(CountingRunTest, UnknownVariableIsReportedAtSetUp) {
  MakeTable({{"apple"}});
  Session.TextVariables = {"NOPE"};
  EXPECT_EQ(Count(), RunOutcome::SetupFailed);
  ASSERT_EQ(Ui.Errors().size(), 1u);
  EXPECT_NE(Ui.Errors()[0].find("NOPE"), std::string::npos);
}

// The disk working space holds the same rows as the memory one, long items whole.
TEST_F(CountingRunTest, DiskWorkingSpaceMatchesMemoryAndKeepsLongItemsWhole) {
  const std::string longCategory = "AVERYLONGCATEGORYNAMEWITHMORETHANTHIRTYLETTERSINIT";
  const std::string longWord = "SUPERCALIFRAGILISTICEXPIALIDOCIOUSLYLONGERWORDTHANTHAT";
  MakeTable({{"apple cat " + longWord, "", "3"}, {"cat", "", "4"}, {"pear", "", "5"}});
  UseGroup();
  UseDictionary({longCategory, "\tAPPLE (1)", "ANIMAL", "\tCAT (1)"});
  Options.ForceInclude = true;
  Options.MinStat = 1;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  const std::vector<std::string> memoryRows = Rows();

  Options.WorkOnDisk = true;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EngineLists &engine = Session.Engine;
  ASSERT_TRUE(engine.WorkTable);
  EXPECT_TRUE(engine.RecordRows.Count() == 0);
  xbase::Table &work = *engine.WorkTable;
  std::vector<std::string> diskRows;
  for (uint32_t r = 1; r <= work.RecordCount(); ++r) {
    work.GoTo(r);
    if (work.IsDeleted()) continue;
    const std::string item = work.FieldText("WORDS");
    std::string key = item + "\t" + work.FieldText("RECORDNO") + "\t" + work.FieldText("GROUP");
    if (item != MarkerItem) key += "\t" + work.FieldText("WORDNO");
    diskRows.push_back(key + "=" + work.FieldText("FREQ"));
  }
  EXPECT_EQ(diskRows, memoryRows);
  EXPECT_NE(std::find(diskRows.begin(), diskRows.end(), longCategory + "\t1\t3\t1=1"),
            diskRows.end());
  EXPECT_NE(std::find(diskRows.begin(), diskRows.end(), longWord + "\t1\t3\t1=1"), diskRows.end());
  // ONWORDS orders the rows left by the cleaning by item.
  EXPECT_EQ(engine.WorkOrder.Tag(), WorkOrderTag);
  ASSERT_EQ(engine.WorkOrder.Count(), diskRows.size());
  std::vector<std::string> ordered;
  for (uint32_t recno : engine.WorkOrder.Records()) {
    work.GoTo(recno);
    ordered.push_back(work.FieldText("WORDS"));
  }
  EXPECT_TRUE(std::is_sorted(ordered.begin(), ordered.end()));
}

// Equal entries that reach one category at the chosen level (two branches merging at level 2)
// add an occurrence to it once, with the weight of the first of them in the file; a further
// category still counts. Both the path of a word met again and the phrase path keep the rule.
TEST_F(CountingRunTest, WithOverlapsAnOccurrenceCountsOncePerCategory) {
  struct Case {
    std::vector<std::string> Extra;  // further dictionary lines
    std::string Text;
    Counts Expected;
    std::vector<std::string> ExpectedRows;
  };
  const std::vector<Case> cases = {
      {{},
       "fine fine",
       {{"ALL", {2, 1}}, {"THING", {10, 1}}},
       {"!!!!!!\t1=2", "ALL\t1\t1=2", "THING\t1\t1=10"}},
      {{"PHRASE", "\tALL", "\t\tFINE_DAY (3)", "OTHER", "\tALL", "\t\tFINE_DAY (4)"},
       "fine day fine",
       {{"ALL", {3 + 1, 1}}, {"THING", {5, 1}}},
       {"!!!!!!\t1=2", "ALL\t1\t1=4", "THING\t1\t1=5"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    MakeTable({{c.Text}});
    std::vector<std::string> lines = {"ADJECTIVE", "\tALL",   "\t\tFINE (1)",
                                      "ADVERB",    "\tALL",   "\t\tFINE (2)",
                                      "NOUN",      "\tTHING", "\t\tFINE (5)"};
    lines.insert(lines.end(), c.Extra.begin(), c.Extra.end());
    UseDictionary(lines);
    // The viewer is the master copy: it would write the last case's dictionary back.
    Session.Engine.Outlines.ListBox.LoadFromFile(Options.ChangeL);
    Options.IncludeLevel = 2;
    Options.Overlap = true;
    ASSERT_EQ(Count(), RunOutcome::Completed);
    EXPECT_EQ(Counted(), c.Expected);
    EXPECT_EQ(Rows(), c.ExpectedRows);
    EXPECT_EQ(Session.Engine.Totals.ChangedWords, 2);
  }
}

// A weight at the largest count is stored whole in the disk working space; a frequency that would
// pass it stops the run with a message instead of wrapping to a negative count. Totals over
// several items hold their true sum.
TEST_F(CountingRunTest, FrequenciesNeverWrapAndTheWorkTableHoldsThemWhole) {
  MakeTable({{"huge vast"}});
  UseDictionary({"BIG", "\tHUGE (2147483647)", "LARGE", "\tVAST (2147483647)"});
  Options.WorkOnDisk = true;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Counted(), (Counts{{"BIG", {2147483647, 1}}, {"LARGE", {2147483647, 1}}}));
  EXPECT_EQ(Session.Engine.Totals.AllTotal, 2 * int64_t{2147483647});
  xbase::Table &work = *Session.Engine.WorkTable;
  ASSERT_EQ(work.RecordCount(), 3u);
  work.GoTo(2);
  EXPECT_EQ(work.FieldText("WORDS"), "BIG");
  EXPECT_EQ(work.FieldText("FREQ"), "2147483647");

  for (const bool onDisk : {false, true}) {
    SCOPED_TRACE(onDisk);
    MakeTable({{"huge"}, {"vast huge"}});
    Options.WorkOnDisk = onDisk;
    EXPECT_EQ(Count(), RunOutcome::Failed);
    ASSERT_FALSE(Ui.Errors().empty());
    EXPECT_NE(Ui.Errors().back().find("\"BIG\""), std::string::npos) << Ui.Errors().back();
    for (const auto &[item, counts] : Counted()) EXPECT_GT(counts.first, 0) << item;
    EXPECT_TRUE(Session.RecountPending);
  }
}

// Phrases that begin with a wildcard are found through the next word: a word already known (CAT)
// is still read as the start of such a phrase when the right word follows it, in both lists.
TEST_F(CountingRunTest, PhrasesBeginningWithAWildcardMatchAfterAnyWord) {
  struct Case {
    std::vector<std::string> Extra;
    std::string Text;
    Counts Expected;
    int TotalWords;
  };
  const std::vector<Case> cases = {
      // The last word, joined by "_", matches the entry as a pattern of one word.
      {{},
       "cat dog cat morning good morning evening dusk_morning",
       {{"ANIMAL", {1, 1}}, {"DOG", {1, 1}}, {"TIME", {4, 1}}},
       6},
      // The second element may have a wildcard too.
      {{"\tH*_?VENING (1)"},
       "cat dog cat morning happy evening evening",
       {{"ANIMAL", {1, 1}}, {"DOG", {1, 1}}, {"TIME", {3, 1}}},
       5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    MakeTable({{c.Text}});
    std::vector<std::string> lines = {"ANIMAL", "\tCAT (1)", "TIME", "\t*_MORNING (1)",
                                      "\tEVENING (1)"};
    lines.insert(lines.end(), c.Extra.begin(), c.Extra.end());
    UseDictionary(lines);
    // The viewer is the master copy: it would write the last case's dictionary back.
    Session.Engine.Outlines.ListBox.LoadFromFile(Options.ChangeL);
    ASSERT_EQ(Count(), RunOutcome::Completed);
    EXPECT_EQ(Counted(), c.Expected);
    EXPECT_EQ(Session.Engine.Totals.TotalWords, c.TotalWords);
  }
  const core::TS_StringList &matches = Session.Engine.Dictionary.PatternMatches;
  for (const char *text : {"CAT_MORNING", "HAPPY_EVENING"}) EXPECT_GE(matches.IndexOf(text), 0);

  MakeTable({{"cat morning dog morning dog cat"}});
  Options.SubstitutionActive = false;
  UseExclusion({"*_MORNING"});
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Counted(), (Counts{{"CAT", {1, 1}}, {"DOG", {1, 1}}}));
  EXPECT_EQ(Session.Engine.Totals.ExcludedWords, 2);
}

// A word that begins phrases counts as a word of its own unless the next word continues one of
// them: after a word that is no phrase's second element, after itself, at the end of the text, and
// beside an exclusion phrase.
TEST_F(CountingRunTest, PhraseStartingWordsCountAloneUnlessTheNextWordContinuesAPhrase) {
  struct Case {
    std::string Text;
    Counts Expected;
    int TotalWords;
    int Excluded;
  };
  const std::vector<Case> cases = {
      {"new york new car new of course new",
       {{"CITY", {1, 1}}, {"AGE", {3, 1}}, {"CAR", {1, 1}}},
       6,
       1},
      {"new new york new", {{"CITY", {1, 1}}, {"AGE", {2, 1}}}, 3, 0},
      {"of new of course york", {{"AGE", {1, 1}}, {"YORK", {1, 1}}}, 4, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    MakeTable({{c.Text}});
    UseDictionary({"CITY", "\tNEW_YORK (1)", "AGE", "\tNEW (1)"});
    UseExclusion({"OF_COURSE", "OF"});
    ASSERT_EQ(Count(), RunOutcome::Completed);
    EXPECT_EQ(Counted(), c.Expected);
    EXPECT_EQ(Session.Engine.Totals.TotalWords, c.TotalWords);
    EXPECT_EQ(Session.Engine.Totals.ExcludedWords, c.Excluded);
  }
}

// A pair of words that begins only longer phrases counts as words of its own unless the word
// after it continues one: a third element met, missed, cut off by the end of the text or by a
// fourth element missed, one with a wildcard, and a phrase's first word repeated before it.
TEST_F(CountingRunTest, PhrasePairsCountAloneUnlessTheThirdWordContinuesAPhrase) {
  struct Case {
    std::string Text;
    Counts Expected;
    int TotalWords;
  };
  const std::vector<Case> cases = {
      {"in in the end in the middle in the middle of it in the",
       {{"PLACE", {3, 1}},
        {"FINISH", {1, 1}},
        {"CENTRE", {1, 1}},
        {"THE", {2, 1}},
        {"MIDDLE", {1, 1}},
        {"IT", {1, 1}}},
       9},
      {"on the way on the road on the",
       {{"TRAVEL", {1, 1}}, {"ON", {2, 1}}, {"THE", {2, 1}}, {"ROAD", {1, 1}}},
       6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    MakeTable({{c.Text}});
    UseDictionary({"FINISH", "\tIN_THE_END (1)", "CENTRE", "\tIN_THE_MIDDLE_OF (1)", "PLACE",
                   "\tIN (1)", "TRAVEL", "\tON_THE_W* (1)"});
    ASSERT_EQ(Count(), RunOutcome::Completed);
    EXPECT_EQ(Counted(), c.Expected);
    EXPECT_EQ(Session.Engine.Totals.TotalWords, c.TotalWords);
  }
}

// A phrase's row takes the unit after its last word (a phrase may run across a sentence mark), the
// words it took have no word numbers of their own, and a phrase runs across a span the options
// skip.
TEST_F(CountingRunTest, PhraseRowsTakeTheUnitAfterTheirLastWord) {
  struct Case {
    int Unit;
    bool SkipBraces;
    std::string Text;
    std::vector<std::string> Rows;
  };
  const std::vector<Case> cases = {
      {2, false, "in the. end red. in the", {"!!!!!!\t1=4", "FINISH\t1\t2=1", "PLACE\t1\t3=1"}},
      {4, false, "in the. end red. in the", {"!!!!!!\t1=4", "FINISH\t1\t1=1", "PLACE\t1\t3=1"}},
      {2, true, "in {x} the end in", {"!!!!!!\t1=2", "FINISH\t1\t1=1", "PLACE\t1\t1=1"}},
      {4,
       true,
       "in {x} the {y} end in {z} the",
       {"!!!!!!\t1=3", "FINISH\t1\t1=1", "PLACE\t1\t2=1"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    MakeTable({{c.Text}});
    UseDictionary(
        {"FINISH", "\tIN_THE_END (1)", "CENTRE", "\tIN_THE_MIDDLE_OF (1)", "PLACE", "\tIN (1)"});
    Options.OccIndicator = c.Unit;
    Options.InBraces = c.SkipBraces;
    ASSERT_EQ(Count(), RunOutcome::Completed);
    EXPECT_EQ(Rows(), c.Rows);
  }
}

// Each record's rows are in the order of their key texts, also where items share a long
// beginning, differ only by accents or by one being the other's beginning, and where units
// ("10" before "9") only sort as text.
TEST_F(CountingRunTest, EachRecordsRowsFollowTheOrderOfTheirKeys) {
  MakeTable({{"abcdefghij abcdefghik abc abcd ab 1 e \xE9 \xE8 ee e_ x1 x10 x9 x2 x11 abcd"},
             {"z y x w v u t s r q p o n m l k j i h g f e d c b a zz"}});
  Options.OccIndicator = 4;  // the word's number: units 1 to 27
  ASSERT_EQ(Count(), RunOutcome::Completed);
  const RecordRowList &rows = Session.Engine.RecordRows;
  ASSERT_GT(rows.Count(), 40);
  int markers = 0;
  for (int i = 0; i < rows.Count(); ++i) {
    if (rows.IsMarker(i)) {
      ++markers;
      continue;
    }
    EXPECT_LT(core::CompareText(rows[i - 1], rows[i]), 0) << rows[i - 1] << " / " << rows[i];
  }
  EXPECT_EQ(markers, 2);
}

}  // namespace
}  // namespace kelvanor::engine::testing

#include "engine/word_table.h"

#include <gtest/gtest.h>

#include <numeric>

#include "counting_fixture.h"
#include "dict/dictionary_editor.h"

namespace kelvanor::engine::testing {
namespace {

class WordTableTest : public CountingFixture {
 protected:
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> cells;
    for (const WordTableRow &row : Session.Engine.Table.Rows)
      cells.push_back(row[std::size_t(column)]);
    return cells;
  }
};

TEST_F(WordTableTest, ColumnsAndStatusOfTheIncludedView) {
  MakeTable({{"apple apple pear"}, {"apple plum"}});
  UseDictionary({"FOOD", "\tAPPLE (1)"});
  Options.Show = ShowIncluded;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  const WordTable &table = Session.Engine.Table;
  ASSERT_EQ(table.Rows.size(), 1u);
  EXPECT_EQ(table.Rows[0], (WordTableRow{"FOOD", "3", "100.0%", "60.0%", "60.0%", "2", "100.0%"}));
  EXPECT_EQ(table.StatusText.rfind("Showed: 1  Unique: 3/5  Time: ", 0), 0u);

  FillWordTable(Session.Engine, ShowNotIncluded);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"PEAR", "PLUM"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"50.0%", "50.0%"}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"20.0%", "20.0%"}));
}

TEST_F(WordTableTest, NotIncludedSharesOfTheShownTotalSumToAHundred) {
  MakeTable({{"a b c d e f g a a b"}, {"x y z x"}});
  UseDictionary({"LETTER", "\tA (1)"});
  ASSERT_EQ(Count(), RunOutcome::Completed);
  FillWordTable(Session.Engine, ShowNotIncluded);
  double sum = 0;
  for (const std::string &cell : Column(2)) sum += std::stod(cell);
  EXPECT_NEAR(sum, 100.0, 0.05 * static_cast<double>(Column(2).size()));
}

TEST_F(WordTableTest, EmptyResultShowsOneEmptyRow) {
  MakeTable({{"123 456"}});
  for (int show : {ShowAll, ShowIncluded, ShowNotIncluded}) {
    Options.Show = show;
    ASSERT_EQ(Count(), RunOutcome::Completed);
    const WordTable &table = Session.Engine.Table;
    ASSERT_EQ(table.Rows.size(), 1u) << show;
    EXPECT_EQ(table.Rows[0], WordTableRow(7));
    EXPECT_EQ(table.ShownCount, 0);
    EXPECT_EQ(table.StatusText.rfind("Showed: 0  Unique: 0/0", 0), 0u);
  }
}

TEST_F(WordTableTest, EverythingCountsAsIncludedWhileTheIncludedListIsEmpty) {
  MakeTable({{"one two"}});
  Options.MinStat = 5;  // empties the included list
  Options.Show = ShowIncluded;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Session.Engine.Dictionary.IncludedWords.Count(), 0);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"ONE", "TWO"}));
  EXPECT_EQ(Session.Engine.Totals.IncludedCount, 2);
}

TEST(WordTableTime, StatusLineTimeForms) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "  Time: 0s"}, {60, "  Time: 60s"}, {61, "  Time: 1m1s"}, {3725, "  Time: 62m5s"}};
  for (const auto &[seconds, text] : cases) EXPECT_EQ(RunTimeText(seconds), text);

  EngineLists lists;
  lists.RunEnd = lists.RunStart + std::chrono::milliseconds(60500);  // rounds half to even: 60
  FillWordTable(lists, ShowAll);
  EXPECT_EQ(lists.Totals.RunSeconds, 60);
  lists.RunEnd = lists.RunStart + std::chrono::milliseconds(61400);
  FillWordTable(lists, ShowAll);
  EXPECT_EQ(lists.Table.StatusText, "Showed: 0  Unique: 0/0  Time: 1m1s");
}

TEST_F(WordTableTest, SortOrders) {
  // Categories B then A in file order; uncoded Z and C.
  MakeTable({{"zeta bee bee cat ay ay ay zeta zeta zeta"}, {"ay cat"}});
  UseDictionary({"B", "\tBEE (1)", "A", "\tAY (1)"});
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EngineLists &engine = Session.Engine;
  const std::vector<std::pair<int, std::vector<std::string>>> cases = {
      {SortWord, {"A", "B", "CAT", "ZETA"}},
      {SortFrequency, {"A", "ZETA", "B", "CAT"}},
      {SortRecordOccurrence, {"A", "CAT", "B", "ZETA"}},
      {SortDictionaryOrder, {"B", "A", "CAT", "ZETA"}},
      {SortWordEnding, {"A", "ZETA", "B", "CAT"}}};  // A, ATEZ, B, TAC
  for (const auto &[sort, expected] : cases) {
    SortWordTable(engine, sort, ShowAll);
    EXPECT_EQ(Column(0), expected) << sort;
  }
  // Word order restores a sorted list that still finds its entries.
  SortWordTable(engine, SortWord, ShowAll);
  EXPECT_GE(engine.CountedWords.IndexOf("ZETA"), 0);
}

TEST_F(WordTableTest, MenuStateFollowsViewAndCategory) {
  MakeTable({{"apple pear"}});
  UseDictionary({"FOOD", "\tAPPLE (1)"});
  ASSERT_EQ(Count(), RunOutcome::Completed);
  const EngineLists &engine = Session.Engine;
  WordMenuState s = WordMenuStateFor(engine, ShowIncluded, "FOOD", 1);
  EXPECT_FALSE(s.ToInclusionList);
  EXPECT_TRUE(s.RemoveFromIncluded);
  EXPECT_TRUE(s.KeyWordInContext);
  s = WordMenuStateFor(engine, ShowNotIncluded, "PEAR", 2);
  EXPECT_TRUE(s.ToInclusionList);
  EXPECT_FALSE(s.RemoveFromIncluded);
  EXPECT_FALSE(s.KeyWordInContext);
  EXPECT_EQ(KwicListFor(engine, ShowAll, "FOOD"), 0);
  EXPECT_EQ(KwicListFor(engine, ShowAll, "PEAR"), 1);
}

TEST_F(WordTableTest, MenuActionsEditTheDictionariesAndTheGrid) {
  MakeTable({{"apple pear plum"}});
  UseDictionary({"FOOD", "\tAPPLE (1)", "FRUIT", "\tFIG (1)"});
  UseExclusion({"NOTHING"});
  Options.Show = ShowNotIncluded;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EngineLists &engine = Session.Engine;
  dict::DictionaryWorkspace workspace{
      engine.Outlines, engine.DictOptions, engine.Dictionary, engine.Scanner, Ui, [this] {
        app::MarkRecountNeeded(Session);
      }};
  dict::DictionaryEditor editor(workspace);
  ASSERT_EQ(Column(0), (std::vector<std::string>{"PEAR", "PLUM"}));

  // "To inclusion list...": PLUM goes under FRUIT; PEAR's dialog is cancelled.
  std::vector<std::string> asked;
  ToInclusionList(engine, editor, {0, 1}, [&](const std::string &item) {
    asked.push_back(item);
    return item == "PLUM" ? std::optional<InclusionChoice>({"PLUM", "FRUIT"}) : std::nullopt;
  });
  EXPECT_EQ(asked, (std::vector<std::string>{"PLUM", "PEAR"}));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"PEAR"}));
  EXPECT_TRUE(engine.Table.Stale);
  EXPECT_TRUE(Session.RecountPending);
  EXPECT_NE(std::find(engine.Outlines.ListBox.SaveLines().begin(),
                      engine.Outlines.ListBox.SaveLines().end(), "\tPLUM (1)"),
            engine.Outlines.ListBox.SaveLines().end());

  // "To exclusion list": appended to the file, row gone from the "Not included" view.
  ToExclusionList(engine, editor, {0}, ShowNotIncluded);
  EXPECT_EQ(Column(0), (std::vector<std::string>{""}));
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Session.Engine.Totals.ExcludedWords, 1);  // PEAR
  EXPECT_EQ(Included().count("FRUIT"), 1u);           // PLUM now coded

  // "Remove from included": the category FOOD and its words leave the dictionary.
  FillWordTable(engine, ShowIncluded);
  ASSERT_EQ(Column(0), (std::vector<std::string>{"FOOD", "FRUIT"}));
  RemoveFromIncluded(engine, editor, {0}, ShowIncluded);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"FRUIT"}));
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Included().count("FOOD"), 0u);
}

TEST_F(WordTableTest, CtrlDeleteRemovesTheItemUntilTheNextCount) {
  MakeTable({{"one two two"}});
  Options.Show = ShowIncluded;
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_FALSE(RemoveCurrentIncluded(Session.Engine, "TWO", ShowAll));
  EXPECT_TRUE(RemoveCurrentIncluded(Session.Engine, "TWO", ShowIncluded));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"ONE"}));
  EXPECT_FALSE(RemoveCurrentIncluded(Session.Engine, "TWO", ShowIncluded));
  ASSERT_EQ(Count(), RunOutcome::Completed);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"ONE", "TWO"}));
}

}  // namespace
}  // namespace kelvanor::engine::testing

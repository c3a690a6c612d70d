// The crosstab on a small table written here: five records with two text variables and four
// crosstab variables (numbers with decimals, a negative value and values of 900 000 and more;
// text codes; dates), one record whose only words are excluded. Every expected cell is counted by
// hand from the texts below.
//
//   rec TEXT              NOTE          SCORE       CODE  DAY       words
//   1   APPLE APPLE PEAR  APPLE         2.5         B7    01/05/20  4
//   2   PEAR              PLUM          -1          A1    12/31/19  2
//   3   APPLE PLUM                      900000      B7    01/05/20  2
//   4   ZEBRA ZEBRA                     2.5         C3    03/01/21  2   (ZEBRA is excluded)
//   5   PLUM PLUM         PEAR APPLE    1000000.75  A1    01/05/20  4

#include "stats/crosstab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numeric>
#include <set>

#include "app/variable_info.h"
#include "cluster/chart_rows.h"
#include "core/text.h"
#include "engine/counting_fixture.h"
#include "output/report_writer.h"
#include "stats/agreement.h"
#include "stats/crosstab_grid.h"
#include "stats/crosstab_report.h"
#include "stats/crosstab_rules.h"
#include "stats/row_statistics.h"
#include "xbase/value.h"

namespace kelvanor::stats {
namespace {

using Grid = std::vector<std::vector<std::string>>;

class CrosstabTest : public engine::testing::CountingFixture {
 protected:
  void MakeFruitTable() {
    using xbase::FieldType;
    const std::string path = Folder + "FRUIT.DBF";
    struct Row {
      const char *Text, *Note, *Score, *Code;
      int Year, Month, Day;
    };
    const Row rows[] = {{"APPLE APPLE PEAR", "APPLE", "2.5", "B7", 2020, 1, 5},
                        {"PEAR", "PLUM", "-1", "A1", 2019, 12, 31},
                        {"APPLE PLUM", "", "900000", "B7", 2020, 1, 5},
                        {"ZEBRA ZEBRA", "", "2.5", "C3", 2021, 3, 1},
                        {"PLUM PLUM", "PEAR APPLE", "1000000.75", "A1", 2020, 1, 5}};
    {
      auto table = xbase::Table::Create(path, {{"TEXT", FieldType::Memo, 10, 0},
                                               {"NOTE", FieldType::Character, 40, 0},
                                               {"SCORE", FieldType::Numeric, 12, 2},
                                               {"CODE", FieldType::Character, 4, 0},
                                               {"DAY", FieldType::Date, 8, 0}});
      for (const Row &r : rows) {
        table->Append();
        table->SetMemo(0, r.Text);
        table->SetFieldText(1, r.Note);
        table->SetFieldText(2, r.Score);
        table->SetFieldText(3, r.Code);
        table->SetFieldDate(4, xbase::JulianDay(r.Year, r.Month, r.Day));
        table->Post();
      }
      table->Close();
    }
    Session.DataFile = path;
    Session.Table = xbase::Table::Open(path, xbase::OpenMode::Exclusive);
    Session.CurrentOrder = xbase::IndexOrder::Build(*Session.Table, "MAIN", "RECNO()", "");
    Session.TextVariables = {"TEXT", "NOTE"};
    Session.CrossVariables = {"SCORE", "CODE", "DAY"};
    Session.VariableInfoList.assign(5, app::VariableInfo{});
    Session.CrossWithItems = {"<other words>", "<cases number>", "SCORE", "CODE",
                              "DAY",           "<variables>"};
    UseExclusion({"ZEBRA"});
  }

  void CountAll() {
    engine::CountingHooks hooks;
    hooks.ResetComputedResults = [this] { ResetComputedResults(Session.Crosstab, Options); };
    ASSERT_EQ(engine::CountWords(Session, Options, Ui, hooks), engine::RunOutcome::Completed);
  }

  // The grid as shown for "W&ith:" item `with`, tabulation and display.
  Grid Table(const std::string &with, int kelvanor, int display = DisplayCount) {
    Options.CrossWith = static_cast<int>(
        std::find(Session.CrossWithItems.begin(), Session.CrossWithItems.end(), with) -
        Session.CrossWithItems.begin());
    Options.Kelvanor = kelvanor;
    Options.DisplayStat = display;
    SortIncludedWords(Session.Engine.Dictionary.IncludedWords, SortWord);
    EXPECT_EQ(BuildCrosstab(Session, Options, Ui), BuildOutcome::Built);
    return Shown();
  }

  Grid Shown() {
    const CrosstabGrid grid(Session, Options);
    Grid rows;
    for (int r = 0; r < grid.RowCount(); ++r) {
      rows.emplace_back();
      for (int c = 0; c < grid.ColumnCount(); ++c) rows.back().push_back(grid.Text(r, c));
    }
    return rows;
  }
};

TEST_F(CrosstabTest, CountsForEveryWithItemAndBothTabulations) {
  MakeFruitTable();
  CountAll();
  ASSERT_EQ(Session.Engine.Cases.Count(), 5);
  struct Case {
    std::string With;
    int Kelvanor;
    Grid Expected;
  };
  const Case cases[] = {
      // Numbers in numeric order, keyed by their number text; 2.5 holds records 1 and 4.
      {"SCORE",
       TabulateFrequency,
       {{"", "-1", "2.5", "900000", "1000000.75"},
        {"APPLE", "", "3", "1", "1"},
        {"PEAR", "1", "1", "", "1"},
        {"PLUM", "1", "", "1", "2"}}},
      {"SCORE",
       TabulateOccurrence,
       {{"", "-1", "2.5", "900000", "1000000.75"},
        {"APPLE", "", "1", "1", "1"},
        {"PEAR", "1", "1", "", "1"},
        {"PLUM", "1", "", "1", "1"}}},
      // Text codes in the list order; C3 (record 4, no included word) keeps its column.
      {"CODE",
       TabulateFrequency,
       {{"", "A1", "B7", "C3"},
        {"APPLE", "1", "4", ""},
        {"PEAR", "2", "1", ""},
        {"PLUM", "3", "1", ""}}},
      // Dates in the order of time, not of their text.
      {"DAY",
       TabulateFrequency,
       {{"", "12/31/19", "01/05/20", "03/01/21"},
        {"APPLE", "", "5", ""},
        {"PEAR", "1", "2", ""},
        {"PLUM", "1", "3", ""}}},
      {"<cases number>",
       TabulateFrequency,
       {{"", "1", "2", "3", "4", "5"},
        {"APPLE", "3", "", "1", "", "1"},
        {"PEAR", "1", "1", "", "", "1"},
        {"PLUM", "", "1", "1", "", "2"}}},
      // A record holding the item in both text variables counts once in each column.
      {"<variables>",
       TabulateFrequency,
       {{"", "TEXT", "NOTE"}, {"APPLE", "3", "2"}, {"PEAR", "2", "1"}, {"PLUM", "3", "1"}}},
      {"<variables>",
       TabulateOccurrence,
       {{"", "TEXT", "NOTE"}, {"APPLE", "2", "2"}, {"PEAR", "2", "1"}, {"PLUM", "2", "1"}}},
      // Items per record summed over both text variables first: the diagonal is the record
      // count, or the sum of the squared per-record frequencies.
      {"<other words>",
       TabulateOccurrence,
       {{"", "APPLE", "PEAR", "PLUM"},
        {"APPLE", "3", "2", "2"},
        {"PEAR", "2", "3", "2"},
        {"PLUM", "2", "2", "3"}}},
      {"<other words>",
       TabulateFrequency,
       {{"", "APPLE", "PEAR", "PLUM"},
        {"APPLE", "11", "4", "3"},
        {"PEAR", "4", "3", "3"},
        {"PLUM", "3", "3", "6"}}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Table(c.With, c.Kelvanor), c.Expected) << c.With << " " << c.Kelvanor;
  EXPECT_TRUE(Session.Crosstab.TableBuilt);
}

TEST_F(CrosstabTest, DisplaysDivideTheRoundedCounts) {
  MakeFruitTable();
  CountAll();
  // Word frequency by SCORE: row sums APPLE 5, PEAR 3, PLUM 4; column sums 2, 4, 2, 4 of 12;
  // words in the columns' records 2, 6 (records 1 and 4), 2, 4.
  struct Case {
    int Kelvanor, Display;
    std::string Text;
    std::vector<std::string> Apple;
  };
  const Case cases[] = {
      {TabulateFrequency, DisplayRowPercent, "Row percent", {"", "60.0%", "20.0%", "20.0%"}},
      {TabulateFrequency, DisplayColumnPercent, "Column percent", {"", "75.0%", "50.0%", "25.0%"}},
      {TabulateFrequency, DisplayTotalPercent, "Total percent", {"", "25.0%", "8.3%", "8.3%"}},
      {TabulateFrequency, DisplayWords, "Percent of total words", {"", "50.0%", "50.0%", "25.0%"}},
      // Record occurrence by a variable: of the 5 cases, and of the column's cases.
      {TabulateOccurrence, DisplayWords, "Percent of cases", {"", "20.0%", "20.0%", "20.0%"}},
      {TabulateOccurrence, DisplayCategory, "Category percent", {"", "50.0%", "100.0%", "100.0%"}},
  };
  for (const Case &c : cases) {
    const Grid grid = Table("SCORE", c.Kelvanor, c.Display);
    EXPECT_EQ(DisplayStatText(Options, Session), c.Text);
    EXPECT_EQ(std::vector<std::string>(grid[1].begin() + 1, grid[1].end()), c.Apple) << c.Text;
  }
  // "Category percent" with "<variables>": every column holds all 5 cases.
  const Grid variables = Table("<variables>", TabulateOccurrence, DisplayCategory);
  EXPECT_EQ(variables[1], (std::vector<std::string>{"APPLE", "40.0%", "40.0%"}));
}

// The column widths come from the longest text of each column, found from the extreme values:
// as long as the longest cell of that column formatted one by one.
TEST_F(CrosstabTest, LongestTextsAreAsLongAsTheLongestCells) {
  MakeFruitTable();
  CountAll();
  for (const char *with : {"SCORE", "<other words>", "<cases number>", "<variables>"})
    for (int kelvanor : {TabulateFrequency, TabulateOccurrence})
      for (int display = DisplayCount; display <= DisplayCategory; ++display) {
        const Grid cells = Table(with, kelvanor, display);
        const CrosstabGrid grid(Session, Options);
        const std::vector<std::string> longest = grid.LongestTexts();
        ASSERT_EQ(longest.size(), cells[0].size());
        for (std::size_t c = 0; c < longest.size(); ++c) {
          std::size_t most = 0;
          for (const auto &row : cells) most = std::max(most, row[c].size());
          EXPECT_EQ(longest[c].size(), most)
              << with << " " << kelvanor << " " << display << " " << c;
          EXPECT_EQ(grid.LongestText(int(c)), longest[c]);
        }
      }
}

TEST_F(CrosstabTest, DiskWorkingSpaceGivesTheSameGrids) {
  MakeFruitTable();
  CountAll();
  std::vector<Grid> memory;
  for (const char *with : {"SCORE", "<variables>", "<other words>", "<cases number>"})
    for (int kelvanor : {TabulateFrequency, TabulateOccurrence})
      memory.push_back(Table(with, kelvanor));
  Options.WorkOnDisk = true;
  CountAll();
  ASSERT_TRUE(Session.Engine.WorkTable);
  // Two text variables: the work table says which one each row comes from.
  EXPECT_GE(Session.Engine.WorkTable->FieldIndex("TEXTVAR"), 0);
  std::size_t at = 0;
  for (const char *with : {"SCORE", "<variables>", "<other words>", "<cases number>"})
    for (int kelvanor : {TabulateFrequency, TabulateOccurrence})
      EXPECT_EQ(Table(with, kelvanor), memory[at++]) << with << " " << kelvanor;
}

TEST_F(CrosstabTest, ACrossVariableNamedTextvarMovesTheTextVariableField) {
  using xbase::FieldType;
  const std::string path = Folder + "T.DBF";
  {
    auto table = xbase::Table::Create(path, {{"A", FieldType::Character, 20, 0},
                                             {"B", FieldType::Character, 20, 0},
                                             {"TEXTVAR", FieldType::Numeric, 3, 0}});
    table->Append();
    table->SetFieldText(0, "one two");
    table->SetFieldText(1, "two");
    table->SetFieldText(2, "7");
    table->Post();
    table->Close();
  }
  Session.DataFile = path;
  Session.Table = xbase::Table::Open(path, xbase::OpenMode::Exclusive);
  Session.CurrentOrder = xbase::IndexOrder::Build(*Session.Table, "MAIN", "RECNO()", "");
  Session.TextVariables = {"A", "B"};
  Session.CrossVariables = {"TEXTVAR"};
  Session.VariableInfoList.assign(3, app::VariableInfo{});
  Session.CrossWithItems = {"<other words>", "<cases number>", "TEXTVAR", "<variables>"};
  Options.WorkOnDisk = true;
  CountAll();
  const xbase::Table &work = *Session.Engine.WorkTable;
  const std::vector<std::string> names = [&] {
    std::vector<std::string> n;
    for (const xbase::Field &f : work.Fields()) n.push_back(f.name);
    return n;
  }();
  EXPECT_EQ(names, (std::vector<std::string>{"RECORDNO", "WORDS", "FREQ", "TEXTVAR", "WORDNO",
                                             "TEXTVAR_"}));
  EXPECT_EQ(Table("<variables>", TabulateFrequency),
            (Grid{{"", "A", "B"}, {"ONE", "1", ""}, {"TWO", "1", "1"}}));
  EXPECT_EQ(Table("TEXTVAR", TabulateFrequency), (Grid{{"", "7"}, {"ONE", "1"}, {"TWO", "2"}}));
}

TEST_F(CrosstabTest, ZeroAndNegativeSumsLeaveCellsEmpty) {
  // Weights of -1 and +1 in each record: column sums and the total of 0, a row sum of -2.
  MakeTable({{"bad good", "", "1"}, {"good bad", "", "2"}});
  UseGroup();
  Session.CrossWithItems = {"<other words>", "<cases number>", "GROUP"};
  UseDictionary({"NEGATIVE", "\tBAD (-1)", "POSITIVE", "\tGOOD (1)"});
  CountAll();
  EXPECT_EQ(Table("GROUP", TabulateFrequency),
            (Grid{{"", "1", "2"}, {"NEGATIVE", "-1", "-1"}, {"POSITIVE", "1", "1"}}));
  EXPECT_EQ(Table("GROUP", TabulateFrequency, DisplayRowPercent),
            (Grid{{"", "1", "2"}, {"NEGATIVE", "", ""}, {"POSITIVE", "50.0%", "50.0%"}}));
  EXPECT_EQ(Table("GROUP", TabulateFrequency, DisplayColumnPercent),
            (Grid{{"", "1", "2"}, {"NEGATIVE", "", ""}, {"POSITIVE", "", ""}}));
  EXPECT_EQ(Table("GROUP", TabulateFrequency, DisplayTotalPercent),
            (Grid{{"", "1", "2"}, {"NEGATIVE", "", ""}, {"POSITIVE", "", ""}}));
}

TEST_F(CrosstabTest, ValueLabelsHeadNumericColumns) {
  MakeTable({{"a", "", "1"}, {"b", "", "2"}});
  UseGroup();
  Session.VariableInfoList.back().ValueLabels = {"1 = 'One'"};
  Session.CrossWithItems = {"<other words>", "<cases number>", "GROUP"};
  CountAll();
  EXPECT_EQ(Table("GROUP", TabulateFrequency),
            (Grid{{"", "One", "2"}, {"A", "1", ""}, {"B", "", "1"}}));
}

TEST_F(CrosstabTest, SortOrdersAndTheHeaderClickSort) {
  MakeFruitTable();
  CountAll();
  Table("SCORE", TabulateFrequency);
  const auto items = [&] {
    std::vector<std::string> shown;
    for (const auto &row : Shown()) shown.push_back(row[0]);
    return std::vector<std::string>(shown.begin() + 1, shown.end());
  };
  // Frequencies APPLE 5, PLUM 4, PEAR 3; record occurrences 3 each (ties by text).
  SortTableListChange(Session, Options, SortWordFrequency);
  EXPECT_EQ(items(), (std::vector<std::string>{"APPLE", "PLUM", "PEAR"}));
  SortTableListChange(Session, Options, SortRecordOccurrence);
  EXPECT_EQ(items(), (std::vector<std::string>{"APPLE", "PEAR", "PLUM"}));
  // The header click sorts by the numbers shown (an empty cell as 0), then turns round.
  CrossGridHeaderClick(Session.Crosstab, CrosstabGrid(Session, Options), 1);  // -1: 0, 1, 1
  EXPECT_EQ(items(), (std::vector<std::string>{"APPLE", "PEAR", "PLUM"}));
  CrossGridHeaderClick(Session.Crosstab, CrosstabGrid(Session, Options), 1);
  EXPECT_EQ(items(), (std::vector<std::string>{"PEAR", "PLUM", "APPLE"}));
  EXPECT_EQ(Session.Crosstab.SortColumn, 1);
  CrossGridHeaderClick(Session.Crosstab, CrosstabGrid(Session, Options), 0);
  EXPECT_EQ(items(), (std::vector<std::string>{"APPLE", "PEAR", "PLUM"}));
  // Choosing a "Sort by" item cancels the header sort.
  SortTableListChange(Session, Options, SortWordFrequency);
  EXPECT_EQ(Session.Crosstab.SortColumn, -1);
  // Rows keep the item they were counted for when IncludedWords is reordered elsewhere.
  Session.Engine.Dictionary.IncludedWords.SortByValue(core::FrequencySlot, true);
  EXPECT_EQ(Shown()[1], (std::vector<std::string>{"APPLE", "", "3", "1", "1"}));
}

TEST_F(CrosstabTest, CtrlDeleteAndOtherWordsColumnsFollowTheRows) {
  MakeFruitTable();
  CountAll();
  Table("<other words>", TabulateOccurrence);
  Options.Show = 1;                                       // the Word count page shows "Included"
  ASSERT_TRUE(CrossGridCtrlDelete(Session, Options, 1));  // PEAR
  EXPECT_EQ(Shown(), (Grid{{"", "APPLE", "PLUM"}, {"APPLE", "3", "2"}, {"PLUM", "2", "3"}}));
  Options.Show = 0;
  EXPECT_FALSE(CrossGridCtrlDelete(Session, Options, 0));
}

TEST_F(CrosstabTest, StopLeavesAPartialTableThatIsNotBuilt) {
  // 40 records of three items: the rows of APPLE, then PEAR, then PLUM. Stop is pressed at the
  // first chance, after the 50th row.
  MakeTable(std::vector<engine::testing::FixtureRecord>(
      40, engine::testing::FixtureRecord("apple pear plum", "", "1")));
  UseGroup();
  Session.CrossWithItems = {"<other words>", "<cases number>", "GROUP"};
  CountAll();
  Options.CrossWith = 2;
  app::ScriptedUserInterface ui;
  ui.OnPendingMessages = [](app::ScriptedUserInterface &self) { self.StopRequested = true; };
  EXPECT_EQ(BuildCrosstab(Session, Options, ui), BuildOutcome::Stopped);
  EXPECT_FALSE(Session.Crosstab.TableBuilt);
  EXPECT_FALSE(Session.Crosstab.Busy);
  EXPECT_EQ(ui.StoppableDepth, 0);
  EXPECT_EQ(Shown(), (Grid{{"", "1"}, {"APPLE", "40"}, {"PEAR", "10"}, {"PLUM", ""}}));
  // The report does not offer a partial table.
  EXPECT_FALSE(CrosstabMatrixSection().Available({Session, Options}));
}

// A rebuild lets the shown table's groups go before making its own; when it fails, the shown
// table either has its groups again or is no longer offered as built (its statistics read them).
TEST_F(CrosstabTest, AFailedRebuildLeavesNoBuiltTableWithoutGroups) {
  MakeFruitTable();
  CountAll();
  Table("SCORE", TabulateFrequency);
  ASSERT_TRUE(Session.Crosstab.TableBuilt);
  // A row of a record the run did not process.
  Session.Engine.RecordRows.BeginRecord(99, "", 2);
  Session.Engine.RecordRows.Append(0, 1, 1, 1, 1);
  EXPECT_EQ(BuildCrosstab(Session, Options, Ui), BuildOutcome::Failed);
  EXPECT_FALSE(Ui.Errors().empty());
  const CrosstabState &state = Session.Crosstab;
  EXPECT_FALSE(state.Busy);
  EXPECT_TRUE(!state.TableBuilt || state.Rows.ItemCount() == int(state.RowItems.size()));
  EXPECT_FALSE(state.TableBuilt);
}

TEST_F(CrosstabTest, TablesAboveTheSizeLimitAreRefused) {
  // 5,001 items by 10,001 cases is above 50,000,000 cells.
  engine::EngineLists &engine = Session.Engine;
  for (int i = 0; i < 5001; ++i)
    engine.Dictionary.IncludedWords.AddCount("w" + std::to_string(i), 1, 1);
  for (uint32_t r = 1; r <= 10001; ++r) engine.Cases.Add(r, 1, {});
  engine.Totals.TotalWords = engine.Totals.AllTotal = 5001;
  Session.CrossWithItems = {"<other words>", "<cases number>"};
  Options.CrossWith = 1;
  EXPECT_EQ(BuildCrosstab(Session, Options, Ui), BuildOutcome::TooLarge);
  EXPECT_EQ(Ui.Log, (std::vector<std::string>{
                        "message: The table would have 5001 rows and 10001 columns, too many to "
                        "tabulate. Choose another \"With:\" item or include fewer items."}));
  EXPECT_FALSE(Session.Crosstab.HasTable());
  EXPECT_EQ(engine.Dictionary.IncludedWords.Count(), 5001);
}

TEST_F(CrosstabTest, NothingCountedGivesNoTableAndNoMessage) {
  EXPECT_EQ(BuildCrosstab(Session, Options, Ui), BuildOutcome::NoWords);
  EXPECT_TRUE(Ui.Errors().empty());
  EXPECT_TRUE(Ui.Log.empty());
}

TEST_F(CrosstabTest, OccurrencesPerCaseAndTextVariable) {
  MakeFruitTable();
  CountAll();
  Table("SCORE", TabulateFrequency);
  // APPLE: record 1 twice in TEXT and once in NOTE, record 3 in TEXT, record 5 in NOTE.
  EXPECT_EQ(Session.Crosstab.Rows.Occurrences(0),
            (std::vector<Occurrence>{{0, 1, 2}, {0, 2, 1}, {2, 1, 1}, {4, 2, 1}}));
}

TEST_F(CrosstabTest, ChartRequestFromTheShownRows) {
  MakeFruitTable();
  CountAll();
  Table("SCORE", TabulateFrequency, DisplayRowPercent);
  const ChartRequest request = ChartRequestFor(Session, Options, {2, 0});
  EXPECT_EQ(request.Title, "Row percent of frequency by SCORE");
  EXPECT_EQ(request.LeftAxisTitle, "Row percent");
  EXPECT_EQ(request.BottomAxisTitle, "SCORE");
  EXPECT_EQ(request.DepthAxisTitle, "Categories");
  EXPECT_EQ(request.Labels, (std::vector<std::string>{"-1", "2.5", "900000", "1000000.75"}));
  ASSERT_EQ(request.Series.size(), 2u);
  EXPECT_EQ(request.Series[0].Title, "PLUM");
  EXPECT_EQ(request.Series[0].Values, (std::vector<double>{25, 0, 25, 50}));
  EXPECT_EQ(request.Series[1].Title, "APPLE");
}

TEST_F(CrosstabTest, ChartLeavesOutEveryStatisticColumn) {
  // Two columns for a statistic, one for an agreement coefficient: none of them is charted.
  MakeFruitTable();
  CountAll();
  Options.StatType = StatTauB;
  Grid grid = Table("SCORE", TabulateFrequency);
  ASSERT_EQ(grid[0].size(), 7u);
  cluster::ChartModel chart = cluster::ChartOfRows(ChartRequestFor(Session, Options, {0}), false);
  EXPECT_EQ(chart.Series[0].Points.size(), 4u);
  EXPECT_EQ(chart.Series[0].Points.back().Label, "1000000.75");

  Options.AgreeType = AgreeKappa;
  grid = Table("<variables>", TabulateFrequency);
  ASSERT_EQ(grid[0].size(), 4u);  // item, TEXT, NOTE, the coefficient
  chart = cluster::ChartOfRows(ChartRequestFor(Session, Options, {0, 1}), false);
  ASSERT_EQ(chart.Series.size(), 2u);
  EXPECT_EQ(chart.Series[0].Title, grid[1][0]);
  ASSERT_EQ(chart.Series[0].Points.size(), 2u);
  EXPECT_EQ(chart.Series[0].Points[1].Label, grid[0][2]);
  EXPECT_EQ(chart.Series[0].Points[1].Y, std::stod(grid[1][2]));
}

TEST_F(CrosstabTest, StatisticColumnsTailsAndTheirOrder) {
  // Tau-b of the absolute counts by SCORE (scipy's kendalltau on the five records: APPLE 0.354,
  // one-tailed p 0.210; PEAR -0.136, p 0.384; PLUM 0.471, p 0.141).
  MakeFruitTable();
  CountAll();
  Options.StatType = StatTauB;
  Options.RelFreq = false;
  Grid grid = Table("SCORE", TabulateFrequency);
  ASSERT_EQ(grid[0].size(), 7u);
  EXPECT_EQ(grid[0][5], "Tau-b");
  EXPECT_EQ(grid[0][6], "P (1-tail)");
  EXPECT_EQ(grid[1], (std::vector<std::string>{"APPLE", "", "3", "1", "1", "0.354", "0.210"}));
  EXPECT_EQ(grid[2][5] + " " + grid[2][6], "-0.136 0.384");
  EXPECT_EQ(grid[3][5] + " " + grid[3][6], "0.471 0.141");
  EXPECT_TRUE(Session.Crosstab.StatisticsComputed);
  // Two tails double the shown probability without computing again.
  Options.TwoTails = true;
  grid = Shown();
  EXPECT_EQ(grid[0][6], "P (2-tails)");
  EXPECT_EQ(grid[1][6], "0.420");
  // "Statistics" orders by the stored values, ascending; the texts stay as computed.
  ASSERT_EQ(SortTableListItems(Options, Session).size(), 6u);
  SortTableListChange(Session, Options, SortStatistics);
  grid = Shown();
  EXPECT_EQ(grid[1][0] + grid[2][0] + grid[3][0], "PEARAPPLEPLUM");
  EXPECT_EQ(grid[2][5], "0.354");
  // The report writes the columns as shown.
  std::vector<std::string> lines;
  CrosstabMatrixSection().Append(lines, {Session, Options});
  EXPECT_EQ(lines[1], " Word frequency by SCORE sorted by Statistics (Count)");
  EXPECT_NE(lines[3].find("  Tau-b   P (2-tails)"), std::string::npos) << lines[3];
  // Chi-square's probability is an upper tail whatever the tails.
  Options.StatType = StatChiSquare;
  Options.TwoTails = false;
  grid = Table("SCORE", TabulateFrequency);
  EXPECT_EQ(grid[0][6], "P (2-tails)");
}

TEST_F(CrosstabTest, ReportSectionWritesTheGridAsShown) {
  MakeFruitTable();
  CountAll();
  Table("SCORE", TabulateFrequency, DisplayCount);
  SortTableListChange(Session, Options, SortWordFrequency);
  std::vector<std::string> lines;
  CrosstabMatrixSection().Append(lines, {Session, Options});
  const std::vector<std::string> expected = {
      "",
      " Word frequency by SCORE sorted by Word frequency (Count)",
      "",
      std::string(15, ' ') + "    -1    " + "   2.5    " + "  900000  " + "1000000.75",
      "",
      "          APPLE" + std::string(10, ' ') + "      3   " + "      1   " + "      1   ",
      "           PLUM" + std::string("      1   ") + std::string(10, ' ') + "      1   " +
          "      2   ",
      "           PEAR" + std::string("      1   ") + "      1   " + std::string(10, ' ') +
          "      1   "};
  EXPECT_EQ(lines, expected);
}

// Words of a text as the scanner finds them with the options below: a letter starts a word,
// letters and the valid characters continue it; words are upper-cased.
std::vector<std::string> Tokenize(const std::string &text, const std::string &valid) {
  const auto letter = [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0x80 && core::IsLetter(c));
  };
  std::vector<std::string> words;
  for (std::size_t i = 0; i < text.size();) {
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

void OpenFortunes(app::Session &session) {
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  const std::string path = std::string(data ? data : "tests/data") + "/fortunes/FORTUNE.DBF";
  session.DataFile = path;
  session.Table = xbase::Table::Open(path, xbase::OpenMode::Shared, true);
  session.CurrentOrder = xbase::IndexOrder::Build(*session.Table, "MAIN", "RECNO()", "");
  session.TextVariables = {"TEXT"};
  session.CrossVariables = {"TOPIC"};
  session.VariableInfoList = {app::ReadVariableInfo(path, "TEXT"),
                              app::ReadVariableInfo(path, "TOPIC")};
  session.CrossWithItems = {"<other words>", "<cases number>", "TOPIC"};
}

TEST_F(CrosstabTest, FortuneWordsByTopicMatchIndependentCounts) {
  OpenFortunes(Session);
  const std::string path = Session.DataFile;
  CountAll();

  // Counted here: per topic, the tokens of its records and the frequency of a few words.
  const std::vector<std::string> words = {"LOVE", "COMPUTER", "THE", "LAW"};
  std::map<int, long> tokens;
  std::map<std::pair<std::string, int>, long> counts;
  {
    auto table = xbase::Table::Open(path, xbase::OpenMode::Shared, true);
    const int text = table->FieldIndex("TEXT"), topic = table->FieldIndex("TOPIC");
    for (uint32_t r = 1; r <= table->RecordCount(); ++r) {
      table->GoTo(r);
      const int t = static_cast<int>(table->FieldNumber(topic));
      for (const std::string &w : Tokenize(table->FieldText(text), Options.ValidChar2)) {
        ++tokens[t];
        if (std::find(words.begin(), words.end(), w) != words.end()) ++counts[{w, t}];
      }
    }
  }
  ASSERT_EQ(tokens.size(), 43u);

  Table("TOPIC", TabulateFrequency, DisplayCount);
  const CrosstabGrid grid(Session, Options);
  ASSERT_EQ(grid.ColumnCount(), 44);
  EXPECT_EQ(grid.Text(0, 1), "art");
  EXPECT_EQ(grid.Text(0, 43), "zippy");
  for (int row = 1; row < grid.RowCount(); ++row) {
    const std::string &item = grid.Item(row);
    if (std::find(words.begin(), words.end(), item) == words.end()) continue;
    for (int topic = 1; topic <= 43; ++topic)
      EXPECT_EQ(grid.Count(row, topic), double(counts[{item, topic}])) << item << " " << topic;
  }
  // "Percent of total words": of the tokens in the topic's records.
  Options.DisplayStat = DisplayWords;
  const CrosstabGrid percent(Session, Options);
  for (int row = 1; row < percent.RowCount(); ++row) {
    if (percent.Item(row) != "LOVE") continue;
    for (int topic : {3, 21}) {
      char text[32];
      std::snprintf(text, sizeof text, "%3.1f%%",
                    100.0 * double(counts[{"LOVE", topic}]) / double(tokens[topic]));
      EXPECT_EQ(percent.Text(row, topic), text) << topic;
    }
  }
}

TEST_F(CrosstabTest, FortuneStatisticsMatchScipy) {
  // tests/data/stats/fortune_reference.tsv: scipy on per-record counts of the script's own
  // tokenizer (word, tabulation, relative, statistic index, statistic, one-tailed probability).
  OpenFortunes(Session);
  CountAll();
  // Only the rows of the words checked are tabulated (as after Ctrl+Delete of all others): their
  // counts and statistics do not depend on the other rows.
  core::TS_StringList &included = Session.Engine.Dictionary.IncludedWords;
  for (int i = included.Count() - 1; i >= 0; --i)
    if (!std::set<std::string>{"LOVE", "COMPUTER", "LAW", "WOMAN", "THE"}.count(included[i]))
      included.Delete(i);
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  std::ifstream in(std::string(data ? data : "tests/data") + "/stats/fortune_reference.tsv");
  struct Expected {
    std::string Word;
    int Kelvanor, Relative, Index;
    double Statistic, P;
  };
  std::vector<Expected> expected;
  for (Expected e; in >> e.Word >> e.Kelvanor >> e.Relative >> e.Index >> e.Statistic >> e.P;)
    expected.push_back(e);
  ASSERT_EQ(expected.size(), 80u);
  for (const Expected &e : expected) {
    Options.StatType = e.Index;
    Options.RelFreq = e.Relative != 0;
    Table("TOPIC", e.Kelvanor);
    const CrosstabState &state = Session.Crosstab;
    const auto at = std::find(state.RowItems.begin(), state.RowItems.end(), e.Word);
    ASSERT_NE(at, state.RowItems.end()) << e.Word;
    const RowStatisticValue &value = state.Statistics[std::size_t(at - state.RowItems.begin())];
    const std::string what = e.Word + " " + std::to_string(e.Kelvanor) + " " +
                             std::to_string(e.Relative) + " " + std::to_string(e.Index);
    ASSERT_EQ(value.State, RowStatisticValue::Computed) << what;
    EXPECT_NEAR(value.Statistic, e.Statistic, 1e-8 * std::max(1.0, std::fabs(e.Statistic))) << what;
    ASSERT_TRUE(value.HasP) << what;
    EXPECT_NEAR(value.P, e.P, 2e-7) << what;
  }
}

class AustenTest : public CrosstabTest {
 protected:
  void Check(const std::string &variable) {
    // tests/data/stats/austen_reference.tsv: scipy on the script's own per-record counts (variable,
    // word, tabulation, relative, statistic index, statistic, one-tailed probability). CHAPTER 0 is
    // that variable's declared missing value: the front matter is no case of the table by CHAPTER.
    const char *data = std::getenv("KELVANOR_TEST_DATA");
    const std::string path = std::string(data ? data : "tests/data") + "/austen/AUSTEN.DBF";
    struct Expected {
      std::string Variable, Word;
      int Kelvanor, Relative, Index;
      double Statistic, P;
    };
    std::vector<Expected> expected;
    std::ifstream in(std::string(data ? data : "tests/data") + "/stats/austen_reference.tsv");
    for (Expected e;
         in >> e.Variable >> e.Word >> e.Kelvanor >> e.Relative >> e.Index >> e.Statistic >> e.P;)
      expected.push_back(e);
    ASSERT_EQ(expected.size(), 160u);
    Session.DataFile = path;
    Session.Table = xbase::Table::Open(path, xbase::OpenMode::Shared, true);
    Session.CurrentOrder = xbase::IndexOrder::Build(*Session.Table, "MAIN", "RECNO()", "");
    Session.TextVariables = {"TEXT"};
    Session.CrossVariables = {variable};
    Session.VariableInfoList = {app::ReadVariableInfo(path, "TEXT"),
                                app::ReadVariableInfo(path, variable)};
    Session.CrossWithItems = {"<other words>", "<cases number>", variable};
    CountAll();
    core::TS_StringList &included = Session.Engine.Dictionary.IncludedWords;
    for (int i = included.Count() - 1; i >= 0; --i)
      if (!std::set<std::string>{"ELIZABETH", "LOVE", "THE", "MONEY", "SISTER"}.count(included[i]))
        included.Delete(i);
    ASSERT_EQ(included.Count(), 5);
    for (const Expected &e : expected) {
      if (e.Variable != variable) continue;
      Options.StatType = e.Index;
      Options.RelFreq = e.Relative != 0;
      Table(variable, e.Kelvanor);
      const CrosstabState &state = Session.Crosstab;
      const auto at = std::find(state.RowItems.begin(), state.RowItems.end(), e.Word);
      ASSERT_NE(at, state.RowItems.end()) << e.Word;
      const RowStatisticValue &value = state.Statistics[std::size_t(at - state.RowItems.begin())];
      const std::string what = variable + " " + e.Word + " " + std::to_string(e.Kelvanor) + " " +
                               std::to_string(e.Relative) + " " + std::to_string(e.Index);
      ASSERT_EQ(value.State, RowStatisticValue::Computed) << what;
      EXPECT_NEAR(value.Statistic, e.Statistic, 1e-8 * std::max(1.0, std::fabs(e.Statistic)))
          << what;
      ASSERT_TRUE(value.HasP) << what;
      EXPECT_NEAR(value.P, e.P, 2e-7) << what;
    }
  }
};

TEST_F(AustenTest, StatisticsByChapterMatchScipy) {
  Check("CHAPTER");
}

TEST_F(AustenTest, StatisticsByBookMatchScipy) {
  Check("BOOK");
}

TEST_F(CrosstabTest, FortuneAgreementBetweenTextAndSourceMatchesTheScript) {
  // tests/data/stats/agreement_reference.tsv ("fortune" lines): TEXT and SOURCE as two coders,
  // every measure from its textbook form on the per-record counts of the script's own tokenizer
  // (word, tabulation, measure index, value).
  OpenFortunes(Session);
  const std::string path = Session.DataFile;
  Session.TextVariables = {"TEXT", "SOURCE"};
  Session.CrossVariables = {};
  Session.VariableInfoList = {app::ReadVariableInfo(path, "TEXT"),
                              app::ReadVariableInfo(path, "SOURCE")};
  Session.CrossWithItems = {"<other words>", "<cases number>", "<variables>"};
  CountAll();
  const std::set<std::string> words = {"THE", "LARRY", "STARDATE", "TAO", "LOVE"};
  core::TS_StringList &included = Session.Engine.Dictionary.IncludedWords;
  for (int i = included.Count() - 1; i >= 0; --i)
    if (!words.count(included[i])) included.Delete(i);
  ASSERT_EQ(included.Count(), 5);
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  std::ifstream in(std::string(data ? data : "tests/data") + "/stats/agreement_reference.tsv");
  int checked = 0;
  for (std::string kind, word; in >> kind;) {
    if (kind != "fortune") {
      std::getline(in, word);
      continue;
    }
    int kelvanor = 0, index = 0;
    double expected = 0;
    in >> word >> kelvanor >> index >> expected;
    Options.AgreeType = index;
    Table("<variables>", kelvanor);
    const CrosstabState &state = Session.Crosstab;
    const auto at = std::find(state.RowItems.begin(), state.RowItems.end(), word);
    ASSERT_NE(at, state.RowItems.end()) << word;
    const RowStatisticValue &value = state.Statistics[std::size_t(at - state.RowItems.begin())];
    const std::string what = word + " " + std::to_string(kelvanor) + " " + std::to_string(index);
    ASSERT_EQ(value.State, RowStatisticValue::Computed) << what;
    EXPECT_NEAR(value.Statistic, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
    ++checked;
  }
  EXPECT_EQ(checked, 80);
}

TEST(GridSection, PagesOfFifteenColumnsAndWideCells) {
  // 16 value columns: two pages; one cell of 8 characters widens its column on its page only.
  output::GridCells grid;
  grid.Rows = 2;
  grid.Columns = 17;
  grid.Text = [](int row, int column) -> std::string {
    if (column == 0) return row == 0 ? "" : "item";
    if (row == 0) return "C" + std::to_string(column);
    return column == 16 ? "12345678" : std::to_string(column);
  };
  std::vector<std::string> lines;
  output::AppendGridSection(lines, " T", grid);
  std::string header1 = std::string(15, ' '), row1 = "           item";
  for (int c = 1; c <= 15; ++c) {
    header1 += output::Centre("C" + std::to_string(c), 10);
    row1 += output::RightJustify(std::to_string(c), 7) + "   ";
  }
  const std::vector<std::string> expected = {"", " T",
                                             "", "    Page 1 of 2",
                                             "", header1,
                                             "", row1,
                                             "", "    Page 2 of 2",
                                             "", std::string(15, ' ') + "    C16    ",
                                             "", "           item12345678   "};
  EXPECT_EQ(lines, expected);
}

// Rows of a few records far apart (a condition kept records 900000, 5 and 70000, read in that
// order), two text variables: the groups find every row's case without an array over all
// record numbers, and replay the reading order.
TEST(ItemRowsTest, SparseRecordNumbersAndTwoTextVariables) {
  engine::EngineLists lists;
  lists.RecordRows.SetItem(0, "A");
  lists.RecordRows.SetItem(1, "B");
  lists.RecordRows.SetItem(2, "GONE");
  struct RowIn {
    int32_t Item;
    int Variable;
    int32_t Frequency;
  };
  const std::vector<std::pair<uint32_t, std::vector<RowIn>>> records = {
      {900000, {{0, 1, 2}, {2, 1, 1}, {1, 2, 1}, {0, 2, 3}}},
      {5, {{1, 1, 1}}},
      {70000, {{0, 1, 1}, {0, 1, 4}}}};
  for (const auto &[record, rows] : records) {
    lists.RecordRows.BeginRecord(record, "", 2);
    lists.RecordRows.Append(engine::RecordRowList::MarkerId, 1, 0, 0, 1);
    for (const RowIn &row : rows)
      lists.RecordRows.Append(row.Item, row.Variable, 1, row.Frequency, 2);
    lists.Cases.Add(record, 10, {});
  }
  ItemRows grouped;
  grouped.Build(lists, {"B", "A"});
  EXPECT_EQ(grouped.Occurrences(1), (std::vector<Occurrence>{{0, 1, 2}, {0, 2, 3}, {2, 1, 5}}));
  EXPECT_EQ(grouped.Occurrences(0), (std::vector<Occurrence>{{0, 2, 1}, {1, 1, 1}}));
  std::vector<std::vector<int>> order;
  grouped.ForEachInReadingOrder([&](int32_t item, int32_t c, int32_t v, double f) {
    order.push_back({item, c, v, int(f)});
  });
  EXPECT_EQ(
      order,
      (std::vector<std::vector<int>>{
          {1, 0, 1, 2}, {0, 0, 2, 1}, {1, 0, 2, 3}, {0, 1, 1, 1}, {1, 2, 1, 1}, {1, 2, 1, 4}}));
  EXPECT_LT(grouped.MemoryBytes(), std::size_t(4096));

  // A row of a record that is not among the cases.
  lists.RecordRows.BeginRecord(6, "", 2);
  lists.RecordRows.Append(0, 1, 1, 1, 1);
  EXPECT_THROW(grouped.Build(lists, {"A"}), std::runtime_error);
}

}  // namespace
}  // namespace kelvanor::stats

/*
 * Exercises the record filter: how the expression editor inserts tokens, how filter history is
 * kept in the option file, how filter counts compare with expected counts over copied fixture
 * tables, that any failure leaves the previous filter in force, and how content-code filters are
 * built from a dictionary. Tests get a session either from CopiedTable (a fixture table opened as
 * at start-up) or from RecordFilterTest (a small table built in code). They then call
 * ApplyRecordFilter and inspect Session.CurrentOrder, the panel text and the filter texts. Content
 * codes need MarkRecountNeeded and then PrepareFilterCodes before a code is applied.
 */
#include "output/record_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/settings_store.h"
#include "app/startup.h"
#include "core/ini_file.h"
#include "engine/counting_fixture.h"

namespace kelvanor::output {
namespace {

namespace fs = std::filesystem;

// Fixture paths come from KELVANOR_TEST_DATA, else from "tests/data" relative to the working
// directory.
std::string TestData(const std::string &name) {
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  return std::string(data ? data : "tests/data") + "/" + name;
}

// --- Token insertion -------------------------------------------------------------------------

struct TokenCase {
  // The text with its selection before the token, as offset and length: {"X .AND. AGE > 3", 8, 7}
  // selects "AGE > 3".
  ExpressionEdit Before;
  std::string Token;  // a button caption, a list item (" " + text), or "#d" for digit d
  ExpressionEdit After;
};

// Each case gives the editor state before, one token, and the exact text and selection expected
// after.
TEST(RecordFilterTokens, InsertionRules) {
  const std::vector<TokenCase> cases = {
      // A bracket wraps the selection, with a space unless it starts the text or follows one.
      {{"X .AND. AGE > 3", 8, 7}, "(   )", {"X .AND. (AGE > 3)", 9, 7}},
      {{"AGE > 3", 0, 7}, "(   )", {"(AGE > 3)", 1, 7}},
      {{"", 0, 0}, "(   )", {"( )", 1, 1}},
      {{"X=AGE > 3", 2, 7}, "(   )", {"X= (AGE > 3)", 4, 7}},
      // Quotes wrap a selection and select its inside; empty quotes put the caret between them.
      {{"NAME = abc", 7, 3}, "'   '", {"NAME = 'abc'", 8, 3}},
      {{"NAME =", 6, 0}, "'   '", {"NAME = ''", 8, 0}},
      // A function selects its argument placeholder.
      {{"", 0, 0}, " SUBSTR(string,start,length)", {"SUBSTR(string,start,length)", 7, 19}},
      {{"X $", 3, 0}, " SUBSTR(string,start,length)", {"X $ SUBSTR(string,start,length)", 11, 19}},
      {{"AGE", 3, 0}, " RECNO()", {"AGE RECNO()", 10, 0}},
      // Operators: a leading space unless at the start or after a space; the selection replaced.
      {{"AGE", 3, 0}, ">=", {"AGE >=", 6, 0}},
      {{"AGE ", 4, 0}, ".AND.", {"AGE AND", 7, 0}},
      {{"AGE < 3", 4, 1}, "<>", {"AGE <> 3", 6, 0}},
      {{"", 0, 0}, ".NOT.", {"NOT", 3, 0}},
      // Digits follow a digit or point directly, else a space; the decimal button writes ".".
      {{"AGE >", 5, 0}, "#4", {"AGE > 4", 7, 0}},
      {{"AGE > 4", 7, 0}, "#2", {"AGE > 42", 8, 0}},
      {{"AGE > 42", 8, 0}, "#.", {"AGE > 42.", 9, 0}},
      {{"AGE > 42.", 9, 0}, "#5", {"AGE > 42.5", 10, 0}},
      {{"AGE > 99", 6, 2}, "#7", {"AGE > 7", 7, 0}},
      // "3" is a plain token: no space before it, whatever precedes.
      {{"AGE > 4", 7, 0}, "#3", {"AGE > 43", 8, 0}},
      {{"AGE >", 5, 0}, "#3", {"AGE >3", 6, 0}},
      {{"AGE > 99", 6, 2}, "#3", {"AGE > 3", 7, 0}},
  };
  // Dispatch: "#d" goes to InsertDigit, a list item with its leading space goes to InsertToken as
  // it is, and a button caption goes through TokenForButton first.
  for (const TokenCase &c : cases) {
    SCOPED_TRACE(c.Before.Text + " + " + c.Token);
    ExpressionEdit after;
    if (c.Token.size() == 2 && c.Token[0] == '#')
      after = InsertDigit(c.Before, c.Token[1]);
    else if (c.Token.front() == ' ')
      after = InsertToken(c.Before, c.Token);
    else
      after = InsertToken(c.Before, TokenForButton(c.Token));
    // The selection is compared as well as the text, because the next insertion starts from it.
    EXPECT_EQ(after.Text, c.After.Text);
    EXPECT_EQ(after.SelStart, c.After.SelStart);
    EXPECT_EQ(after.SelLength, c.After.SelLength);
  }
}

// --- History ---------------------------------------------------------------------------------

TEST(RecordFilterHistory, KeepsTwentyNewestFirstAndQuotedEntriesReadBack) {
  // A fresh folder under KELVANOR_TEST_OUT, so history from an earlier run cannot leak in.
  const std::string folder = std::string(std::getenv("KELVANOR_TEST_OUT")) + "/filter-history/";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string file = folder + "DATA.OPT";
  {
    // A foreign section written with CRLF endings, so the test can check that writing the history
    // keeps the rest of the file.
    std::ofstream out(file, std::ios::binary);
    out << "[Other]\r\nKey=1\r\n";
  }
  std::vector<std::string> history;
  // After 21 pushes the list holds 21 down to 2, and 1 has been dropped. "AGE > 5" then moves up
  // instead of repeating. The quoted entry then pushes out 2: quoted, 5, 21..6, 4, 3 makes 20
  // entries.
  for (int i = 1; i <= 21; ++i) AddToFilterHistory(history, "AGE > " + std::to_string(i));
  AddToFilterHistory(history, "AGE > 5");  // an equal older entry moves to the top
  // Double quotes inside the entry check that the value survives the round trip through the ini
  // file.
  const std::string quoted = R"("A" $ HEADING .OR. TOPIC = "1")";
  AddToFilterHistory(history, quoted);
  ASSERT_EQ(history.size(), 20u);
  WriteFilterHistory(file, history);

  const std::vector<std::string> read = ReadFilterHistory(file);
  ASSERT_EQ(read.size(), 20u);
  EXPECT_EQ(read[0], quoted);
  EXPECT_EQ(read[1], "AGE > 5");
  EXPECT_EQ(read[2], "AGE > 21");
  EXPECT_EQ(read[19], "AGE > 3");  // 1 and 2 were pushed out
  const core::IniFile ini(file);
  EXPECT_FALSE(ini.ValueExists(FilterSection, "Filter21"));
  EXPECT_EQ(ini.ReadInteger("Other", "Key", 0), 1);  // the rest of the file is kept

  // A 21st key written by an older version is dropped from the file at the next write.
  core::IniFile withExtra(file);
  withExtra.WriteString(FilterSection, "Filter21", "OLD");
  withExtra.UpdateFile();
  WriteFilterHistory(file, ReadFilterHistory(file));
  EXPECT_FALSE(core::IniFile(file).ValueExists(FilterSection, "Filter21"));
}

// --- Filter counts over the fixture tables ------------------------------------------------------

// A fixture table copied into a fresh folder (with its memo file) and opened as at start-up.
struct CopiedTable {
  // The session, options and scripted UI handed to ApplyRecordFilter for this table.
  app::Session Session;
  app::Options Options;
  app::ScriptedUserInterface Ui;

  // The folder name keeps each copy, and so its index and option files, apart from every other
  // test's copy.
  explicit CopiedTable(const std::string &relative, const std::string &folderName) {
    const std::string folder =
        std::string(std::getenv("KELVANOR_TEST_OUT")) + "/filter-tables/" + folderName + "/";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path source = TestData(relative);
    // The memo file is copied too when present, whether it has the .FPT or the .DBT extension.
    for (const char *ext : {".DBF", ".FPT", ".DBT"}) {
      fs::path from = source;
      from.replace_extension(ext);
      if (fs::exists(from)) fs::copy_file(from, folder + from.filename().string());
    }
    Session.DataFile = folder + source.filename().string();
    // Program and temp folders point at the copy, so files the filter writes land beside it.
    Session.ProgramFolder = Session.TempFolder = folder;
    Session.TextVariables = {"TEXT"};
    app::OpenDataTable(Session, true);
    app::ChooseIndex(Session, "");
    // Substitution and exclusion are switched off, so the kept records depend on the expression
    // alone.
    Options.SubstitutionActive = false;
    Options.ExclusionActive = false;
  }
};

TEST(RecordFilterCounts, ExpressionsKeepTheRecordsAnIndependentReaderCounts) {
  // Each line holds the table path, the expression and the expected record count, separated by
  // tabs.
  std::ifstream in(TestData("filters/filter_counts.tsv"));
  ASSERT_TRUE(in) << "filter_counts.tsv";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string table, expression, count;
    std::getline(fields, table, '\t');
    std::getline(fields, expression, '\t');
    std::getline(fields, count, '\t');
    SCOPED_TRACE(table + ": " + expression);
    // A new folder per case, so an index file from one case never carries into the next.
    CopiedTable t(table, "case" + std::to_string(++cases));
    const FilterResult result =
        ApplyRecordFilter(t.Session, t.Options, t.Ui, FilterRequest{expression});
    ASSERT_EQ(result.Status, FilterStatus::Applied) << testing::PrintToString(t.Ui.Log);
    EXPECT_EQ(t.Session.CurrentOrder.Count(), std::stoul(count));
    EXPECT_TRUE(result.IndexFileKept);
  }
  // The case count guards against a shortened data file passing unnoticed.
  EXPECT_EQ(cases, 19);
}

TEST(RecordFilterCounts, TheIndexFileGivesTheSameFilterAtTheNextStart) {
  CopiedTable t("austen/AUSTEN.DBF", "restart");
  // The surrounding spaces are trimmed: the panel and the history both show "BOOK = 2".
  ASSERT_EQ(ApplyRecordFilter(t.Session, t.Options, t.Ui, FilterRequest{"  BOOK = 2  "}).Status,
            FilterStatus::Applied);
  EXPECT_EQ(t.Session.RecordCountText, "2116/10298 records (BOOK = 2)");
  EXPECT_TRUE(t.Session.RecountPending);
  EXPECT_EQ(ReadFilterHistory(app::OptionFileOf(t.Session.DataFile)),
            std::vector<std::string>{"BOOK = 2"});

  // A second session on the same data file must read the filter back from the index file the first
  // one wrote.
  app::Session next;
  next.DataFile = t.Session.DataFile;
  app::OpenDataTable(next, true);
  app::ChooseIndex(next, "");
  EXPECT_EQ(next.CurrentOrder.Records(), t.Session.CurrentOrder.Records());
  EXPECT_TRUE(next.HasHostFilter);
  EXPECT_EQ(next.HostFilterText, "BOOK = 2");
  EXPECT_EQ(next.CurrentOrder.Tag(), "AUSTEN");

  // "&Ignore": the MAIN order of every record that is not deleted; no filter text shown.
  ASSERT_EQ(
      ApplyRecordFilter(t.Session, t.Options, t.Ui, FilterRequest{"", "", "", {}, false, true})
          .Status,
      FilterStatus::Applied);
  EXPECT_EQ(t.Session.CurrentOrder.Tag(), "MAIN");
  EXPECT_EQ(t.Session.CurrentOrder.Condition(), "!DELETED()");
  // The 51 deleted records (10298 − 10247) are left out.
  EXPECT_EQ(t.Session.RecordCountText, "10247/10298 records");
  // An empty expression applied: the data file's tag, every record, the full count.
  ASSERT_EQ(ApplyRecordFilter(t.Session, t.Options, t.Ui, FilterRequest{""}).Status,
            FilterStatus::Applied);
  EXPECT_EQ(t.Session.CurrentOrder.Tag(), "AUSTEN");
  // The data file's own tag gives the same 10247 as "!DELETED()", so it also leaves out deleted
  // records.
  EXPECT_EQ(t.Session.CurrentOrder.Count(), 10247u);
}

TEST(RecordFilterCounts, IndexFileThatCannotBeWrittenLeavesTheFilterInForceAndSaysSo) {
  CopiedTable t("xbase/DB3MEMO.DBF", "noindex");
  // The index path lies inside a folder that does not exist, so keeping the index file fails. The
  // filter is still applied and the last log line says so.
  t.Session.IndexFile = t.Session.TempFolder + "missing-folder/DB3MEMO.IDX";
  const FilterResult result = ApplyRecordFilter(t.Session, t.Options, t.Ui, FilterRequest{"OK"});
  EXPECT_EQ(result.Status, FilterStatus::Applied);
  EXPECT_FALSE(result.IndexFileKept);
  EXPECT_EQ(t.Session.CurrentOrder.Count(), 1u);
  ASSERT_FALSE(t.Ui.Log.empty());
  EXPECT_NE(t.Ui.Log.back().find("could not be kept in"), std::string::npos);
}

// --- Failures keep the filter in force ----------------------------------------------------------

class RecordFilterTest : public engine::testing::CountingFixture {
 protected:
  // The third field is GROUP, with values 1, 2, 0, 1, 2 for records 1 to 5, so "GROUP = 1" keeps
  // records 1 and 4.
  void MakeFoodTable() {
    MakeTable({{"an apple a day", "", "1"},
               {"bananas and cats", "", "2"},
               {"a hot dog", "", "0"},
               {"the dog barks", "", "1"},
               {"nothing here", "", "2"}});
    Session.IndexFile = Folder + "DATA.IDX";
  }
  FilterResult Apply(FilterRequest request) {
    return ApplyRecordFilter(Session, Options, Ui, request);
  }
  // Record numbers start at 1, in the current order's sequence.
  std::vector<uint32_t> Kept() const { return Session.CurrentOrder.Records(); }
};

TEST_F(RecordFilterTest, InvalidExpressionChangesNothingAndGivesTheErrorPosition) {
  MakeFoodTable();
  ASSERT_EQ(Apply({"GROUP = 1"}).Status, FilterStatus::Applied);
  const std::string panel = Session.RecordCountText;
  // Each expression is rejected before any record is visited. The order, the host filter text and
  // the panel stay as "GROUP = 1" left them.
  for (const char *bad : {"GROUP >", "GROUP + 1", "NOSUCH = 1"}) {
    SCOPED_TRACE(bad);
    const FilterResult result = Apply({bad});
    EXPECT_EQ(result.Status, FilterStatus::Invalid);
    EXPECT_EQ(Ui.Errors().back(), "Invalid expression");
    EXPECT_EQ(Kept(), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(Session.HostFilterText, "GROUP = 1");
    EXPECT_EQ(Session.RecordCountText, panel);
  }
  EXPECT_EQ(Apply({"NOSUCH = 1"}).ErrorPosition, 0u);
  // ErrorPosition is a 0-based offset: "GROUP = 1 .AND. " is 16 characters, so the unknown name
  // starts at 16.
  EXPECT_EQ(Apply({"GROUP = 1 .AND. NOSUCH"}).ErrorPosition, 16u);
}

TEST_F(RecordFilterTest, EvaluationErrorDuringTheBuildKeepsThePreviousFilter) {
  MakeFoodTable();
  ASSERT_EQ(Apply({"GROUP = 1"}).Status, FilterStatus::Applied);
  // Cleared so the test can see that a failed build does not set it again.
  Session.RecountPending = false;
  const std::string panel = Session.RecordCountText;
  // Record 3 has GROUP 0, so the division fails there mid-build and the message names record 3.
  const FilterResult result = Apply({"10 / GROUP > 1"});
  EXPECT_EQ(result.Status, FilterStatus::Failed);
  EXPECT_EQ(Kept(), (std::vector<uint32_t>{1, 4}));
  EXPECT_EQ(Session.HostFilterText, "GROUP = 1");
  EXPECT_EQ(Session.RecordCountText, panel);
  EXPECT_FALSE(Session.RecountPending);
  ASSERT_FALSE(Ui.Errors().empty());
  EXPECT_EQ(Ui.Errors().back().rfind("The filter was not applied: record 3", 0), 0u)
      << Ui.Errors().back();
  // The same with a content code (the custom build visits the records itself).
  Options.SubstitutionActive = false;
  EXPECT_EQ(Apply({"10 / GROUP > 1", "DOG"}).Status, FilterStatus::Failed);
  EXPECT_EQ(Kept(), (std::vector<uint32_t>{1, 4}));
  EXPECT_EQ(Ui.Errors().back().rfind("The filter was not applied: record 3", 0), 0u);
}

TEST_F(RecordFilterTest, StopDuringAContentBuildKeepsThePreviousFilter) {
  // Forty records all holding "dog", so a content build runs long enough for the stop request to
  // arrive.
  std::vector<engine::testing::FixtureRecord> records(40, {"dog"});
  MakeTable(records);
  Session.IndexFile = Folder + "DATA.IDX";
  ASSERT_EQ(Apply({"RECNO() < 5"}).Status, FilterStatus::Applied);
  // The pending-message hook asks for a stop during the build. The old order {1..4} must stay, and
  // the busy and stoppable nesting must return to 0.
  Ui.OnPendingMessages = [](app::ScriptedUserInterface &ui) { ui.StopRequested = true; };
  EXPECT_EQ(Apply({"", "DOG"}).Status, FilterStatus::Failed);
  EXPECT_EQ(Kept(), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(Session.CodeFilterText, "");
  EXPECT_EQ(Ui.StoppableDepth, 0);
  EXPECT_EQ(Ui.BusyDepth, 0);
}

// --- Content codes ---------------------------------------------------------------------------

TEST_F(RecordFilterTest, CodesWithWildcardAndPhraseCountBeforeAnyRun) {
  MakeFoodTable();
  // Code names start a line and patterns are tab-indented. FOOD matches records 1, 2 (BAN*) and 3
  // (HOT_DOG). ANIMAL matches 2 (CAT*) and 4. Record 3 is not ANIMAL, as "FOOD NOT ANIMAL" keeping
  // {1, 3} shows.
  UseDictionary(
      {"FOOD", "\tAPPLE (1)", "\tBAN* (1)", "\tHOT_DOG (1)", "ANIMAL", "\tCAT* (1)", "\tDOG (1)"});
  // A recount is marked so the dictionary is built before the codes are offered. The list starts
  // with "" for no code.
  app::MarkRecountNeeded(Session);
  const std::vector<std::string> codes = PrepareFilterCodes(Session, Options, Ui);
  EXPECT_EQ(codes, (std::vector<std::string>{"", "ANIMAL", "FOOD"}));

  struct Case {
    FilterRequest Request;
    std::vector<uint32_t> Kept;
    std::string Text;
  };
  // The fifth request field set to true negates code 1: NOT(FOOD) keeps 4 and 5.
  const std::vector<Case> cases = {
      {{"", "FOOD"}, {1, 2, 3}, "FOOD"},
      {{"", "FOOD", "", CodeOperator::Or, true}, {4, 5}, "NOT(FOOD)"},
      {{"", "FOOD", "ANIMAL", CodeOperator::And}, {2}, "FOOD AND ANIMAL"},
      {{"", "FOOD", "ANIMAL", CodeOperator::Or}, {1, 2, 3, 4}, "FOOD OR ANIMAL"},
      {{"", "FOOD", "ANIMAL", CodeOperator::Not}, {1, 3}, "FOOD NOT ANIMAL"},
      {{"GROUP = 1", "ANIMAL"}, {4}, "ANIMAL"},
      // A code chosen as code 2 alone is ignored: code 2 needs code 1.
      {{"", "", "ANIMAL"}, {1, 2, 3, 4, 5}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    ASSERT_EQ(Apply(c.Request).Status, FilterStatus::Applied) << testing::PrintToString(Ui.Log);
    EXPECT_EQ(Kept(), c.Kept);
    EXPECT_EQ(Session.CodeFilterText, c.Text);
  }
  Apply({"GROUP = 1", "ANIMAL"});
  // The panel joins the expression and the code with "&&".
  EXPECT_EQ(Session.RecordCountText, "1/5 records (GROUP = 1 && ANIMAL)");
  Apply({"", "FOOD"});
  int index = 0;
  // Applying FOOD records the wildcard match BAN* → BANANAS in the dictionary's pattern matches.
  EXPECT_TRUE(Session.Engine.Dictionary.PatternMatches.Find("BANANAS", index));

  // The dictionary changes: the new one is built before the codes are offered and used.
  WriteFile("OTHER.CAT", {"FOOD", "\tNOTHING (1)", "\tDAY (1)"});
  // Switching the dictionary file needs a recount. NOTHING matches record 5 and DAY matches record
  // 1, hence {1, 5}.
  Options.ChangeL = Folder + "OTHER.CAT";
  app::MarkRecountNeeded(Session);
  EXPECT_EQ(PrepareFilterCodes(Session, Options, Ui), (std::vector<std::string>{"", "FOOD"}));
  Apply({"", "FOOD"});
  EXPECT_EQ(Kept(), (std::vector<uint32_t>{1, 5}));
}

TEST_F(RecordFilterTest, WithoutTheDictionaryACodeIsAWordAndExclusionComesFirst) {
  MakeFoodTable();
  // With no dictionary, "DOG" is matched as a word: records 3 and 4.
  Apply({"", "DOG"});
  EXPECT_EQ(Kept(), (std::vector<uint32_t>{3, 4}));
  UseExclusion({"DOG"});
  // The recount lets the new exclusion list take effect before DOG is applied again.
  app::MarkRecountNeeded(Session);
  PrepareFilterCodes(Session, Options, Ui);
  Apply({"", "DOG"});
  EXPECT_TRUE(Kept().empty());
}

TEST_F(RecordFilterTest, RefreshRebuildsAConditionalOrderAndKeepsAContentOrder) {
  MakeFoodTable();
  Apply({"GROUP = 1"});
  app::ReopenDataTableForWriting(Session);
  Session.Table->GoTo(2);
  // Record 2's GROUP becomes 1, so refreshing the conditional order adds it: {1, 2, 4}.
  Session.Table->SetFieldText(2, "1");
  Session.Table->Post();
  RefreshFilterOrder(Session);
  EXPECT_EQ(Kept(), (std::vector<uint32_t>{1, 2, 4}));
  EXPECT_EQ(Session.RecordCountText, "3/5 records (GROUP = 1)");

  Apply({"", "DOG"});
  Session.Table->GoTo(1);
  Session.Table->SetMemo(0, "dog");
  Session.Table->Post();
  // A content order is not rebuilt by a refresh: record 1 now holds "dog" but stays out.
  RefreshFilterOrder(Session);
  EXPECT_EQ(Kept(), (std::vector<uint32_t>{3, 4}));
}

}  // namespace
}  // namespace kelvanor::output

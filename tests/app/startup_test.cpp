#include "app/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/scripted_user_interface.h"
#include "app/settings_store.h"
#include "xbase/index_order.h"
#include "xbase/table.h"
#include "xbase/xbase_error.h"

namespace kelvanor::app {
namespace {

namespace fs = std::filesystem;

TEST(HostFilter, TakenFromTheIndexCondition) {
  struct Case {
    const char *condition;
    bool present;
    const char *text;
  };
  for (const Case &c : std::initializer_list<Case>{
           {"!DELETED()", false, ""},
           {"", false, ""},
           {"AGE > 3 .AND. X", false, ""},  // 15 characters
           {"AGE > 30 .AND. !DELETED()", true, "AGE > 30"},
           {"(AGE > 30) AND !DELETED()", true, "AGE > 30"},
           {"(AGE>30).AND.!DELETED()", true, "AGE>30"},
           {"0123456789ABCDEF", true, ""},  // 16 characters: nothing left to show
           {"age > 30 .and. !deleted()", true, "age > 30"}}) {
    HostFilter filter = HostFilterFromCondition(c.condition);
    EXPECT_EQ(filter.Present, c.present) << c.condition;
    EXPECT_EQ(filter.Text, c.text) << c.condition;
  }
}

TEST(RecordCountPanel, ShowsCountsAndTheFilterInForce) {
  Session session;
  session.CurrentOrder = xbase::IndexOrder::Custom("T", "");
  for (uint32_t r : {1u, 4u, 9u}) session.CurrentOrder.AddKey(r);
  UpdateRecordCountPanel(session);
  EXPECT_EQ(session.RecordCountText, "3/0 records");
  EXPECT_EQ(session.RecordCountHint, " 3/0 records ");

  session.HasHostFilter = true;
  session.HostFilterText = "AGE > 30";
  UpdateRecordCountPanel(session);
  EXPECT_EQ(session.RecordCountText, "3/0 records (AGE > 30)");

  session.CodeFilterText = "NOT(LOVE)";
  UpdateRecordCountPanel(session);
  EXPECT_EQ(session.RecordCountText, "3/0 records (AGE > 30 && NOT(LOVE))");
  EXPECT_EQ(session.RecordCountHint, " 3/0 records (AGE > 30 & NOT(LOVE)) ");

  session.HostFilterText.clear();
  UpdateRecordCountPanel(session);
  EXPECT_EQ(session.RecordCountText, "3/0 records (NOT(LOVE))");

  // A filter that is not in force is not shown.
  session.HasHostFilter = false;
  UpdateRecordCountPanel(session);
  EXPECT_EQ(session.RecordCountText, "3/0 records");
}

// A data file of five records (record 3 deleted) with its host side files, in a folder of its
// own, and the program's folders beside it.
class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = fs::path(std::getenv("KELVANOR_TEST_OUT")) /
           ("app_startup_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(Root);
    for (const char *sub : {"data", "win", "prog", "tmp"}) fs::create_directories(Root / sub);
    Data = (Root / "data" / "SAMPLE.DBF").string();
    {
      auto table = xbase::Table::Create(
          Data, xbase::ParseFieldList("TEXT,C,40,0;NOTE,M,10,0;AGE,N,3,0;BOOK,N,1,0;OK,L,1,0"));
      const int ages[] = {25, 40, 35, 60, 18};
      for (int i = 0; i < 5; ++i) {
        table->Append();
        table->SetFieldText(0, "some text " + std::to_string(i + 1));
        table->SetFieldNumber(2, ages[i]);
        table->SetFieldNumber(3, i % 2 + 1);
        if (i == 2) table->SetDeleted(true);
        table->Post();
      }
      table->Close();
    }
    const fs::path fixtures = fs::path(std::getenv("KELVANOR_TEST_DATA")) / "app";
    fs::copy_file(fixtures / "SAMPLE.STR", Root / "data" / "SAMPLE.STR");
    fs::copy_file(fixtures / "SAMPLE.VLB", Root / "data" / "SAMPLE.VLB");
    Session.WindowsFolder = (Root / "win").string() + "/";
    Session.ProgramFolder = (Root / "prog").string() + "/";
    Session.TempFolder = (Root / "tmp").string() + "/";
  }

  void HostIndexName(const std::string &name) {
    std::ofstream(Root / "win" / "Dorav32.ini", std::ios::binary)
        << "[Kelvanor]\r\nIndexName=" << name << "\r\n";
  }

  // An index file over the data file with a condition, as the host writes it.
  void WriteIndex(const std::string &name, const std::string &condition) {
    auto table = xbase::Table::Open(Data, xbase::OpenMode::Shared, true);
    xbase::IndexOrder::Build(*table, "X", "RECNO()", condition)
        .WriteIdx((Root / "data" / name).string());
  }

  StartStatus Start(const std::vector<std::string> &arguments) {
    return CreateMainWindow(Session, arguments, Ui);
  }

  fs::path Root;
  std::string Data;
  app::Session Session;
  ScriptedUserInterface Ui;
};

TEST_F(StartUp, WithoutAHostIndexTheMainOrderSkipsDeletedRecords) {
  std::ofstream(Root / "prog" / "KELVANOR.OUT") << "old report";
  ASSERT_EQ(Start({Data, "TEXT"}), StartStatus::Ready);
  EXPECT_TRUE(Ui.Errors().empty());
  EXPECT_FALSE(fs::exists(Root / "prog" / "KELVANOR.OUT"));
  EXPECT_EQ(Session.IndexFile, (Root / "data" / "SAMPLE.IDX").string());
  EXPECT_EQ(Session.CurrentOrder.Tag(), "MAIN");
  EXPECT_EQ(Session.CurrentOrder.Condition(), "!DELETED()");
  EXPECT_FALSE(Session.HasHostFilter);
  EXPECT_EQ(Session.RecordCountText, "4/5 records");
  EXPECT_EQ(Session.NoteFieldItems, (std::vector<std::string>{"<none>", "TEXT", "NOTE"}));
  // Without a host index the table is held exclusively.
  EXPECT_THROW(xbase::Table::Open(Data, xbase::OpenMode::Shared, true), xbase::LockedError);
}

TEST_F(StartUp, TheHostsIndexGivesTheOrderAndTheFilterText) {
  WriteIndex("FILTER.IDX", "AGE > 30 .AND. !DELETED()");
  HostIndexName("filter");
  ASSERT_EQ(Start({Data, "TEXT"}), StartStatus::Ready);
  EXPECT_EQ(Session.IndexFile, (Root / "data" / "FILTER.IDX").string());
  EXPECT_TRUE(Session.HasHostFilter);
  EXPECT_EQ(Session.HostFilterText, "AGE > 30");
  EXPECT_EQ(Session.RecordCountText, "2/5 records (AGE > 30)");
  EXPECT_EQ(Session.RecordCountHint, " 2/5 records (AGE > 30) ");
}

TEST_F(StartUp, AMissingHostIndexFallsBackToTheDataFilesOwnIndex) {
  WriteIndex("SAMPLE.IDX", "!DELETED()");
  HostIndexName("GONE.IDX");
  ASSERT_EQ(Start({Data, "TEXT"}), StartStatus::Ready);
  EXPECT_EQ(Session.IndexFile, (Root / "data" / "SAMPLE.IDX").string());
  EXPECT_FALSE(Session.HasHostFilter);
  EXPECT_EQ(Session.RecordCountText, "4/5 records");
  // The host named an index: the table is shared.
  EXPECT_NO_THROW(xbase::Table::Open(Data, xbase::OpenMode::Shared, true));
}

TEST_F(StartUp, WithNeitherIndexTheMainOrderIsBuiltAndTheTableShared) {
  HostIndexName("GONE");
  ASSERT_EQ(Start({Data, "TEXT"}), StartStatus::Ready);
  EXPECT_EQ(Session.CurrentOrder.Tag(), "MAIN");
  EXPECT_EQ(Session.RecordCountText, "4/5 records");
  EXPECT_NO_THROW(xbase::Table::Open(Data, xbase::OpenMode::Shared, true));
}

TEST_F(StartUp, RefusalsAreShownAndNothingIsOpened) {
  EXPECT_EQ(Start({}), StartStatus::NoArguments);
  EXPECT_EQ(Start({Data}), StartStatus::NoArguments);
  EXPECT_EQ(Ui.Errors(),
            (std::vector<std::string>{"Kelvanor should be run from within DORAVEL for Windows (#0)",
                                      "No variable selected"}));
  EXPECT_EQ(Session.Table, nullptr);

  Ui.Log.clear();
  EXPECT_EQ(Start({(Root / "data" / "NOSUCH.DBF").string(), "TEXT"}), StartStatus::CannotOpen);
  ASSERT_EQ(Ui.Errors().size(), 1u);
  EXPECT_NE(Ui.Errors()[0].find("NOSUCH.DBF does not exist"), std::string::npos);

  // A name that exists but is no regular file is told apart from a missing one.
  Ui.Log.clear();
  EXPECT_EQ(Start({"/dev/zero", "TEXT"}), StartStatus::CannotOpen);
  EXPECT_EQ(Ui.Errors(),
            (std::vector<std::string>{"The data file /dev/zero is not a regular file."}));
}

TEST_F(StartUp, TheTableIsOpenForReadingUntilAnOperationWritesIt) {
  ASSERT_EQ(Start({Data, "TEXT"}), StartStatus::Ready);
  ASSERT_TRUE(Session.Table->ReadOnly());
  EXPECT_THROW(Session.Table->Append(), xbase::XbaseError);
  ReopenDataTableForWriting(Session);
  EXPECT_FALSE(Session.Table->ReadOnly());
  Session.Table->GoTo(1);
  Session.Table->SetFieldText(0, "edited");
  Session.Table->Post();
  // Still held exclusively, and the order chosen at start still serves.
  EXPECT_THROW(xbase::Table::Open(Data, xbase::OpenMode::Shared, true), xbase::LockedError);
  EXPECT_EQ(Session.CurrentOrder.Count(), 4u);
  Session.Table.reset();
  auto table = xbase::Table::Open(Data, xbase::OpenMode::Shared, true);
  table->GoTo(1);
  EXPECT_EQ(table->FieldText("TEXT"), "edited");
}

// A variable the table lacks, or a text variable that holds no text, is refused at start with
// the table's fields listed, and the table is let go.
TEST_F(StartUp, VariablesMustBeFieldsAndTextVariablesText) {
  struct Case {
    std::vector<std::string> variables;
    const char *message;
  };
  for (const Case &c : std::initializer_list<Case>{
           {{"TXT"},
            "The variable TXT is not a field of SAMPLE.DBF. Its fields are: TEXT, NOTE, AGE, "
            "BOOK, OK."},
           {{"TEXT", "/", "BOOK", "YEAR"},
            "The variable YEAR is not a field of SAMPLE.DBF. Its fields are: TEXT, NOTE, AGE, "
            "BOOK, OK."},
           {{"TEXT", "AGE"},
            "The text variable AGE is a numeric field; text variables must be character or memo "
            "fields. Those of SAMPLE.DBF are: TEXT, NOTE."},
           {{"OK"},
            "The text variable OK is a logical field; text variables must be character or memo "
            "fields. Those of SAMPLE.DBF are: TEXT, NOTE."}}) {
    Ui.Log.clear();
    std::vector<std::string> arguments{Data};
    arguments.insert(arguments.end(), c.variables.begin(), c.variables.end());
    EXPECT_EQ(Start(arguments), StartStatus::BadVariable) << c.message;
    EXPECT_EQ(Ui.Errors(), std::vector<std::string>{c.message});
    EXPECT_EQ(Session.Table, nullptr);
    EXPECT_NO_THROW(xbase::Table::Open(Data, xbase::OpenMode::Exclusive));
  }
  // Field names are matched without regard to case; any field can be tabulated against.
  Ui.Log.clear();
  EXPECT_EQ(Start({Data, "note", "/", "ok", "TEXT"}), StartStatus::Ready);
  EXPECT_TRUE(Ui.Errors().empty());
}

TEST_F(StartUp, ADamagedIndexFileIsNamedAndNothingIsOpened) {
  std::ofstream(Root / "data" / "SAMPLE.IDX", std::ios::binary) << "not an index";
  EXPECT_EQ(Start({Data, "TEXT"}), StartStatus::CannotOpen);
  ASSERT_EQ(Ui.Errors().size(), 1u);
  EXPECT_NE(Ui.Errors()[0].find("SAMPLE.IDX"), std::string::npos);
  EXPECT_EQ(Session.Table, nullptr);
  EXPECT_NO_THROW(xbase::Table::Open(Data, xbase::OpenMode::Exclusive));
}

TEST_F(StartUp, ALockedTableSaysSo) {
  auto holder = xbase::Table::Open(Data, xbase::OpenMode::Exclusive);
  EXPECT_EQ(Start({Data, "TEXT"}), StartStatus::CannotOpen);
  ASSERT_EQ(Ui.Errors().size(), 1u);
  EXPECT_NE(Ui.Errors()[0].find("locked"), std::string::npos);
  EXPECT_EQ(Session.Table, nullptr);
}

TEST_F(StartUp, RelativeDataFileIsTakenFromTheStartingFolderInAnyCase) {
  const fs::path before = fs::current_path();
  fs::current_path(Root);
  setenv("KELVANOR_HOME", (Root / "prog").c_str(), 1);
  setenv("KELVANOR_WINDIR", (Root / "win").c_str(), 1);
  app::Session fresh;
  const bool prepared = PrepareProcess(fresh, Ui);
  const fs::path working = fs::current_path();
  StartStatus status = CreateMainWindow(fresh, {"data/sample.dbf", "TEXT"}, Ui);
  fs::current_path(before);
  unsetenv("KELVANOR_HOME");
  unsetenv("KELVANOR_WINDIR");
  ASSERT_TRUE(prepared);
  EXPECT_EQ(working, Root / "prog");
  EXPECT_EQ(fresh.ProgramFolder, (Root / "prog").string() + "/");
  EXPECT_EQ(fresh.WindowsFolder, (Root / "win").string() + "/");
  EXPECT_EQ(fresh.StartFolder, Root.string());
  ASSERT_EQ(status, StartStatus::Ready);
  EXPECT_EQ(fresh.DataFile, Data);
}

TEST_F(StartUp, FirstActivationWithCrossVariables) {
  std::ofstream(Root / "tmp" / "KELVANOR.CL1") << "x";
  std::ofstream(Root / "tmp" / "KELVANOR.CL2") << "x";
  ASSERT_EQ(Start({Data, "TEXT", "NOTE", "/", "BOOK", "AGE"}), StartStatus::Ready);
  Options options;
  int hooksRun = 0;
  ActivationHooks hooks;
  hooks.CreateEngineLists = [&](app::Session &, Options &, UserInterface &) { ++hooksRun; };
  hooks.LoadDictionaries = [&](app::Session &, Options &, UserInterface &) { ++hooksRun; };
  FirstActivation(Session, options, Ui, {}, hooks);
  EXPECT_EQ(hooksRun, 2);
  EXPECT_FALSE(fs::exists(Root / "tmp" / "KELVANOR.CL1"));
  EXPECT_FALSE(fs::exists(Root / "tmp" / "KELVANOR.CL2"));
  EXPECT_EQ(Session.Caption, "Kelvanor v3.1s - " + Data);
  EXPECT_EQ(Session.CrossWithItems, (std::vector<std::string>{"<other words>", "<cases number>",
                                                              "BOOK", "AGE", "<variables>"}));
  EXPECT_EQ(options.CrossWith, 2);  // "BOOK"
  EXPECT_TRUE(Session.ChartRowEnabled);
  EXPECT_EQ(Session.KWICSortItems,
            (std::vector<std::string>{"Record number", "Keyword & Before", "Keyword & After",
                                      "Keyword & BOOK", "Keyword & AGE", "Keyword & VARIABLE",
                                      "BOOK & Keyword", "AGE & Keyword", "VARIABLE & Keyword"}));
  ASSERT_EQ(Session.VariableInfoList.size(), 4u);
  EXPECT_EQ(Session.VariableInfoList[0].Name, "TEXT");
  EXPECT_EQ(Session.VariableInfoList[2].Name, "BOOK");
  EXPECT_EQ(ValueLabel(Session, 2, "2"), "Emma, again");
  EXPECT_TRUE(IsMissingValue(Session, 3, 99));
  EXPECT_FALSE(IsMissingValue(Session, 3, 98));
  EXPECT_TRUE(Session.RecountPending);
  EXPECT_TRUE(Session.RecountEnabled);
  EXPECT_EQ(options.Show, 1);

  // Later activations do nothing.
  Session.RecountPending = false;
  FirstActivation(Session, options, Ui, {}, hooks);
  EXPECT_EQ(hooksRun, 2);
  EXPECT_FALSE(Session.RecountPending);
}

TEST_F(StartUp, FirstActivationWithOneTextVariable) {
  ASSERT_EQ(Start({Data, "TEXT"}), StartStatus::Ready);
  Options options;
  FirstActivation(Session, options, Ui);
  EXPECT_EQ(Session.CrossWithItems, (std::vector<std::string>{"<other words>", "<cases number>"}));
  EXPECT_EQ(options.CrossWith, 0);
  EXPECT_FALSE(Session.ChartRowEnabled);
  EXPECT_EQ(Session.KWICSortItems.size(), 3u);
}

TEST_F(StartUp, OptionsAreLoadedTwiceWithTheBracketsResetBetween) {
  std::ofstream(Root / "win" / "KELVANOR.INI", std::ios::binary)
      << "[Kelvanor]\r\nIgnore Brackets=1\r\nInBraces=0\r\nLevel=2\r\nKeyword Sort=4\r\n";
  ASSERT_EQ(Start({Data, "TEXT", "/", "BOOK"}), StartStatus::Ready);
  Options options;
  FirstActivation(Session, options, Ui);
  // No option file: the program file is read a second time.
  EXPECT_TRUE(options.IgnoreBracket);
  EXPECT_FALSE(options.InBraces);
  EXPECT_EQ(options.IncludeLevel, 2);
  EXPECT_EQ(options.KWICSort, 4);  // "BOOK & Keyword" exists
  EXPECT_TRUE(Session.View.CollapseVisible);
}

TEST_F(StartUp, TheDataFilesOptionFileOverridesTheProgramFile) {
  std::ofstream(Root / "win" / "KELVANOR.INI", std::ios::binary)
      << "[Kelvanor]\r\nIgnore Brackets=1\r\nLevel=2\r\nCategorize=1\r\n";
  std::ofstream(Root / "data" / "SAMPLE.OPT", std::ios::binary)
      << "[Kelvanor]\r\nCategorize=0\r\nNote=NOTE\r\n";
  ASSERT_EQ(Start({Data, "TEXT"}), StartStatus::Ready);
  Options options;
  FirstActivation(Session, options, Ui);
  EXPECT_FALSE(options.IgnoreBracket);  // reset between the loads, default in the option file
  EXPECT_FALSE(options.InBraces);       // ticked between the loads, default 0 in the option file
  EXPECT_EQ(options.IncludeLevel, 1);
  EXPECT_FALSE(options.SubstitutionActive);
  EXPECT_TRUE(Session.View.ForceIncludeGrayed);
  EXPECT_FALSE(Session.View.IncludeLevelVisible);
  EXPECT_EQ(options.NoteFields, "NOTE");
}

TEST_F(StartUp, ClosingWritesTheOptionFileAndShutdownReleasesEverything) {
  ASSERT_EQ(Start({Data, "TEXT"}), StartStatus::Ready);
  Options options;
  FirstActivation(Session, options, Ui);
  options.TwoTails = true;
  EXPECT_TRUE(SaveOptionFileOnClose(Session, options, Ui));
  std::ifstream opt(Root / "data" / "SAMPLE.OPT", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(opt)), {});
  EXPECT_NE(text.find("Probability=2\r\n"), std::string::npos);

  std::ofstream(Root / "tmp" / "UNSORTED.LST") << "x";
  bool released = false;
  EXPECT_TRUE(FormDestroy(Session, Ui, [&](app::Session &) { released = true; }));
  EXPECT_TRUE(released);
  EXPECT_FALSE(fs::exists(Root / "tmp" / "UNSORTED.LST"));
  EXPECT_EQ(Ui.Statuses,
            (std::vector<std::string>{"Tempvalue clearall", "Exclusionlist.free", "Nvar free",
                                      "Closeallindexes", "Active := False"}));
  EXPECT_TRUE(Session.VariableInfoList.empty());
  EXPECT_EQ(Session.Table, nullptr);
  EXPECT_NO_THROW(xbase::Table::Open(Data, xbase::OpenMode::Exclusive));
}

TEST_F(StartUp, AFailingShutdownStepSkipsTheRestAndSaysSo) {
  ASSERT_EQ(Start({Data, "TEXT"}), StartStatus::Ready);
  EXPECT_FALSE(
      FormDestroy(Session, Ui, [](app::Session &) { throw std::runtime_error("list is broken"); }));
  EXPECT_EQ(Ui.Errors(), (std::vector<std::string>{"Runtime Error #124"}));
  EXPECT_EQ(Ui.Statuses, (std::vector<std::string>{"Tempvalue clearall"}));
}

}  // namespace
}  // namespace kelvanor::app

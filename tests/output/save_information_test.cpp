/*
 * Checks the save paths of the output module: naming rules for item fields, structure lines of the
 * ".STR" companion files, word counts written to a new table, count fields added to the data table
 * itself, KWIC rows saved as a table, and grid exports as CSV, HTML, tab and text. Saved tables
 * are read back by a Python script through two separate readers, dbfread and dbf, and both outputs
 * must equal the expected text. The SaveWordCountTest fixture builds a four-record data table with
 * one record deleted and kept out of the index order, three dictionary categories, and a ".STR"
 * file that holds a line for KIND only.
 */
#include "output/save_information.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/variable_info.h"
#include "core/file_io.h"
#include "engine/counting_fixture.h"
#include "kwic/kwic_search.h"

namespace kelvanor::output {
namespace {

namespace fs = std::filesystem;

// Uses the first of the two fixed paths that is executable, and otherwise leaves python3 to be
// found through the PATH.
std::string Python() {
  for (const char *p : {"/usr/bin/python3", "/usr/local/bin/python3"})
    if (::access(p, X_OK) == 0) return p;
  return "python3";
}

// Standard error is folded into the captured text, and a nonzero exit status puts "failed: " in
// front. A failing script then shows its message in the mismatch rather than being mistaken for a
// match.
std::string RunCommand(const std::string &command) {
  FILE *pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  if (::pclose(pipe) != 0) out = "failed: " + out;
  return out;
}

// Test data comes from KELVANOR_TEST_DATA when it is set, and otherwise from tests/data relative
// to the working folder.
std::string TestData(const std::string &name) {
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  return std::string(data ? data : "tests/data") + "/" + name;
}

// A table read by an independent reader (dbfread or python3-dbf), one line per record.
std::string ReadWith(const std::string &reader, const std::string &path) {
  // The script path and the table path are each wrapped in single quotes for the shell.
  return RunCommand(Python() + " '" + TestData("../xbase/read_table.py") + "' " + reader + " '" +
                    path + "'");
}

// --- Field names -----------------------------------------------------------------------------

TEST(SaveNames, PrefixAndWordRules) {
  // Used lists names already taken in the table, such as RECORDNO or cross variables. Names is the
  // expected result for Items, in the same order.
  struct Case {
    const char *What;
    std::vector<std::string> Items;
    bool UseWord;
    bool Append;
    std::vector<std::string> Used;
    std::vector<std::string> Names;
  };
  // A prefix name is the prefix plus the item's 1-based position. In "a taken prefix name",
  // "WORD2" is kept as a word name, so "x", whose prefix name would also be WORD2, falls back to
  // K1. In "all nine variants", ABCDEFGHI1 to ABCDEFGHI9 are used up, so the eleventh item gets
  // K1. In "an equal name twice", "HOT-DOG" also becomes HOT_DOG and so takes WORD2.
  const std::vector<Case> cases = {
      {"prefix names", {"CAT", "DOG"}, false, false, {"RECORDNO"}, {"WORD1", "WORD2"}},
      {"word names cut to ten, odd characters made _",
       {"ABSTRACTION", "HOT DOG", "CAF\xC9"},
       true,
       false,
       {"RECORDNO"},
       {"ABSTRACTIO", "HOT_DOG", "CAF_"}},
      {"ten-character clashes vary the tenth character",
       {"INTERNATIONAL", "INTERNATIONALE", "INTERNATIONALLY"},
       true,
       false,
       {},
       {"INTERNATIO", "INTERNATI1", "INTERNATI2"}},
      {"a lower-case or digit start takes the prefix name",
       {"cat", "3D", "DOG"},
       true,
       false,
       {},
       {"WORD1", "WORD2", "DOG"}},
      {"a short name already used gets a digit appended",
       {"GROUP", "RECORDNO"},
       true,
       false,
       {"RECORDNO", "GROUP"},
       {"GROUP1", "RECORDNO1"}},
      {"a taken prefix name gives the first free K name",
       {"WORD2", "x"},
       true,
       false,
       {},
       {"WORD2", "K1"}},
      {"a prefix name clashing with a cross variable",
       {"A", "B"},
       false,
       false,
       {"WORD2"},
       {"WORD1", "K1"}},
      {"all nine variants taken",
       {"ABCDEFGHIJ", "ABCDEFGHIJ1", "ABCDEFGHIJ2", "ABCDEFGHIJ3", "ABCDEFGHIJ4", "ABCDEFGHIJ5",
        "ABCDEFGHIJ6", "ABCDEFGHIJ7", "ABCDEFGHIJ8", "ABCDEFGHIJ9", "ABCDEFGHIJK"},
       true,
       false,
       {},
       {"ABCDEFGHIJ", "ABCDEFGHI1", "ABCDEFGHI2", "ABCDEFGHI3", "ABCDEFGHI4", "ABCDEFGHI5",
        "ABCDEFGHI6", "ABCDEFGHI7", "ABCDEFGHI8", "ABCDEFGHI9", "K1"}},
      {"appending: a used name takes the prefix name",
       {"CAT", "CAT_"},
       true,
       true,
       {},
       {"CAT", "CAT_"}},
      {"appending: an equal name twice",
       {"HOT DOG", "HOT-DOG"},
       true,
       true,
       {},
       {"HOT_DOG", "WORD2"}},
      {"names compare without case", {"AB", "CD"}, false, false, {"word1"}, {"K1", "WORD2"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(ItemFieldNames(c.Items, c.UseWord, "WORD", c.Append, c.Used), c.Names);
  }
}

TEST(SaveNames, StructureLines) {
  // WordFrequency gives the numbers 1, 0, 2, 0 after the name and the label "Frequency of".
  // PercentOfAllWords gives 1, 0, 5, 2 and "Percent of". With the last argument true, four empty
  // fields follow the label.
  EXPECT_EQ(ItemStructureLine("WORD1", "CAT", TypeOfData::WordFrequency, false),
            "WORD1\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\tFrequency of CAT");
  EXPECT_EQ(ItemStructureLine("WORD1", "CAT", TypeOfData::PercentOfAllWords, true),
            "WORD1\t1\t0\t5\t2\t\t1\t\t1\t\t-1\t0\t0\tPercent of CAT\t\t\t\t");
  // A second append keeps the first thirteen fields and replaces the label: the line does not
  // grow.
  const std::string once = ItemStructureLine("WORD1", "CAT", TypeOfData::WordFrequency, true);
  const std::string twice = ReplacedStructureLine(once, "CAT", TypeOfData::RecordOccurrence);
  EXPECT_EQ(twice, "WORD1\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\tOccurence of CAT\t\t\t\t");
  // Replacing again with the same type returns the line unchanged.
  EXPECT_EQ(ReplacedStructureLine(twice, "CAT", TypeOfData::RecordOccurrence), twice);
}

// --- The word-count file -------------------------------------------------------------------------

class SaveWordCountTest : public engine::testing::CountingFixture {
 protected:
  // TEXT memo and NOTE as text variables, GROUP N(3) and KIND C(4) as cross variables.
  void MakeData() {
    using xbase::FieldType;
    // Record 4 is appended and then marked deleted. The index order built below filters on
    // "!DELETED()", so the count sees records 1 to 3 only.
    const std::string path = Folder + "DATA.DBF";
    {
      auto t = xbase::Table::Create(path, {{"TEXT", FieldType::Memo, 10, 0},
                                           {"NOTE", FieldType::Character, 40, 0},
                                           {"GROUP", FieldType::Numeric, 3, 0},
                                           {"KIND", FieldType::Character, 4, 0}});
      const std::vector<std::vector<std::string>> rows = {{"good good bad", "huge", "1", "AB"},
                                                          {"nothing at all", "", "2", "C"},
                                                          {"bad", "good", "3", "Q"},
                                                          {"good", "", "3", "X"}};
      for (const auto &r : rows) {
        t->Append();
        t->SetMemo(0, r[0]);
        for (int f = 1; f < 4; ++f) t->SetFieldText(f, r[static_cast<std::size_t>(f)]);
        t->Post();
      }
      t->GoTo(4);
      t->SetDeleted(true);
      t->Post();
      t->Close();
    }
    Session.DataFile = path;
    Session.IndexFile = Folder + "DATA.IDX";
    Session.Table = xbase::Table::Open(path, xbase::OpenMode::Exclusive, true);
    Session.CurrentOrder =
        xbase::IndexOrder::Build(*Session.Table, "MAIN", "RECNO()", "!DELETED()");
    Session.TextVariables = {"TEXT", "NOTE"};
    Session.CrossVariables = {"GROUP", "KIND"};
    Session.VariableInfoList.assign(4, app::VariableInfo{});
    Session.VariableInfoList[2].Name = "GROUP";
    Session.VariableInfoList[3].Name = "KIND";
    // Each category's word carries a number in brackets, and the type 0 counts below are sums of
    // these numbers. Record 1 has HUGE once for BIG 1000000, BAD once for NEG -3, and GOOD twice
    // for POS 2.
    UseDictionary({"POS", "\tGOOD (1)", "NEG", "\tBAD (-3)", "BIG", "\tHUGE (1000000)"});
    // This ".STR" gives KIND a labelled line that the saved files copy; GROUP has no line here and
    // gets a generated one.
    core::WriteFileReplacing(
        Folder + "DATA.STR",
        "1111111\r\nKIND\t0\t0\t1\t0\t\t1\t\t1\t\t-1\t0\t0\tKind of record\r\n");
  }
  std::string Out(const std::string &name) const { return Folder + name; }
};

TEST_F(SaveWordCountTest, NewFileForEachTypeReadsBackInIndependentReaders) {
  MakeData();
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  // Per record (word totals 4, 3, 2): BIG, NEG, POS in IncludedWords order.
  struct Case {
    int Type;
    bool UseWord;
    std::string Expected;
  };
  // Type 1 marks presence with 1 or 0. Type 2 gives each sum as a percent of the record's words:
  // for record 1, 1000000 / 4 * 100 = 25000000 and -3 / 4 * 100 = -75; for record 3, -3 / 2 * 100
  // = -150.
  const std::vector<Case> cases = {
      {0, false, " 1\t1\tAB\t1000000\t-3\t2\n 2\t2\tC\t0\t0\t0\n 3\t3\tQ\t0\t-3\t1\n"},
      {1, true, " 1\t1\tAB\t1\t1\t1\n 2\t2\tC\t0\t0\t0\n 3\t3\tQ\t0\t1\t1\n"},
      {2, false, " 1\t1\tAB\t25000000\t-75\t50\n 2\t2\tC\t0\t0\t0\n 3\t3\tQ\t0\t-150\t50\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Type);
    Options.TypeOfData = c.Type;
    Options.UsePrefix = !c.UseWord;
    SaveSummary summary;
    const std::string path = Out("COUNT" + std::to_string(c.Type) + ".DBF");
    ASSERT_TRUE(SaveWordCountFile(Session, Options, Ui, path, summary))
        << testing::PrintToString(Ui.Log);
    EXPECT_EQ(summary.Records, 3);
    // Six fields: RECORDNO, GROUP, KIND and one per category.
    EXPECT_EQ(summary.Fields, 6);
    EXPECT_EQ(ReadWith("dbfread", path), c.Expected);
    EXPECT_EQ(ReadWith("dbf", path), c.Expected);
    auto table = xbase::Table::Open(path, xbase::OpenMode::Shared, true);
    std::string header;
    for (const xbase::Field &f : table->Fields())
      header += f.name + "," + f.code + "," + std::to_string(f.length) + " ";
    // RECORDNO and the two cross variables come first. Type 2 values are B fields of 8 bytes. In
    // type 0, WORD1, whose values reach 1000000, has length 7 while the others have 6.
    EXPECT_EQ(header, c.Type == 2 ? "RECORDNO,N,6 GROUP,N,3 KIND,C,4 WORD1,B,8 WORD2,B,8 WORD3,B,8 "
                      : c.UseWord
                          ? "RECORDNO,N,6 GROUP,N,3 KIND,C,4 BIG,N,6 NEG,N,6 POS,N,6 "
                          : "RECORDNO,N,6 GROUP,N,3 KIND,C,4 WORD1,N,7 WORD2,N,6 WORD3,N,6 ");
  }
  // The ".STR": the cross variable's own line or the pattern, then the items.
  EXPECT_EQ(core::ReadFileBytes(Out("COUNT0.STR")),
            "1111111\r\n"
            "GROUP\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\t\r\n"
            "KIND\t0\t0\t1\t0\t\t1\t\t1\t\t-1\t0\t0\tKind of record\r\n"
            "WORD1\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\tFrequency of BIG\r\n"
            "WORD2\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\tFrequency of NEG\r\n"
            "WORD3\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\tFrequency of POS\r\n");
}

TEST_F(SaveWordCountTest, RefusesTheDataFilesAndAnEmptyCount) {
  MakeData();
  SaveSummary summary;
  // No count has run yet, so the save is refused.
  EXPECT_FALSE(SaveWordCountFile(Session, Options, Ui, Out("NEW.DBF"), summary));
  EXPECT_NE(Ui.Errors().back().find("Count the words first"), std::string::npos);

  Options.CrossInfo = true;  // "Disable crosstab and cluster (faster)": no rows kept
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  EXPECT_FALSE(SaveWordCountFile(Session, Options, Ui, Out("NEW.DBF"), summary));
  EXPECT_NE(Ui.Errors().back().find("Disable crosstab and cluster"), std::string::npos);
  // That refusal creates no file.
  EXPECT_FALSE(fs::exists(Out("NEW.DBF")));

  Options.CrossInfo = false;
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  const std::string before = core::ReadFileBytes(Session.DataFile);
  const std::string strBefore = core::ReadFileBytes(Out("DATA.STR"));
  // The data table, its memo file and its ".STR" are each refused as a target, and the bytes
  // checked below stay the same.
  for (const std::string &target : {Out("DATA.DBF"), Out("DATA.FPT"), Out("DATA.STR")}) {
    SCOPED_TRACE(target);
    EXPECT_FALSE(SaveWordCountFile(Session, Options, Ui, target, summary));
    EXPECT_NE(Ui.Errors().back().find("would replace"), std::string::npos);
  }
  EXPECT_EQ(core::ReadFileBytes(Session.DataFile), before);
  EXPECT_EQ(core::ReadFileBytes(Out("DATA.STR")), strBefore);
  // The data table stayed open and usable.
  Session.Table->GoTo(1);
  EXPECT_EQ(Session.Table->FieldText(3), "AB");
}

TEST_F(SaveWordCountTest, ExistingFileIsReplacedOnlyByACompleteOne) {
  MakeData();
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  core::WriteFileReplacing(Out("OLD.DBF"), "old contents");
  // A folder takes the name of the target's memo file; the save still succeeds because it writes
  // no memo field.
  fs::create_directories(Out("OLD.FPT"));  // a memo of that name cannot be replaced
  SaveSummary summary;
  // No memo field is written, so the target is complete and replaces the old file.
  ASSERT_TRUE(SaveWordCountFile(Session, Options, Ui, Out("OLD.DBF"), summary));
  EXPECT_NE(core::ReadFileBytes(Out("OLD.DBF")), "old contents");
  // A folder that does not exist: nothing is left behind.
  EXPECT_FALSE(SaveWordCountFile(Session, Options, Ui, Out("no/such/NEW.DBF"), summary));
  // No name containing ".~" may remain after the failed save.
  for (const auto &entry : fs::directory_iterator(Folder))
    EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos) << entry.path();
}

// --- Fields added to the data file ---------------------------------------------------------------

TEST_F(SaveWordCountTest, AppendAddsCheckedFieldsAndRewritesTheirLabels) {
  MakeData();
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  const std::string path = Session.DataFile;
  const std::string memoBefore = core::ReadFileBytes(Folder + "DATA.FPT");
  const std::size_t ordered = Session.CurrentOrder.Count();
  // The scripted Yes answers the confirmation checked in the log below: three fields added and
  // none replaced.
  Ui.Answers.push_back(app::Answer::Yes);
  SaveSummary summary;
  ASSERT_TRUE(AppendWordCountToDataFile(Session, Options, Ui, true, summary))
      << testing::PrintToString(Ui.Log);
  EXPECT_NE(std::find(Ui.Log.begin(), Ui.Log.end(), "ask: Add 3 and replace 0 variables?"),
            Ui.Log.end())
      << testing::PrintToString(Ui.Log);
  EXPECT_EQ(summary.Fields, 3);
  // Analysed records get their counts (0 without any item); the deleted record, outside the
  // order, stays blank.
  const std::string expected =
      " bad\tgood\t3\tQ\t0\t-3\t1\n"
      " good good bad\thuge\t1\tAB\t1000000\t-3\t2\n"
      " nothing at all\t\t2\tC\t0\t0\t0\n"
      "*good\t\t3\tX\t\t\t\n";
  EXPECT_EQ(ReadWith("dbfread", path), expected);
  EXPECT_EQ(ReadWith("dbf", path), expected);
  // Adding fields leaves the memo file's bytes as they were.
  EXPECT_EQ(core::ReadFileBytes(Folder + "DATA.FPT"), memoBefore);
  // The program goes on with the new table, in the same order.
  ASSERT_TRUE(Session.Table);
  EXPECT_GE(Session.Table->FieldIndex("WORD3"), 0);
  // The order on the new table holds the same three records.
  EXPECT_EQ(Session.CurrentOrder.Count(), ordered);
  const std::string kind = "KIND\t0\t0\t1\t0\t\t1\t\t1\t\t-1\t0\t0\tKind of record\r\n";
  const auto line = [](const std::string &name, const std::string &label) {
    // Appended structure lines have four empty fields after the label, like ItemStructureLine with
    // its last argument true.
    return name + "\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\t" + label + "\t\t\t\t\r\n";
  };
  EXPECT_EQ(core::ReadFileBytes(Folder + "DATA.STR"),
            "1111111\r\n" + kind + line("WORD1", "Frequency of BIG") +
                line("WORD2", "Frequency of NEG") + line("WORD3", "Frequency of POS"));

  // The same names again: replaced in place, labels rewritten (the lines do not grow).
  Options.TypeOfData = 1;
  Ui.Answers.push_back(app::Answer::Yes);
  // With type 1 the existing WORD1 to WORD3 are reused, so 0 are added and 3 replaced, and the
  // values become presence flags.
  ASSERT_TRUE(AppendWordCountToDataFile(Session, Options, Ui, true, summary));
  EXPECT_NE(std::find(Ui.Log.begin(), Ui.Log.end(), "ask: Add 0 and replace 3 variables?"),
            Ui.Log.end());
  EXPECT_EQ(ReadWith("dbfread", path),
            " bad\tgood\t3\tQ\t0\t1\t1\n"
            " good good bad\thuge\t1\tAB\t1\t1\t1\n"
            " nothing at all\t\t2\tC\t0\t0\t0\n"
            "*good\t\t3\tX\t\t\t\n");
  EXPECT_EQ(core::ReadFileBytes(Folder + "DATA.STR"),
            "1111111\r\n" + kind + line("WORD1", "Occurence of BIG") +
                line("WORD2", "Occurence of NEG") + line("WORD3", "Occurence of POS"));

  // "No" changes nothing.
  const std::string tableBefore = core::ReadFileBytes(path);
  Ui.Answers.push_back(app::Answer::No);
  // Answering No returns false and leaves the table's bytes unchanged.
  EXPECT_FALSE(AppendWordCountToDataFile(Session, Options, Ui, true, summary));
  EXPECT_EQ(core::ReadFileBytes(path), tableBefore);
}

TEST_F(SaveWordCountTest, AppendRefusalsLeaveTheDataFileAndItsStrAsTheyWere) {
  MakeData();
  // An item named like a character field of the user's.
  UseDictionary({"KIND", "\tGOOD (1)"});
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  const std::string table = core::ReadFileBytes(Session.DataFile);
  const std::string str = core::ReadFileBytes(Folder + "DATA.STR");
  SaveSummary summary;
  Options.UsePrefix = false;
  EXPECT_FALSE(AppendWordCountToDataFile(Session, Options, Ui, false, summary));
  EXPECT_NE(Ui.Errors().back().find("KIND is not numeric"), std::string::npos)
      << Ui.Errors().back();
  // A table that another program holds.
  Options.UsePrefix = true;
  // The table is reopened shared so that a second handle can be opened on it next.
  Session.Table.reset();
  Session.Table = xbase::Table::Open(Session.DataFile, xbase::OpenMode::Shared, true);
  {
    auto other = xbase::Table::Open(Session.DataFile, xbase::OpenMode::Shared, true);
    // While that second handle is open the append is refused, and Session.Table is still set
    // afterwards.
    EXPECT_FALSE(AppendWordCountToDataFile(Session, Options, Ui, false, summary));
    EXPECT_NE(Ui.Errors().back().find("locked by another program"), std::string::npos)
        << Ui.Errors().back();
    ASSERT_TRUE(Session.Table);
  }
  // A check that fails after the copy.
  AppendBeforeCheckForTests = [](const std::string &temp) {
    std::string bytes = core::ReadFileBytes(temp);
    bytes[bytes.size() - 2] = '9';
    FILE *f = std::fopen(temp.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  EXPECT_FALSE(AppendWordCountToDataFile(Session, Options, Ui, false, summary));
  // The hook is cleared at once, so later calls copy without it.
  AppendBeforeCheckForTests = nullptr;
  EXPECT_NE(Ui.Errors().back().find("which is unchanged"), std::string::npos) << Ui.Errors().back();
  EXPECT_EQ(core::ReadFileBytes(Session.DataFile), table);
  EXPECT_EQ(core::ReadFileBytes(Folder + "DATA.STR"), str);
  for (const auto &entry : fs::directory_iterator(Folder))
    EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos) << entry.path();
  // Without the lock held elsewhere it goes through, and the table is shared again.
  ASSERT_TRUE(AppendWordCountToDataFile(Session, Options, Ui, false, summary));
  // After a successful append the data table is open shared, as it was before.
  EXPECT_TRUE(Session.Table->Shared());
}

// --- The KWIC file -------------------------------------------------------------------------------

TEST_F(SaveWordCountTest, KwicFileForTheCurrentListAndEveryIncludedKeyword) {
  MakeData();
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  // POS matches GOOD: twice in record 1's TEXT and once in record 3's NOTE, giving 3 rows.
  Session.Kwic.KWICWord = "POS";
  ASSERT_EQ(kwic::RunKwicSearch(Session, Options, Ui, false), kwic::KwicOutcome::Searched);
  ASSERT_EQ(Session.Kwic.List.Count(), 3);
  SaveSummary summary;
  ASSERT_TRUE(SaveKwicFile(Session, Options, Ui, Out("KWIC.DBF"), false, summary))
      << testing::PrintToString(Ui.Log);
  EXPECT_EQ(summary.Records, 3);
  // Eight fields: RECORDNO, CATEGORY, VARIABLE, BEFORE, KEYWORD, AFTER and the two cross
  // variables.
  EXPECT_EQ(summary.Fields, 8);
  const std::string current = ReadWith("dbfread", Out("KWIC.DBF"));
  EXPECT_EQ(current, ReadWith("dbf", Out("KWIC.DBF")));
  EXPECT_EQ(current,
            " 1\tPOS\tTEXT\t\tgood\tgood bad\t1\tAB\n"
            " 1\tPOS\tTEXT\tgood\tgood\tbad\t1\tAB\n"
            " 3\tPOS\tNOTE\t\tgood\t\t3\tQ\n");
  {
    auto t = xbase::Table::Open(Out("KWIC.DBF"), xbase::OpenMode::Shared, true);
    std::string header;
    for (const xbase::Field &f : t->Fields())
      header += f.name + "," + f.code + "," + std::to_string(f.length) + " ";
    EXPECT_EQ(header,
              "RECORDNO,N,6 CATEGORY,C,30 VARIABLE,C,10 BEFORE,C,200 KEYWORD,C,50 AFTER,C,200 "
              "GROUP,N,3 KIND,C,4 ");
  }
  EXPECT_EQ(core::ReadFileBytes(Out("KWIC.STR")),
            "1111111\r\n"
            "RECORDNO\t2\t0\t10\t2\t\t1\t\t1\t\t-1\t0\t0\t\r\n"
            "CATEGORY\t2\t0\t12\t0\t\t1\t\t1\t\t-1\t0\t0\t\r\n"
            "VARIABLE\t2\t0\t10\t0\t\t1\t\t1\t\t-1\t0\t0\t\r\n"
            "BEFORE\t1\t0\t40\t0\t\t1\t\t1\t\t-1\t0\t0\t\r\n"
            "KEYWORD\t2\t0\t12\t0\t\t1\t\t1\t\t-1\t0\t0\t\r\n"
            "AFTER\t0\t0\t40\t0\t\t1\t\t1\t\t-1\t0\t0\t\r\n"
            "GROUP\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\t\r\n"
            "KIND\t0\t0\t1\t0\t\t1\t\t1\t\t-1\t0\t0\tKind of record\r\n");

  // Every included keyword: the rows are the same whether each search reads every record or
  // only those whose rows hold the keyword; the list shown stays the POS list.
  ASSERT_TRUE(SaveKwicFile(Session, Options, Ui, Out("ALL.DBF"), true, summary));
  // Six rows: BIG once, NEG twice and POS three times.
  EXPECT_EQ(summary.Records, 6);
  // The extra false makes each search read every record, and the two files must still match.
  ASSERT_TRUE(SaveKwicFile(Session, Options, Ui, Out("FULL.DBF"), true, summary, false));
  EXPECT_EQ(ReadWith("dbfread", Out("ALL.DBF")), ReadWith("dbfread", Out("FULL.DBF")));
  EXPECT_EQ(ReadWith("dbfread", Out("ALL.DBF")),
            " 1\tBIG\tNOTE\t\thuge\t\t1\tAB\n"
            " 1\tNEG\tTEXT\tgood good\tbad\t\t1\tAB\n"
            " 1\tPOS\tTEXT\t\tgood\tgood bad\t1\tAB\n"
            " 1\tPOS\tTEXT\tgood\tgood\tbad\t1\tAB\n"
            " 3\tNEG\tTEXT\t\tbad\t\t3\tQ\n"
            " 3\tPOS\tNOTE\t\tgood\t\t3\tQ\n");
  EXPECT_EQ(Session.Kwic.List.Count(), 3);
  EXPECT_EQ(Session.Kwic.KWICWord, "POS");

  // Stop after the first keyword: its rows are kept and the message says how many.
  Ui.OnPendingMessages = [this](app::ScriptedUserInterface &ui) {
    if (!Session.Kwic.KwicBusy && Session.Kwic.KWICWord == "BIG") ui.StopRequested = true;
  };
  ASSERT_TRUE(SaveKwicFile(Session, Options, Ui, Out("PART.DBF"), true, summary));
  Ui.OnPendingMessages = nullptr;
  EXPECT_EQ(ReadWith("dbfread", Out("PART.DBF")), " 1\tBIG\tNOTE\t\thuge\t\t1\tAB\n");
  EXPECT_NE(Ui.Log.back().find("1 of 3 keywords"), std::string::npos) << Ui.Log.back();

  // The KWIC grid export, parsed back.
  const GridText grid = KwicGridText(Session.Kwic.List);
  ASSERT_EQ(grid.size(), 4u);
  const std::string csv = WriteGridText(grid, GridFormat::Csv, Out("kwic.csv"), "Save KWIC list");
  // The CSV columns run RECORDNO, a blank-headed before column, KEYWORD, a blank-headed after
  // column, the two cross variables, and then VARIABLE.
  EXPECT_EQ(
      RunCommand(Python() + " '" + TestData("../output/read_grid.py") + "' csv '" + csv + "'"),
      "RECORDNO |  | KEYWORD |  | GROUP | KIND | VARIABLE\n"
      "1 |  | good | good bad | 1 | AB | TEXT\n"
      "1 | good | good | bad | 1 | AB | TEXT\n"
      "3 |  | good |  | 3 | Q | NOTE\n");
}

// --- Grid exports ---------------------------------------------------------------------------

TEST(GridExport, FormatsReadBackByTheirOwnParsers) {
  const std::string folder = std::string(std::getenv("KELVANOR_TEST_OUT")) + "/grid-export/";
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The cells hold a comma, quotes, angle brackets, an ampersand and a tab, and each format must
  // carry these through.
  const GridText grid = {{"", "Keyword", "Count", "Share"},
                         {"1", "a, b", "12", "5.5%"},
                         {"22", "say \"hi\"", "-3", "10%"},
                         {"3", "<b> & tab\there", "100", ""}};
  EXPECT_EQ(GridFormatFor("x.csv"), GridFormat::Csv);
  EXPECT_EQ(GridFormatFor("x.Htm"), GridFormat::Html);
  EXPECT_EQ(GridFormatFor("x.tab"), GridFormat::Tab);
  // Any extension other than csv, htm or tab gives Text, and the "Htm" case shows that the match
  // ignores letter case.
  EXPECT_EQ(GridFormatFor("x.doc"), GridFormat::Text);

  const std::string csv = WriteGridText(grid, GridFormat::Csv, folder + "grid.csv", "T");
  // The returned path carries the format's extension in upper case in place of the one given, so
  // grid.txt written as HTML becomes grid.HTM.
  EXPECT_EQ(csv, folder + "grid.CSV");
  EXPECT_EQ(
      RunCommand(Python() + " '" + TestData("../output/read_grid.py") + "' csv '" + csv + "'"),
      " | Keyword | Count | Share\n1 | a, b | 12 | 5.5%\n22 | say \"hi\" | -3 | 10%\n"
      "3 | <b> & tab\there | 100 | \n");
  const std::string htm =
      WriteGridText(grid, GridFormat::Html, folder + "grid.txt", "Save KWIC list");
  EXPECT_EQ(htm, folder + "grid.HTM");
  EXPECT_EQ(
      RunCommand(Python() + " '" + TestData("../output/read_grid.py") + "' html '" + htm + "'"),
      "title: Save KWIC list\n | Keyword | Count | Share\n1 | a, b | 12 | 5.5%\n"
      "22 | say \"hi\" | -3 | 10%\n3 | <b> & tab\there | 100 | \n");
  // The tab format turns a tab inside a cell into a blank and ends each line with CRLF.
  EXPECT_EQ(GridFileText(grid, GridFormat::Tab, ""),
            "\tKeyword\tCount\tShare\r\n1\ta, b\t12\t5.5%\r\n22\tsay \"hi\"\t-3\t10%\r\n"
            "3\t<b> & tab here\t100\t\r\n");
  // Through the table dialog: the extension typed decides the format; cancel writes nothing.
  app::ScriptedUserInterface ui;
  // Only one file answer is queued, so the second call sees a cancel and returns an empty path.
  ui.Files.push_back(folder + "asked.tab");
  EXPECT_EQ(SaveTableToDisk(true, "Save Word count table", grid, ui), folder + "asked.TAB");
  EXPECT_EQ(SaveTableToDisk(true, "Save Word count table", grid, ui), "");
  EXPECT_EQ(SaveTableToDisk(false, "Save Word count table", grid, ui), "");
  EXPECT_EQ(core::ReadFileBytes(folder + "asked.TAB"), GridFileText(grid, GridFormat::Tab, ""));
  // Text: numbers right-aligned, column 0 and text left-aligned, two blanks between columns.
  EXPECT_EQ(GridFileText(grid, GridFormat::Text, ""),
            "    Keyword         Count  Share\r\n"
            "1   a, b               12   5.5%\r\n"
            "22  say \"hi\"           -3    10%\r\n"
            "3   <b> & tab here    100\r\n");
}

}  // namespace
}  // namespace kelvanor::output

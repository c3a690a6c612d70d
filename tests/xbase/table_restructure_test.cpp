#include "xbase/table_restructure.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "core/file_io.h"
#include "xbase/table.h"
#include "xbase/xbase_error.h"

namespace kelvanor::xbase {
namespace {

namespace fs = std::filesystem;

std::string Data(const std::string &name) {
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  return std::string(data ? data : "tests/data") + "/" + name;
}

std::string Run(const std::string &command) {
  FILE *pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  if (::pclose(pipe) != 0) out = "failed: " + out;
  return out;
}

// Every record as an independent reader sees it (sorted lines).
std::string ReadWith(const std::string &reader, const std::string &path) {
  return Run("/usr/bin/python3 '" + Data("../xbase/read_table.py") + "' " + reader + " '" + path +
             "'");
}

std::string Folder(const std::string &name) {
  const std::string folder =
      std::string(std::getenv("KELVANOR_TEST_OUT")) + "/table_restructure/" + name + "/";
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A FoxPro 2 table with a memo, made by the engine.
void MakeFoxPro2(const std::string &path) {
  auto t = Table::Create(path,
                         {{"TITLE", FieldType::Character, 12, 0},
                          {"SCORE", FieldType::Numeric, 4, 1},
                          {"BODY", FieldType::Memo, 10, 0}},
                         TableVersion::FoxPro2);
  const char *const rows[][3] = {
      {"one", "1.5", "first memo"}, {"two", "", ""}, {"three", "-2", "x"}};
  for (const auto &r : rows) {
    t->Append();
    t->SetFieldText(0, r[0]);
    t->SetFieldText(1, r[1]);
    t->SetMemo(2, r[2]);
    t->Post();
  }
  t->Close();
}

// The memo texts of every record, as the engine reads them.
std::string MemoTexts(const std::string &path) {
  auto t = Table::Open(path, OpenMode::Shared, true);
  std::string texts;
  for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
    t->GoTo(r);
    for (int f = 0; f < static_cast<int>(t->Fields().size()); ++f)
      if (t->Fields()[static_cast<std::size_t>(f)].IsMemo()) texts += t->MemoBytes(f) + "|";
  }
  return texts;
}

bool LeftoverTemp(const std::string &folder) {
  for (const auto &entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".~") != std::string::npos) return true;
  return false;
}

TEST(AddFields, EveryFormatKeepsItsRecordsMemosAndReadersAgree) {
  struct Case {
    std::string Table, Memo;
    bool Vfp;
  };
  const std::vector<Case> cases = {{"DB3MEMO.DBF", "DB3MEMO.DBT", false},
                                   {"DB4MEMO.DBF", "DB4MEMO.DBT", false},
                                   {"VFP.DBF", "VFP.FPT", true},
                                   {"FP2.DBF", "FP2.FPT", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Table);
    const std::string folder = Folder("formats_" + c.Table);
    const std::string path = folder + c.Table, memo = folder + c.Memo;
    if (c.Table == "FP2.DBF") {
      MakeFoxPro2(path);
    } else {
      fs::copy_file(Data("xbase/" + c.Table), path);
      fs::copy_file(Data("xbase/" + c.Memo), memo);
    }
    const std::string before = ReadWith("dbfread", path);
    const std::string memoBytes = core::ReadFileBytes(memo);
    const std::string memoTexts = MemoTexts(path);
    const std::vector<FieldDef> fields = {{"WORD1", FieldType::Numeric, 6, 0},
                                          c.Vfp ? FieldDef{"PCT", FieldType::Double, 8, 0}
                                                : FieldDef{"PCT", FieldType::Numeric, 16, 6}};
    RestructureHooks hooks;
    hooks.Values = [](uint32_t recno, std::vector<double> &values) {
      values = {12.0 * recno, 0.5};
      return true;
    };
    const RestructurePlan plan = AddFieldsToTable(path, memo, fields, 2000, hooks);
    EXPECT_EQ(plan.Added, 2);
    EXPECT_EQ(plan.Replaced, 0);
    EXPECT_FALSE(LeftoverTemp(folder));
    EXPECT_EQ(core::ReadFileBytes(memo), memoBytes);
    EXPECT_EQ(MemoTexts(path), memoTexts);

    // Every old value as before (independent readers), the new ones after them.
    auto t = Table::Open(path, OpenMode::Shared, true);
    const int word = t->FieldIndex("WORD1"), pct = t->FieldIndex("PCT");
    ASSERT_GE(word, 0);
    ASSERT_GE(pct, 0);
    std::string expected;
    for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
      t->GoTo(r);
      EXPECT_EQ(t->FieldNumber(word), 12.0 * r);
      EXPECT_EQ(t->FieldNumber(pct), 0.5);
    }
    const std::string after = ReadWith("dbfread", path);
    EXPECT_EQ(after.find("failed"), std::string::npos) << after;
    // Lines are sorted, so compare each line's old part.
    std::vector<std::string> oldLines, newLines;
    for (std::size_t a = 0, b; (b = before.find('\n', a)) != std::string::npos; a = b + 1)
      oldLines.push_back(before.substr(a, b - a));
    for (std::size_t a = 0, b; (b = after.find('\n', a)) != std::string::npos; a = b + 1) {
      std::string line = after.substr(a, b - a);
      for (int k = 0; k < 2; ++k) line.erase(line.rfind('\t'));
      newLines.push_back(line);
    }
    std::sort(newLines.begin(), newLines.end());
    EXPECT_EQ(newLines, oldLines);
    if (c.Vfp) {
      EXPECT_EQ(ReadWith("dbf", path).find("failed"), std::string::npos);
    }
  }
}

TEST(AddFields, ReplacedFieldsKeepTheirPlaceAndBlanksReadAsMissing) {
  const std::string folder = Folder("replace");
  const std::string path = folder + "DB3MEMO.DBF";
  fs::copy_file(Data("xbase/DB3MEMO.DBF"), path);
  fs::copy_file(Data("xbase/DB3MEMO.DBT"), folder + "DB3MEMO.DBT");
  RestructureHooks hooks;
  hooks.Values = [](uint32_t recno, std::vector<double> &values) {
    values = {1000.0 * recno, 4};
    return recno != 2;  // record 2 stays blank
  };
  // AGE is N(3): too narrow for 3,000, so it is redefined where it stands.
  const RestructurePlan plan = AddFieldsToTable(
      path, folder + "DB3MEMO.DBT",
      {{"age", FieldType::Numeric, 5, 0}, {"NEW", FieldType::Numeric, 5, 0}}, 2000, hooks);
  EXPECT_EQ(plan.Replaced, 1);
  EXPECT_EQ(plan.Added, 1);
  auto t = Table::Open(path, OpenMode::Shared, true);
  std::string names;
  for (const Field &f : t->Fields()) names += f.name + std::to_string(f.length) + " ";
  EXPECT_EQ(names, "NAME10 AGE5 PRICE7 BORN8 OK1 NOTE10 NEW5 ");
  t->GoTo(3);
  EXPECT_EQ(t->FieldText("AGE"), "3000");
  EXPECT_EQ(t->FieldText("NAME"), "Caf\xE9");  // code page 1252
  t->GoTo(2);
  EXPECT_TRUE(t->IsDeleted());
  EXPECT_TRUE(t->FieldIsBlank(t->FieldIndex("AGE")));
  EXPECT_TRUE(t->FieldIsBlank(t->FieldIndex("NEW")));
  EXPECT_EQ(t->FieldText("PRICE"), "-0.5");
}

// Every refusal and failure leaves the table's bytes as they were and no temporary file.
TEST(AddFields, FailuresLeaveTheTableUnchanged) {
  const std::string folder = Folder("failures");
  const std::string path = folder + "DB3MEMO.DBF", memo = folder + "DB3MEMO.DBT";
  fs::copy_file(Data("xbase/DB3MEMO.DBF"), path);
  fs::copy_file(Data("xbase/DB3MEMO.DBT"), memo);
  core::WriteFileReplacing(folder + "DB3MEMO.BK", "a file of the user's");
  const std::string original = core::ReadFileBytes(path);
  const std::vector<FieldDef> one = {{"WORD1", FieldType::Numeric, 5, 0}};
  struct Case {
    std::string Name;
    std::vector<FieldDef> Fields;
    int MaxFields;
    std::function<void(RestructureHooks &)> Setup;
    std::string Message;
  };
  const std::vector<Case> cases = {
      {"character field replaced",
       {{"NAME", FieldType::Numeric, 5, 0}},
       2000,
       {},
       "NAME is not numeric"},
      {"too many fields", one, 6, {}, "Too many variables"},
      {"double outside Visual FoxPro", {{"P", FieldType::Double, 8, 0}}, 2000, {}, "Visual FoxPro"},
      {"write error during the copy", one, 2000,
       [](RestructureHooks &h) {
         h.Values = [](uint32_t, std::vector<double> &) -> bool {
           throw std::runtime_error("No space left on device");
         };
       },
       "No space left"},
      {"failed read-back check", one, 2000,
       [](RestructureHooks &h) {
         h.BeforeCheck = [](const std::string &temp) {
           std::string bytes = core::ReadFileBytes(temp);
           bytes[bytes.size() - 3] ^= 1;
           FILE *f = std::fopen(temp.c_str(), "wb");
           std::fwrite(bytes.data(), 1, bytes.size(), f);
           std::fclose(f);
         };
       },
       "check failed"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    RestructureHooks hooks;
    if (c.Setup) c.Setup(hooks);
    try {
      AddFieldsToTable(path, memo, c.Fields, c.MaxFields, hooks);
      ADD_FAILURE() << "no error";
    } catch (const std::exception &error) {
      EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
    }
    EXPECT_EQ(core::ReadFileBytes(path), original);
    EXPECT_FALSE(LeftoverTemp(folder));
  }
  // Stop during the copy.
  {
    RestructureHooks hooks;
    hooks.Progress = [](int) { return false; };
    auto t = Table::Create(folder + "MANY.DBF", {{"N", FieldType::Numeric, 3, 0}});
    for (int i = 0; i < 25; ++i) {
      t->Append();
      t->SetFieldNumber(0, i);
      t->Post();
    }
    t->Close();
    const std::string many = core::ReadFileBytes(folder + "MANY.DBF");
    EXPECT_THROW(AddFieldsToTable(folder + "MANY.DBF", "", one, 2000, hooks), RestructureStopped);
    EXPECT_EQ(core::ReadFileBytes(folder + "MANY.DBF"), many);
    EXPECT_FALSE(LeftoverTemp(folder));
  }
  // A version byte the restructure does not know (SMT memo) is refused before anything else.
  {
    std::string smt = original;
    smt[0] = static_cast<char>(0xE5);
    core::WriteFileReplacing(folder + "SMT.DBF", smt);
    try {
      CheckAddFields(folder + "SMT.DBF", one, 2000);
      ADD_FAILURE() << "accepted";
    } catch (const XbaseError &error) {
      EXPECT_NE(std::string(error.what()).find("version byte 0xE5"), std::string::npos);
    }
    EXPECT_EQ(core::ReadFileBytes(folder + "SMT.DBF"), smt);
  }
  EXPECT_EQ(core::ReadFileBytes(folder + "DB3MEMO.BK"), "a file of the user's");
}

// A process killed in the middle leaves the table whole; its temporary file goes at the next
// restructure in that folder.
TEST(AddFields, AKilledRestructureLeavesTheTableWhole) {
  const std::string folder = Folder("killed");
  const std::string path = folder + "DB3MEMO.DBF", memo = folder + "DB3MEMO.DBT";
  fs::copy_file(Data("xbase/DB3MEMO.DBF"), path);
  fs::copy_file(Data("xbase/DB3MEMO.DBT"), memo);
  const std::string original = core::ReadFileBytes(path);
  const std::vector<FieldDef> one = {{"WORD1", FieldType::Numeric, 5, 0}};
  {
    const pid_t child = ::fork();
    if (child == 0) {
      RestructureHooks hooks;
      hooks.BeforeCheck = [](const std::string &) { ::_exit(9); };
      try {
        AddFieldsToTable(path, memo, one, 2000, hooks);
      } catch (...) {
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 9);
    EXPECT_EQ(core::ReadFileBytes(path), original);
    EXPECT_TRUE(LeftoverTemp(folder));
    AddFieldsToTable(path, memo, one, 2000, {});
    EXPECT_FALSE(LeftoverTemp(folder));
    EXPECT_NE(core::ReadFileBytes(path), original);
  }
}

}  // namespace
}  // namespace kelvanor::xbase

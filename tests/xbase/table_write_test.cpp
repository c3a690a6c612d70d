#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "xbase/table.h"
#include "xbase/xbase_error.h"
#include "xbase_test_util.h"

namespace kelvanor::xbase {
namespace {

std::string Python() {
  for (const char *p : {"/usr/bin/python3", "/usr/local/bin/python3"})
    if (::access(p, X_OK) == 0) return p;
  return {};
}

// Runs tests/xbase/read_table.py with the given reader and returns its output.
std::string ReadWith(const std::string &reader, const std::string &path) {
  std::string script = test::DataPath("../xbase/read_table.py");
  std::string command = Python() + " '" + script + "' " + reader + " '" + path + "' 2>&1";
  FILE *pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  int status = ::pclose(pipe);
  if (status != 0) out = "reader failed: " + out;
  return out;
}

std::string Escape(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::string r;
  for (char c : s) {
    if (c == '\\')
      r += "\\\\";
    else if (c == '\r')
      r += "\\r";
    else if (c == '\n')
      r += "\\n";
    else if (c == '\t')
      r += "\\t";
    else
      r += c;
  }
  return r;
}

// The same listing as read_table.py, from our own reader.
std::string OwnListing(Table &t) {
  std::vector<std::string> lines;
  for (uint32_t r = 1; r <= t.RecordCount(); ++r) {
    t.GoTo(r);
    std::string line = t.IsDeleted() ? "*" : " ";
    for (std::size_t i = 0; i < t.Fields().size(); ++i) {
      const Field &f = t.Fields()[i];
      int fi = int(i);
      if (i) line += '\t';
      char buf[64];
      if (f.IsNumeric()) {
        if (!t.FieldIsBlank(fi) || f.type == FieldType::Integer || f.type == FieldType::Double ||
            f.type == FieldType::Currency) {
          std::snprintf(buf, sizeof buf, "%.15g", t.FieldNumber(fi));
          line += buf;
        }
      } else if (f.type == FieldType::DateTime) {
        std::string text = t.FieldText(fi);  // "MM/DD/YY HH:MM:SS"
        if (!text.empty()) line += FormatDateDtos(t.FieldDate(fi)) + text.substr(8);
      } else if (f.type == FieldType::Date) {
        if (t.FieldDate(fi)) line += FormatDateDtos(t.FieldDate(fi));
      } else if (f.type == FieldType::BinaryMemo) {
        line += Escape(t.MemoBytes(fi));
      } else {
        line += Escape(t.FieldText(fi));
      }
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (auto &l : lines) out += l + "\n";
  return out;
}

struct VersionCase {
  TableVersion version;
  const char *file;
  const char *fields;
  bool dbfPackage;  // python3-dbf reads this version too
};

std::string LongText() {
  std::string s;
  for (int i = 0; i < 60; ++i) s += "Line " + std::to_string(i) + " caf\xe9 \"quoted\"\r\n";
  return s;
}

void Fill(Table &t) {
  auto set = [&](const char *name, const std::string &text) {
    int i = t.FieldIndex(name);
    if (i >= 0) t.SetFieldText(i, text);
  };
  t.Append();
  set("NAME", "Caf\xe9 au lait");
  set("COUNT", "-42");
  set("PRICE", "1234.56");
  set("OK", "T");
  set("BORN", "02/29/2000");
  set("NOTE", LongText());
  set("RATE", "0.125");
  set("SCORE", "-2.5e-3");
  set("ID", "2147483647");
  set("STAMP", "12/31/1999");
  set("MONEY", "-12.3456");
  if (int doc = t.FieldIndex("DOC"); doc >= 0)
    t.SetMemo(doc, std::string("\x01\x02{\\rtf1 x}\xff", 12));
  t.Post();
  t.Append();  // all blank
  t.Post();
  t.Append();
  set("NAME", "gone");
  set("COUNT", "7");
  set("NOTE", "short");
  set("OK", "F");
  t.SetDeleted(true);
  t.Post();
  // Editing record 1 rewrites its memo into a new block.
  t.GoTo(1);
  set("NOTE", "edited\r\nmemo");
  t.Post();
}

TEST(TableWrite, EveryVersionReadsBackIdenticallyInIndependentReaders) {
  if (Python().empty()) GTEST_SKIP() << "python3 is missing";
  const VersionCase cases[] = {
      {TableVersion::DBase3, "W_DB3.DBF", "NAME,C,20;COUNT,N,5,0;PRICE,N,9,2;OK,L;BORN,D;NOTE,M",
       true},
      {TableVersion::DBase4, "W_DB4.DBF",
       "NAME,C,20;COUNT,N,5,0;PRICE,N,9,2;OK,L;BORN,D;NOTE,M;RATE,F,8,3", false},
      {TableVersion::FoxPro2, "W_FP.DBF",
       "NAME,C,20;COUNT,N,5,0;PRICE,N,9,2;OK,L;BORN,D;NOTE,M;RATE,F,8,3", true},
      // python3-dbf cannot decode general fields of FoxPro 2 tables; dbfread checks them.
      {TableVersion::FoxPro2, "W_FPG.DBF",
       "NAME,C,20;COUNT,N,5,0;PRICE,N,9,2;OK,L;BORN,D;NOTE,M;RATE,F,8,3;DOC,BLOB", false},
      {TableVersion::VisualFoxPro, "W_VFP.DBF",
       "NAME,C,20;COUNT,N,5,0;PRICE,N,9,2;OK,L;BORN,D;NOTE,M;SCORE,DOUBLE,8,4;ID,I;STAMP,T;"
       "MONEY,Y;DOC,BLOB",
       true},
  };
  for (const VersionCase &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = test::OutPath(c.file);
    {
      auto t = Table::Create(path, ParseFieldList(c.fields), c.version);
      Fill(*t);
      t->Close();
    }
    auto t = Table::Open(path, OpenMode::Exclusive, true);
    std::string own = OwnListing(*t);
    EXPECT_NE(own.find("edited\\r\\nmemo"), std::string::npos);
    EXPECT_NE(own.find("Caf\xe9 au lait\t-42\t1234.56\tT\t20000229"), std::string::npos) << own;
    EXPECT_EQ(ReadWith("dbfread", path), own);
    if (c.dbfPackage) {
      EXPECT_EQ(ReadWith("dbf", path), own);
    }
  }
}

TEST(TableWrite, VersionBytesAndMemoFiles) {
  struct {
    TableVersion version;
    const char *fields;
    uint8_t byte;
    const char *memoExt;
  } cases[] = {{TableVersion::Auto, "A,C,5", 0x03, nullptr},
               {TableVersion::Auto, "A,C,5;B,M", 0xF5, ".FPT"},
               {TableVersion::Auto, "A,DOUBLE", 0x30, nullptr},
               {TableVersion::DBase3, "A,M", 0x83, ".DBT"},
               {TableVersion::DBase4, "A,M", 0x8B, ".DBT"},
               {TableVersion::VisualFoxPro, "A,M", 0x30, ".FPT"}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.fields);
    const std::string path = test::OutPath("VB.DBF");
    std::remove(test::OutPath("VB.FPT").c_str());
    std::remove(test::OutPath("VB.DBT").c_str());
    auto t = Table::Create(path, ParseFieldList(c.fields), c.version);
    EXPECT_EQ(t->VersionByte(), c.byte);
    if (c.memoExt) {
      EXPECT_EQ(::access(test::OutPath(std::string("VB") + c.memoExt).c_str(), F_OK), 0);
    }
  }
  EXPECT_THROW(Table::Create(test::OutPath("VB.DBF"), ParseFieldList("A,I"), TableVersion::FoxPro2),
               XbaseError);
}

TEST(TableWrite, WorkTableOfTheCountingRun) {
  auto t = Table::Create(test::OutPath("WORDREC.DBF"),
                         ParseFieldList("RECORDNO,N,6,0;WORDS,C,30,0;FREQ,N,6,0;BOOK,N,1,0;"
                                        "WORDNO,N,6,0;"));
  t->Append();
  t->SetFieldNumber(0, 12);
  t->SetFieldText(1, "!!!!!!");
  t->SetFieldNumber(2, 12);
  t->Post();
  t->Append();
  t->SetFieldNumber(0, 12);
  t->SetFieldText(1, std::string(40, 'X'));  // longer items are cut
  t->Post();
  t->GoTo(2);
  EXPECT_EQ(t->FieldText("WORDS"), std::string(30, 'X'));
  EXPECT_EQ(t->FieldText("WORDNO"), "");
  EXPECT_EQ(t->RecordCount(), 2u);
}

// A record appended whole is stored as the same record appended field by field; a change not
// yet posted is posted first, and bytes of another length or flag are refused.
TEST(TableWrite, RecordsAppendedWholeMatchRecordsAppendedByField) {
  auto t = Table::Create(test::OutPath("WHOLE.DBF"), ParseFieldList("N,N,4,0;C,C,3,0"));
  t->Append();
  t->SetFieldNumber(0, 12);
  t->SetFieldText(1, "AB");
  t->Post();
  t->GoTo(1);
  const std::string first(t->RecordData(), t->RecordLength());
  EXPECT_EQ(first, "   12AB ");
  t->Append();
  t->SetFieldText(1, "X");  // pending: posted before the whole record
  t->AppendRecord("*  34CDE");
  EXPECT_THROW(t->AppendRecord("   12AB"), XbaseError);
  EXPECT_THROW(t->AppendRecord("x  12AB "), XbaseError);
  t->AppendRecord(first);
  ASSERT_EQ(t->RecordCount(), 4u);
  t->GoTo(2);
  EXPECT_EQ(t->FieldText("C"), "X");
  t->GoTo(3);
  EXPECT_TRUE(t->IsDeleted());
  EXPECT_EQ(t->FieldText("N"), "34");
  EXPECT_EQ(t->FieldText("C"), "CDE");
  t->GoTo(4);
  EXPECT_EQ(std::string(t->RecordData(), t->RecordLength()), first);
  t->Close();
  EXPECT_EQ(Table::Open(test::OutPath("WHOLE.DBF"), OpenMode::Shared, true)->RecordCount(), 4u);
}

TEST(TableWrite, BadValuesAreRefusedWithTheFieldNamed) {
  auto t = Table::Create(test::OutPath("BAD.DBF"), ParseFieldList("N,N,3,0;D,D;L,L;P,N,5,2"));
  t->Append();
  try {
    t->SetFieldNumber(0, 1234);
    FAIL();
  } catch (const XbaseError &e) {
    EXPECT_STREQ(e.what(), "BAD.DBF: field N: the value 1234 does not fit its width 3,0");
  }
  EXPECT_THROW(t->SetFieldText(0, "abc"), XbaseError);
  EXPECT_THROW(t->SetFieldText(1, "13/45/2000"), XbaseError);
  EXPECT_THROW(t->SetFieldText(2, "maybe"), XbaseError);
  EXPECT_THROW(t->SetMemo(0, "x"), XbaseError);
  t->SetFieldNumber(3, -9.99);
  t->SetFieldNumber(0, -99);
  t->Post();
  t->GoTo(1);
  EXPECT_EQ(t->FieldText("P"), "-9.99");
  EXPECT_EQ(t->FieldText("N"), "-99");
}

TEST(TableWrite, ReadOnlyTablesRefuseWrites) {
  auto t = Table::Open(test::DataPath("xbase/DB3MEMO.DBF"), OpenMode::Shared, true);
  EXPECT_THROW(t->Append(), XbaseError);
  t->GoTo(1);
  EXPECT_THROW(t->SetFieldText(0, "x"), XbaseError);
}

TEST(FieldList, ParsesTheFieldListsOfTheProgram) {
  auto fields = ParseFieldList("RECORDNO,N,6,0;WORDS,C,30,0;X,L,1,0;D,D,10,0;S,DOUBLE,8,0;");
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[1].type, FieldType::Character);
  EXPECT_EQ(fields[1].length, 30);
  EXPECT_EQ(fields[3].length, 8);  // a date is 8 bytes on disk whatever the list says
  EXPECT_EQ(fields[4].type, FieldType::Double);
  struct {
    const char *list;
    const char *message;
  } bad[] = {{"", "field list: no field given"},
             {"A,Q,3,0;", "field list: unknown type \"Q\" for the field A"},
             {"1A,C,3;", "field list: \"1A\" is not a valid field name"},
             {"ABCDEFGHIJK,C,3;", "field list: \"ABCDEFGHIJK\" is not a valid field name"},
             {"A,C,3;a,N,2;", "field list: the field name A is used twice"},
             {"A,C,0;", "field list: the character field A needs a length of 1 to 254"},
             {"A,N,5,4;", "field list: bad length or decimals for the numeric field A"},
             {"A,N,x;", "field list: bad length or decimals for the field A"},
             {"A;", "field list: \"A\" is not name, type, length, decimals"}};
  for (auto &b : bad) {
    SCOPED_TRACE(b.list);
    try {
      ParseFieldList(b.list);
      ADD_FAILURE();
    } catch (const XbaseError &e) {
      EXPECT_STREQ(e.what(), b.message);
    }
  }
}

}  // namespace
}  // namespace kelvanor::xbase

namespace kelvanor::xbase {
namespace {

TEST(TableWrite, GatheredAppendsAndMemoReadAheadStayConsistent) {
  const std::string path = test::OutPath("GATHER.DBF");
  auto t = Table::Create(path, ParseFieldList("N,N,6,0;M,M"));
  for (int i = 1; i <= 5000; ++i) {
    t->Append();
    t->SetFieldNumber(0, i);
    t->SetMemo(1, "memo " + std::to_string(i));
    t->Post();
  }
  EXPECT_EQ(t->RecordCount(), 5000u);
  EXPECT_EQ(t->CompleteRecordCount(), 5000u);  // counted with the records not yet written
  t->GoTo(4321);
  EXPECT_EQ(t->FieldText("N"), "4321");
  EXPECT_EQ(t->FieldText("M"), "memo 4321");
  t->GoTo(1);
  EXPECT_EQ(t->FieldText("M"), "memo 1");  // fills the read-ahead window
  t->SetMemo(1, "changed");
  t->Post();
  t->GoTo(2);
  t->GoTo(1);
  EXPECT_EQ(t->FieldText("M"), "changed");
  t->Close();
  auto again = Table::Open(path, OpenMode::Shared, true);
  ASSERT_EQ(again->RecordCount(), 5000u);
  again->GoTo(5000);
  EXPECT_EQ(again->FieldText("M"), "memo 5000");
  EXPECT_EQ(test::ReadBytes(path).back(), '\x1A');
}

// A memo read into a string kept from record to record: the same text as FieldText whatever the
// string held before (a longer text, a shorter one, none), for memos within the read-ahead window,
// across its end and too long for it, in each memo file format; a cut-short memo is an error.
TEST(TableWrite, MemosReadIntoAKeptStringMatchFieldText) {
  const std::vector<std::string> memos = {
      std::string(100000, 'L'),        "short", "", std::string(5000, 'm'), "x",
      std::string(70000, 'q') + "end", "last"};
  for (TableVersion version :
       {TableVersion::DBase3, TableVersion::DBase4, TableVersion::VisualFoxPro}) {
    SCOPED_TRACE(static_cast<int>(version));
    const std::string path = test::OutPath("INTO.DBF");
    std::remove(test::OutPath("INTO.FPT").c_str());
    std::remove(test::OutPath("INTO.DBT").c_str());
    {
      auto t = Table::Create(path, ParseFieldList("N,N,6,0;M,M"), version);
      for (std::size_t i = 0; i < memos.size(); ++i) {
        t->Append();
        t->SetFieldNumber(0, static_cast<double>(i));
        t->SetMemo(1, memos[i]);
        t->Post();
      }
      t->Close();
    }
    auto t = Table::Open(path, OpenMode::Shared, true);
    std::string kept;
    const uint32_t n = t->RecordCount();
    ASSERT_EQ(n, memos.size());
    for (uint32_t pass = 0; pass < 2; ++pass)
      for (uint32_t k = 0; k < n; ++k) {
        const uint32_t r = pass == 0 ? k + 1 : n - k;  // forwards, then backwards
        t->GoTo(r);
        t->FieldTextInto(1, kept);
        EXPECT_EQ(kept, memos[r - 1]) << "record " << r;
        EXPECT_EQ(kept, t->FieldText(1));
        t->FieldTextInto(0, kept);
        EXPECT_EQ(kept, std::to_string(r - 1));
      }
  }
  // The last memo's block cut off the end of the file.
  const std::string memoPath = test::OutPath("INTO.FPT");
  std::string bytes = test::ReadBytes(memoPath);
  test::WriteBytes(memoPath, bytes.substr(0, bytes.size() - 600));
  auto t = Table::Open(test::OutPath("INTO.DBF"), OpenMode::Shared, true);
  std::string kept = "before";
  t->GoTo(static_cast<uint32_t>(memos.size()) - 1);
  EXPECT_THROW(t->FieldTextInto(1, kept), XbaseError);
  EXPECT_THROW(t->FieldText(1), XbaseError);
  t->GoTo(1);
  t->FieldTextInto(1, kept);
  EXPECT_EQ(kept, memos[0]);
}

}  // namespace
}  // namespace kelvanor::xbase

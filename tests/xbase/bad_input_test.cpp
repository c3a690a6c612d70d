#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "xbase/expression.h"
#include "xbase/rtf.h"
#include "xbase/table.h"
#include "xbase/xbase_error.h"
#include "xbase_test_util.h"

namespace kelvanor::xbase {
namespace {

using test::DataPath;

std::string Db3() {
  return test::ReadBytes(DataPath("xbase/DB3MEMO.DBF"));
}
std::string Db3Memo() {
  return test::ReadBytes(DataPath("xbase/DB3MEMO.DBT"));
}

// DB3MEMO.DBF: header 225 bytes, records of 40 bytes; NAME at 1, AGE at 11, BORN at 21, NOTE
// at 30.
constexpr std::size_t kHeader = 225, kRecord = 40;

std::string Message(const std::function<void()> &f) {
  try {
    f();
  } catch (const XbaseError &e) {
    return e.what();
  }
  return "no error";
}

TEST(BadInput, TruncatedTableKeepsItsCompleteRecordsReadable) {
  std::string dbf = Db3().substr(0, kHeader + 2 * kRecord + 17);
  auto t = Table::OpenFromMemory("CUT.DBF", dbf, Db3Memo());
  EXPECT_EQ(t->RecordCount(), 3u);
  EXPECT_EQ(t->CompleteRecordCount(), 2u);
  t->GoTo(1);
  EXPECT_EQ(t->FieldText("NOTE"), "First line\r\nSecond line");
  t->GoTo(2);
  EXPECT_EQ(t->FieldText("NAME"), "Bob");
  EXPECT_EQ(Message([&] { t->GoTo(3); }),
            "CUT.DBF: record 3 is incomplete: the file ends at byte 322");
}

TEST(BadInput, DamagedHeadersAreNamed) {
  std::string good = Db3();
  struct Case {
    std::string bytes;
    const char *message;
  };
  std::string version = good, lengths = good, unterminated = good, overlong = good;
  version[0] = 0x42;
  lengths[10] = 0;
  lengths[11] = 0;                  // record length 0
  unterminated[kHeader - 1] = 'X';  // the 0x0D that ends the field list
  overlong[32 + 16] = 200;          // NAME wider than the record
  // Header and record lengths that disagree with the fields would read every record shifted.
  std::string headerPlusOne = good, headerMinusOne = good, recordPlusOne = good;
  headerPlusOne[8] = char(kHeader + 1);
  headerMinusOne[8] = char(kHeader - 1);
  recordPlusOne[10] = char(kRecord + 1);
  const Case cases[] = {
      {headerPlusOne,
       "T.DBF: the table header is damaged: its length is 226 bytes, the field "
       "list ends at 225"},
      {headerMinusOne, "T.DBF: the field list is not terminated (damaged header)"},
      {recordPlusOne,
       "T.DBF: the table header is damaged: the record length is 41, the fields "
       "take 40"},
      {good.substr(0, 20), "T.DBF: the table header is incomplete"},
      {good.substr(0, 100), "T.DBF: the table header is incomplete"},
      {version, "T.DBF: not an xBase table (version byte 0x42)"},
      {lengths, "T.DBF: the table header is damaged (header or record length)"},
      {unterminated, "T.DBF: the field list is not terminated (damaged header)"},
      {overlong, "T.DBF: the fields are longer than the record length 40"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Message([&] { Table::OpenFromMemory("T.DBF", c.bytes, Db3Memo()); }), c.message);
}

TEST(BadInput, HeaderLengthsOfEveryVariantAreChecked) {
  // Zero padding after the field list is accepted: the records stay where the header says.
  std::string padded = Db3();
  padded.insert(kHeader, 1, '\0');
  padded[8] = char(kHeader + 1);
  auto t = Table::OpenFromMemory("T.DBF", padded, Db3Memo());
  t->GoTo(1);
  EXPECT_EQ(t->FieldText("NAME"), "Alice");

  // Visual FoxPro: the 263-byte backlink area belongs to the header.
  const std::string vfp = test::ReadBytes(DataPath("xbase/VFP.DBF"));
  const std::string fpt = test::ReadBytes(DataPath("xbase/VFP.FPT"));
  const unsigned vfpHeader = uint8_t(vfp[8]) | (uint8_t(vfp[9]) << 8);
  for (unsigned length : {vfpHeader + 1, vfpHeader - 263}) {
    std::string bad = vfp;
    bad[8] = char(length & 0xFF);
    bad[9] = char(length >> 8);
    EXPECT_NE(Message([&] { Table::OpenFromMemory("V.DBF", bad, fpt); })
                  .find("V.DBF: the table "
                        "header is damaged"),
              std::string::npos)
        << length;
  }
}

TEST(BadInput, RecordWithoutADeletedFlagIsDamaged) {
  std::string dbf = Db3();
  dbf[kHeader + kRecord] = 'B';  // record 2 starts one byte late, as after a shifted header
  auto t = Table::OpenFromMemory("T.DBF", dbf, Db3Memo());
  t->GoTo(1);
  EXPECT_EQ(Message([&] { t->GoTo(2); }),
            "T.DBF: record 2 is damaged (its deleted flag is 0x42, not a blank or \"*\")");
  t->GoTo(3);  // the records around it stay readable
  EXPECT_EQ(t->FieldText("NAME"), "Caf\xe9");
}

TEST(BadInput, DamagedFieldsAndMemosAreNamedNeverGuessed) {
  auto with = [&](std::size_t at, const std::string &bytes) {
    std::string dbf = Db3();
    std::memcpy(dbf.data() + kHeader + at, bytes.data(), bytes.size());
    return dbf;
  };
  struct Case {
    std::string dbf, memo;
    const char *field;
    const char *message;
  } cases[] = {
      // A block number outside the memo file is the record's fault: the table is named.
      {with(30, "        99"), Db3Memo(), "NOTE",
       "T.DBF: record 1, field NOTE: memo block 99 lies past the end of T.DBT"},
      {with(30, "      12x "), Db3Memo(), "NOTE",
       "T.DBF: record 1, field NOTE: bad memo block number \"      12x\""},
      {with(30, "         2"), Db3Memo().substr(0, 1024 + 5), "NOTE",
       "T.DBT: memo block 2 has no end mark"},
      {with(11, "x1 "), Db3Memo(), "AGE", "T.DBF: record 1, field AGE: \"x1\" is not a number"},
      {with(21, "1989AB15"), Db3Memo(), "BORN",
       "T.DBF: record 1, field BORN: \"1989AB15\" is not a date"},
  };
  for (const Case &c : cases) {
    auto t = Table::OpenFromMemory("T.DBF", c.dbf, c.memo);
    t->GoTo(1);
    EXPECT_EQ(Message([&] { t->FieldText(c.field); }), c.message);
  }
  // The same bad number inside an expression is an error, not a wrong answer.
  auto t = Table::OpenFromMemory("T.DBF", with(11, "x1 "), Db3Memo());
  t->GoTo(1);
  Expression e = Expression::Parse("AGE > 30", t.get());
  EXPECT_THROW(e.Evaluate(*t), XbaseError);
}

TEST(BadInput, FoxProMemoBlocksThatOverrunTheFile) {
  std::string dbf = test::ReadBytes(DataPath("xbase/VFP.DBF"));
  std::string fpt = test::ReadBytes(DataPath("xbase/VFP.FPT"));
  std::string longer = fpt;
  longer[512 + 4] = 0x7F;  // block 8 claims about 2 GB
  auto t = Table::OpenFromMemory("V.DBF", dbf, longer);
  t->GoTo(1);
  EXPECT_EQ(Message([&] { t->FieldText("NOTE"); }), "V.FPT: memo block 8 is cut short (record 1)");
  EXPECT_EQ(Message([&] { Table::OpenFromMemory("V.DBF", dbf, fpt.substr(0, 10)); }),
            "V.FPT: the memo header is incomplete");
}

// Lengths that claim more than the memo file holds are refused before anything is allocated,
// for files on disk as for bytes in memory.
TEST(BadInput, MemoLengthsMustFitTheMemoFile) {
  struct Case {
    const char *table, *memo;
    std::size_t lengthAt;  // the length field of record 1's block of NOTE
    bool bigEndian;
    const char *message;
  } cases[] = {
      {"VFP.DBF", "VFP.FPT", 512 + 4, true, "VFP.FPT: memo block 8 is cut short (record 1)"},
      {"DB4MEMO.DBF", "DB4MEMO.DBT", 512 + 4, false,
       "DB4MEMO.DBT: memo block 1 is cut short (record 1)"},
  };
  for (const Case &c : cases) {
    for (uint32_t claim : {0x40000000u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(std::string(c.memo) + " " + std::to_string(claim));
      std::string memo = test::ReadBytes(DataPath(std::string("xbase/") + c.memo));
      for (int i = 0; i < 4; ++i)
        memo[c.lengthAt + std::size_t(i)] = char(claim >> (c.bigEndian ? 24 - 8 * i : 8 * i));
      const std::string path = test::OutPath(c.table);
      test::WriteBytes(path, test::ReadBytes(DataPath(std::string("xbase/") + c.table)));
      test::WriteBytes(test::OutPath(c.memo), memo);
      auto t = Table::Open(path, OpenMode::Shared, true);
      t->GoTo(1);
      const int field = t->FieldIndex(std::string(c.table) == "VFP.DBF" ? "NOTE" : "BODY");
      EXPECT_EQ(Message([&] { t->FieldText(field); }), c.message);
    }
  }
}

TEST(Writing, ATableOpenForReadingBecomesWritableKeepingItsLock) {
  const std::string path = test::OutPath("REOPEN.DBF");
  Table::Create(path, ParseFieldList("A,C,6;M,M"))->Close();
  auto t = Table::Open(path, OpenMode::Exclusive, true);
  EXPECT_TRUE(t->ReadOnly());
  EXPECT_EQ(Message([&] { t->Append(); }), "REOPEN.DBF: the table is open for reading only");
  t->ReopenForWriting();
  EXPECT_FALSE(t->ReadOnly());
  t->Append();
  t->SetFieldText(0, "new");
  t->SetMemo(1, "memo text");
  t->Post();
  EXPECT_THROW(Table::Open(path, OpenMode::Shared, true), LockedError);
  t->Close();
  auto again = Table::Open(path, OpenMode::Shared, true);
  ASSERT_EQ(again->RecordCount(), 1u);
  again->GoTo(1);
  EXPECT_EQ(again->FieldText("M"), "memo text");
}

TEST(Writing, ReopeningRefusesAFileReplacedMeanwhile) {
  const std::string path = test::OutPath("SWAPPED.DBF");
  Table::Create(path, ParseFieldList("A,C,6"))->Close();
  auto t = Table::Open(path, OpenMode::Shared, true);
  std::filesystem::rename(path, path + ".old");
  Table::Create(path, ParseFieldList("B,N,3"))->Close();
  EXPECT_EQ(Message([&] { t->ReopenForWriting(); }),
            "SWAPPED.DBF: has been replaced by another file since it was opened");
  EXPECT_TRUE(t->ReadOnly());
}

TEST(Locking, ExclusiveAndSharedOpenersExcludeEachOther) {
  const std::string path = test::OutPath("LOCK.DBF");
  Table::Create(path, ParseFieldList("A,C,6"))->Close();
  {
    auto first = Table::Open(path, OpenMode::Exclusive);
    EXPECT_EQ(Message([&] { Table::Open(path, OpenMode::Exclusive); }),
              "LOCK.DBF: the table is locked by another program");
    EXPECT_THROW(Table::Open(path, OpenMode::Shared, true), LockedError);
  }
  {
    auto a = Table::Open(path, OpenMode::Shared);
    auto b = Table::Open(path, OpenMode::Shared);
    EXPECT_THROW(Table::Open(path, OpenMode::Exclusive), LockedError);
    // Two shared writers append without overwriting each other.
    a->Append();
    a->SetFieldText(0, "from a");
    a->Post();
    b->Append();
    b->SetFieldText(0, "from b");
    b->Post();
  }
  auto t = Table::Open(path, OpenMode::Exclusive);
  ASSERT_EQ(t->RecordCount(), 2u);
  t->GoTo(1);
  EXPECT_EQ(t->FieldText(0), "from a");
  t->GoTo(2);
  EXPECT_EQ(t->FieldText(0), "from b");
}

// Another program may rewrite a memo in its own blocks while a shared reader holds memos read
// ahead: once the reader reads the records that point there again, it reads the memo again.
TEST(Locking, ASharedReaderSeesAMemoRewrittenInPlaceOnceItRereadsTheRecords) {
  const std::string path = test::OutPath("INPLACE.DBF");
  std::string fields = "M,M";
  for (int k = 0; k < 16; ++k) fields += ";P" + std::to_string(k) + ",C,254";
  {
    auto t = Table::Create(path, ParseFieldList(fields));
    for (int r = 1; r <= 40; ++r) {
      t->Append();
      t->SetMemo(0, "memo of record " + std::to_string(r + 100));
      t->Post();
    }
  }
  auto reader = Table::Open(path, OpenMode::Shared, true);
  reader->GoTo(1);
  EXPECT_EQ(reader->FieldText(0), "memo of record 101");
  // The same number of bytes in the same place, as a program that reuses a memo's blocks writes.
  std::string memoPath = path.substr(0, path.size() - 3) + "FPT";
  if (!std::filesystem::exists(memoPath)) memoPath = path.substr(0, path.size() - 3) + "DBT";
  std::string bytes = test::ReadBytes(memoPath);
  const std::size_t at = bytes.find("memo of record 140");
  ASSERT_NE(at, std::string::npos);
  {
    std::fstream out(memoPath, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(at));
    out.write("MEMO OF RECORD 140", 18);
  }
  reader->GoTo(40);
  EXPECT_EQ(reader->FieldText(0), "MEMO OF RECORD 140");
}

TEST(RichText, PlainTextWithLinesEndedByCrLf) {
  struct {
    const char *rtf;
    const char *text;
  } cases[] = {
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 One\\par Two\\par}", "One\r\nTwo\r\n"},
      {"{\\rtf1 last line without par}", "last line without par\r\n"},
      {"{\\rtf1 a\\line b\\tab c}", "a\r\nb\tc\r\n"},
      {"{\\rtf1 caf\\'e9 \\{x\\} back\\\\slash}", "caf\xe9 {x} back\\slash\r\n"},
      {"{\\rtf1\\uc1 \\u8364? and \\u-3998? sign}", "\x80 and ? sign\r\n"},
      {"{\\rtf1{\\*\\generator Writer;}{\\info{\\title T}}Body}", "Body\r\n"},
      {"{\\rtf1{\\pict\\pngblip 89504e47}Text}", "Text\r\n"},
      {"{\\rtf1 unbalanced {\\b bold", "unbalanced bold\r\n"},
      {"{\\rtf1 cut at a control \\", "cut at a control \r\n"},
      {"{\\rtf1}", ""},
      {"{\\rtf1 \\ldblquote hi\\rdblquote\\~x}", "\x93hi\x94\xa0x\r\n"},
      // Table cells stay apart, so words of neighbouring cells are never joined.
      {"{\\rtf1 \\trowd\\cellx900 \\intbl A\\cell B\\cell\\row\\pard C\\par}", "A\tB\t\r\nC\r\n"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_TRUE(LooksLikeRtf(c.rtf));
    EXPECT_EQ(RtfToPlainText(c.rtf), c.text);
  }
  EXPECT_FALSE(LooksLikeRtf("plain {\\rtf1"));
}

}  // namespace
}  // namespace kelvanor::xbase

namespace kelvanor::xbase {
namespace {

TEST(Locking, CreateNeverReplacesATableThatIsOpen) {
  const std::string path = test::OutPath("BUSY.DBF");
  Table::Create(path, ParseFieldList("A,C,6"))->Close();
  {
    auto t = Table::Open(path, OpenMode::Exclusive);
    t->Append();
    t->SetFieldText(0, "keep");
    t->Post();
    EXPECT_THROW(Table::Create(path, ParseFieldList("B,N,3")), LockedError);
  }
  auto t = Table::Open(path, OpenMode::Shared, true);
  ASSERT_EQ(t->RecordCount(), 1u);
  t->GoTo(1);
  EXPECT_EQ(t->FieldText("A"), "keep");
}

TEST(Writing, UnpostedChangesArePostedByTheNextMove) {
  const std::string path = test::OutPath("AUTOPOST.DBF");
  {
    auto t = Table::Create(path, ParseFieldList("A,C,6;M,M"));
    t->Append();
    t->SetFieldText(0, "one");
    t->Append();  // posts "one"
    t->SetFieldText(0, "two");
    t->SetMemo(1, "memo of two");
  }  // the destructor posts "two"
  auto t = Table::Open(path, OpenMode::Shared, true);
  ASSERT_EQ(t->RecordCount(), 2u);
  t->GoTo(2);
  EXPECT_EQ(t->FieldText("A"), "two");
  EXPECT_EQ(t->FieldText("M"), "memo of two");
}

}  // namespace
}  // namespace kelvanor::xbase

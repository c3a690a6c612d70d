#include <gtest/gtest.h>

#include <map>

#include "xbase/index_order.h"
#include "xbase/table.h"
#include "xbase/xbase_error.h"
#include "xbase_test_util.h"

namespace kelvanor::xbase {
namespace {

using test::DataPath;

TEST(TableRead, AustenFixtureMatchesItsReadme) {
  auto t = Table::Open(DataPath("austen/AUSTEN.DBF"), OpenMode::Shared, true);
  EXPECT_EQ(t->VersionByte(), 0xF5);
  EXPECT_EQ(t->CodePage(), 0x03);
  ASSERT_EQ(t->Fields().size(), 4u);
  EXPECT_EQ(t->Fields()[0].name, "BOOK");
  EXPECT_EQ(t->Fields()[3].type, FieldType::Memo);
  ASSERT_EQ(t->RecordCount(), 10298u);
  const int book = t->FieldIndex("book"), text = t->FieldIndex("TEXT"),
            chapter = t->FieldIndex("CHAPTER");
  std::map<std::string, int> perBook, deletedPerBook;
  uint64_t bytesAll = 0, bytesLive = 0;
  std::size_t longest = 0;
  int deleted = 0, chapterZero = 0;
  for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
    t->GoTo(r);
    std::string s = t->FieldText(text);
    bytesAll += s.size();
    longest = std::max(longest, s.size());
    perBook[t->FieldText(book)]++;
    if (t->FieldNumber(chapter) == 0) ++chapterZero;
    if (t->IsDeleted()) {
      ++deleted;
      deletedPerBook[t->FieldText(book)]++;
      EXPECT_EQ(r % 200, 0u) << r;
    } else {
      bytesLive += s.size();
    }
  }
  EXPECT_EQ(deleted, 51);
  EXPECT_EQ(bytesAll, 4001726u);
  EXPECT_EQ(bytesLive, 3982722u);
  EXPECT_EQ(longest, 14695u);
  EXPECT_EQ(chapterZero, 20);
  EXPECT_EQ(perBook["1"], 1864);
  EXPECT_EQ(perBook["4"], 2376);
  EXPECT_EQ(perBook["6"], 1035);
  EXPECT_EQ(deletedPerBook["4"], 12);
}

TEST(TableRead, AustenOrdersHideDeletedRecords) {
  auto t = Table::Open(DataPath("austen/AUSTEN.DBF"), OpenMode::Shared, true);
  EXPECT_EQ(IndexOrder::Build(*t, "MAIN", "RECNO()", "!DELETED()").Count(), 10247u);
  EXPECT_EQ(IndexOrder::Build(*t, "AUSTEN", "RECNO()", "(BOOK = 2) AND !DELETED()").Count(), 2116u);
  EXPECT_EQ(IndexOrder::Build(*t, "X", "RECNO()", "CHAPTER = 0 .AND. 'Austen' $ TEXT").Count(), 6u);
}

TEST(TableRead, FortuneFixtureMatchesItsReadme) {
  auto t = Table::Open(DataPath("fortunes/FORTUNE.DBF"), OpenMode::Shared, true);
  ASSERT_EQ(t->RecordCount(), 15217u);
  const int topic = t->FieldIndex("TOPIC"), text = t->FieldIndex("TEXT"),
            source = t->FieldIndex("SOURCE");
  int withSource = 0, withTab = 0, highBytes = 0, twain = 0;
  uint64_t bytes = 0, crlf = 0;
  std::map<int, int> perTopic;
  for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
    t->GoTo(r);
    std::string s = t->FieldText(text);
    bytes += s.size();
    for (std::size_t p = s.find("\r\n"); p != std::string::npos; p = s.find("\r\n", p + 2)) ++crlf;
    if (s.find('\t') != std::string::npos) ++withTab;
    if (std::any_of(s.begin(), s.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      ++highBytes;
    std::string src = t->FieldText(source);
    if (!src.empty()) ++withSource;
    if (src == "Mark Twain") ++twain;
    perTopic[int(t->FieldNumber(topic))]++;
  }
  EXPECT_EQ(bytes, 2569116u);
  EXPECT_EQ(crlf, 38861u);
  EXPECT_EQ(withSource, 7294);
  EXPECT_EQ(twain, 69);
  EXPECT_EQ(withTab, 9190);
  EXPECT_EQ(highBytes, 4);
  EXPECT_EQ(perTopic[3], 1051);
  EXPECT_EQ(perTopic[33], 2);
  EXPECT_EQ(perTopic[43], 548);
}

TEST(TableRead, DBaseThreeWithDbtMemo) {
  auto t = Table::Open(DataPath("xbase/DB3MEMO.DBF"), OpenMode::Exclusive, true);
  EXPECT_EQ(t->VersionByte(), 0x83);
  t->GoTo(1);
  EXPECT_EQ(t->FieldText("NAME"), "Alice");
  EXPECT_EQ(t->FieldText("AGE"), "34");
  EXPECT_EQ(t->FieldText("PRICE"), "12.5");
  EXPECT_EQ(t->FieldText("BORN"), "02/15/89");
  EXPECT_EQ(t->FieldDate(t->FieldIndex("BORN")), JulianDay(1989, 2, 15));
  EXPECT_EQ(t->FieldText("OK"), "T");
  EXPECT_EQ(t->FieldText("NOTE"), "First line\r\nSecond line");
  EXPECT_FALSE(t->IsDeleted());
  t->GoTo(2);
  EXPECT_TRUE(t->IsDeleted());
  EXPECT_EQ(t->FieldNumber(t->FieldIndex("PRICE")), -0.5);
  EXPECT_EQ(t->FieldText("NOTE"), "Bob's note");
  t->GoTo(3);
  EXPECT_EQ(t->FieldText("NAME"), "Caf\xe9");
  EXPECT_EQ(t->FieldText("AGE"), "");
  EXPECT_EQ(t->FieldText("BORN"), "");
  EXPECT_EQ(t->FieldText("OK"), "");
  EXPECT_EQ(t->FieldText("NOTE"), "");
  EXPECT_TRUE(t->FieldIsBlank(t->FieldIndex("AGE")));
}

TEST(TableRead, DBaseFourMemoBlocksAndRichTextBinaryMemo) {
  auto t = Table::Open(DataPath("xbase/DB4MEMO.DBF"), OpenMode::Exclusive, true);
  EXPECT_EQ(t->VersionByte(), 0x8B);
  EXPECT_EQ(t->Fields()[1].type, FieldType::Float);
  EXPECT_EQ(t->Fields()[3].type, FieldType::BinaryMemo);
  t->GoTo(1);
  EXPECT_EQ(t->FieldText("QTY"), "2.5");
  EXPECT_EQ(t->FieldText("BODY"), "Body text 1");
  EXPECT_EQ(t->FieldText("DOC"), "Hello world\r\nCaf\xe9 line\r\ntwo\tend\r\n");
  t->GoTo(2);
  EXPECT_EQ(t->FieldText("QTY"), "-1");
  EXPECT_EQ(t->FieldText("BODY"), "");
  EXPECT_EQ(t->FieldText("DOC"), "");
}

TEST(TableRead, VisualFoxProTypesNullsAndBacklink) {
  auto t = Table::Open(DataPath("xbase/VFP.DBF"), OpenMode::Exclusive, true);
  EXPECT_TRUE(t->IsVisualFoxPro());
  ASSERT_EQ(t->Fields().size(), 7u);  // _NullFlags is hidden
  t->GoTo(1);
  EXPECT_EQ(t->FieldText("ID"), "-42");
  EXPECT_EQ(t->FieldText("AMOUNT"), "3.25");
  EXPECT_EQ(t->FieldText("STAMP"), "01/01/00 13:05:09");
  EXPECT_EQ(t->FieldDate(t->FieldIndex("STAMP")), 2451545);
  EXPECT_EQ(t->FieldText("PRICE"), "12.3456");
  EXPECT_EQ(t->FieldText("NAME"), "Zoe");
  EXPECT_EQ(t->FieldText("NOTE"), "VFP memo!");
  EXPECT_EQ(t->FieldText("DOC"), "Plain \x80 euro\r\n");
  t->GoTo(2);
  EXPECT_EQ(t->FieldText("ID"), "7");
  EXPECT_EQ(t->FieldText("STAMP"), "");
  EXPECT_EQ(t->FieldText("PRICE"), "-0.5");
  EXPECT_TRUE(t->FieldIsBlank(t->FieldIndex("NAME")));  // null
  EXPECT_EQ(t->FieldText("NOTE"), "");
}

TEST(TableRead, UnknownFieldNameAndRecordOutOfRangeAreNamedErrors) {
  auto t = Table::Open(DataPath("xbase/DB3MEMO.DBF"), OpenMode::Exclusive, true);
  EXPECT_EQ(t->FieldIndex("NOPE"), -1);
  t->GoTo(1);
  try {
    t->FieldText("NOPE");
    FAIL();
  } catch (const XbaseError &e) {
    EXPECT_STREQ(e.what(), "DB3MEMO.DBF: there is no field NOPE");
  }
  try {
    t->GoTo(4);
    FAIL();
  } catch (const XbaseError &e) {
    EXPECT_STREQ(e.what(), "DB3MEMO.DBF: record 4 does not exist (the table has 3 records)");
  }
  EXPECT_THROW(t->GoTo(0), XbaseError);
}

TEST(TableRead, MissingFileAndMissingMemoAreNamed) {
  try {
    Table::Open(DataPath("xbase/NOSUCH.DBF"), OpenMode::Shared, true);
    FAIL();
  } catch (const XbaseError &e) {
    EXPECT_STREQ(e.what(), "NOSUCH.DBF: the file does not exist");
  }
  std::string dbf = test::ReadBytes(DataPath("xbase/DB3MEMO.DBF"));
  test::WriteBytes(test::OutPath("NOMEMO.DBF"), dbf);
  std::remove(test::OutPath("NOMEMO.DBT").c_str());
  try {
    Table::Open(test::OutPath("NOMEMO.DBF"), OpenMode::Shared, true);
    FAIL();
  } catch (const XbaseError &e) {
    EXPECT_STREQ(e.what(), "NOMEMO.DBT: the memo file of the table is missing");
  }
}

TEST(TableRead, NamesAreFoundWhateverTheirCase) {
  std::string dbf = test::ReadBytes(DataPath("xbase/DB3MEMO.DBF"));
  test::WriteBytes(test::OutPath("lower.dbf"), dbf);
  test::WriteBytes(test::OutPath("lower.dbt"), test::ReadBytes(DataPath("xbase/DB3MEMO.DBT")));
  auto t = Table::Open(test::OutPath("LOWER.DBF"), OpenMode::Shared, true);
  t->GoTo(1);
  EXPECT_EQ(t->FieldText("NOTE"), "First line\r\nSecond line");
}

}  // namespace
}  // namespace kelvanor::xbase

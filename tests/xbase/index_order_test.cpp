/*
 * Checks IndexOrder: building record orders from a key expression and a filter condition,
 * assembling them from runs of equal keys, and custom record sets. It also reads index headers
 * from standard, compact and compound fixture files, and writes IDX and CDX files that are read
 * back. The written files are checked byte for byte and by an independent tree walk, and damaged
 * files must raise named errors. Ages() gives every test the same deterministic table, so expected
 * orders can be recomputed from the same formulas.
 */
#include "xbase/index_order.h"

#include <gtest/gtest.h>

#include <cstring>

#include "xbase/table.h"
#include "xbase/xbase_error.h"
#include "xbase_test_util.h"

namespace kelvanor::xbase {
namespace {

using test::DataPath;

// AGE = 10, 40, 31, 50, 20, ... with every 7th record deleted; NAME holds a word per record.
std::unique_ptr<Table> Ages(int count, const std::string &file = "AGES.DBF") {
  // Record i gets AGE (i * 37) % 90, so 37, 74, 21, 58, 5 for i = 1 to 5. It gets SEX i % 2 and
  // NAME names[i % 5], so 1 apple, 2 fig, 3 kiwi, 4 date, 5 pear. Every record with i % 7 == 0 is
  // deleted.
  auto t = Table::Create(test::OutPath(file), ParseFieldList("AGE,N,3,0;SEX,N,1,0;NAME,C,8,0"));
  const char *names[] = {"pear", "apple", "fig", "kiwi", "date"};
  for (int i = 1; i <= count; ++i) {
    t->Append();
    t->SetFieldNumber(0, (i * 37) % 90);
    t->SetFieldNumber(1, i % 2);
    t->SetFieldText(2, names[i % 5]);
    t->SetDeleted(i % 7 == 0);
    t->Post();
  }
  return t;
}

TEST(IndexOrder, ConditionalOrderOnRecnoKeepsMatchingLiveRecordsAscending) {
  auto t = Ages(100);
  IndexOrder order =
      IndexOrder::Build(*t, "AGES", "RECNO()", "(AGE > 30 .AND. SEX = 1) AND !DELETED()");
  // Recomputes the expected records from the same formulas Ages() uses, so the condition's result
  // is checked without going through the expression code.
  std::vector<uint32_t> expected;
  for (uint32_t i = 1; i <= 100; ++i)
    if ((i * 37) % 90 > 30 && i % 2 == 1 && i % 7 != 0) expected.push_back(i);
  EXPECT_EQ(order.Records(), expected);
  EXPECT_EQ(order.Tag(), "AGES");
  ASSERT_GT(order.Count(), 2u);
  // Positions are 1-based. PositionOf returns 0 for a record outside the order, such as record 2,
  // whose SEX is 0. RecordAt(0) is out of range.
  EXPECT_EQ(order.RecordAt(1), expected[0]);
  EXPECT_EQ(order.PositionOf(expected[2]), 3u);
  EXPECT_EQ(order.PositionOf(2), 0u);
  EXPECT_THROW(order.RecordAt(0), std::out_of_range);
}

TEST(IndexOrder, HiddenDeletedRecordsStayOutEvenWithoutCondition) {
  auto t = Ages(14);
  // With the table's default setting, deleted records 7 and 14 are left out even with an empty
  // condition, leaving 12 of 14. After SetHideDeleted(false) all 14 appear, and DELETED() selects
  // just those two.
  EXPECT_EQ(IndexOrder::Build(*t, "MAIN", "RECNO()", "").Count(), 12u);
  t->SetHideDeleted(false);
  EXPECT_EQ(IndexOrder::Build(*t, "MAIN", "RECNO()", "").Count(), 14u);
  EXPECT_EQ(IndexOrder::Build(*t, "MAIN", "RECNO()", "DELETED()").Records(),
            (std::vector<uint32_t>{7, 14}));
}

TEST(IndexOrder, CharacterKeyOrdersByValueThenRecordNumber) {
  auto t = Ages(10);
  IndexOrder order = IndexOrder::Build(*t, "ONWORDS", "NAME", "");
  std::vector<std::string> seen;
  for (uint32_t r : order.Records()) {
    t->GoTo(r);
    seen.push_back(t->FieldText(2) + std::to_string(r));
  }
  // With 10 records, record 7 (fig) is deleted, so fig appears once. Equal names fall back to
  // ascending record number, as in apple1 before apple6.
  EXPECT_EQ(seen, (std::vector<std::string>{"apple1", "apple6", "date4", "date9", "fig2", "kiwi3",
                                            "kiwi8", "pear5", "pear10"}));
}

// An order given as runs of equal keys reads as the order built from the table, and its keys
// are those an index file holds; runs that do not cover the records are refused.
TEST(IndexOrder, OrderFromKeyRunsIsTheOrderBuiltFromTheTable) {
  auto t = Ages(10);
  const IndexOrder built = IndexOrder::Build(*t, "ONWORDS", "NAME", "");
  // The key length is the width of NAME, 8.
  const std::size_t keyLength = static_cast<std::size_t>(t->Fields()[2].length);
  // Each run pairs a key with the running count of records through that run's end. For example,
  // apple covers positions 1-2 and date covers 3-4, so the last count must equal the 9 records.
  const IndexOrder runs =
      IndexOrder::FromKeyRuns("ONWORDS", "NAME", keyLength, {1, 6, 4, 9, 2, 3, 8, 5, 10},
                              {{"apple", 2}, {"date", 4}, {"fig", 5}, {"kiwi", 7}, {"pear", 9}});
  EXPECT_EQ(runs.Records(), built.Records());
  // An order from runs must write files byte-identical to the built order, in both CDX and IDX
  // form.
  IndexOrder::WriteCdx(test::OutPath("BUILT.CDX"), {&built});
  IndexOrder::WriteCdx(test::OutPath("RUNS.CDX"), {&runs});
  EXPECT_EQ(test::ReadBytes(test::OutPath("RUNS.CDX")),
            test::ReadBytes(test::OutPath("BUILT.CDX")));
  built.WriteIdx(test::OutPath("BUILT.IDX"));
  runs.WriteIdx(test::OutPath("RUNS.IDX"));
  EXPECT_EQ(test::ReadBytes(test::OutPath("RUNS.IDX")),
            test::ReadBytes(test::OutPath("BUILT.IDX")));
  // Runs that stop short of the records (2 of 3), run counts that go down, and a count beyond the
  // records (3 of 2) are each refused.
  EXPECT_THROW(IndexOrder::FromKeyRuns("X", "NAME", 4, {1, 2, 3}, {{"a", 2}}), XbaseError);
  EXPECT_THROW(IndexOrder::FromKeyRuns("X", "NAME", 4, {1, 2}, {{"a", 2}, {"b", 1}}), XbaseError);
  EXPECT_THROW(IndexOrder::FromKeyRuns("X", "NAME", 4, {1, 2}, {{"a", 3}}), XbaseError);
}

TEST(IndexOrder, BadConditionsAreRefused) {
  auto t = Ages(3);
  // A condition that fails to parse, or one that is numeric rather than logical, is rejected with
  // ExpressionError.
  EXPECT_THROW(IndexOrder::Build(*t, "X", "RECNO()", "AGE >"), ExpressionError);
  EXPECT_THROW(IndexOrder::Build(*t, "X", "RECNO()", "AGE + 1"), ExpressionError);
}

TEST(IndexOrder, CustomOrderHoldsTheAddedRecordsAscendingOnce) {
  // A custom order always uses the key RECNO(). Added records come out sorted, and a record added
  // twice appears once.
  IndexOrder order = IndexOrder::Custom("DATA", "!DELETED()");
  order.AddKey(9);
  order.AddKey(2);
  order.AddKey(5);
  order.AddKey(2);
  EXPECT_EQ(order.Records(), (std::vector<uint32_t>{2, 5, 9}));
  EXPECT_EQ(order.Key(), "RECNO()");
  EXPECT_EQ(order.Condition(), "!DELETED()");
}

TEST(IndexFiles, HeadersOfStandardCompactAndCompoundIndexes) {
  // These fixtures cover one tag per IDX file and two tags in the CDX. The descending flag is read
  // from the CDX's BYAGE tag.
  auto standard = ReadIndexHeaders(DataPath("xbase/STANDARD.IDX"));
  ASSERT_EQ(standard.size(), 1u);
  EXPECT_EQ(standard[0].tag, "STANDARD");
  EXPECT_EQ(standard[0].key, "RECNO()");
  EXPECT_EQ(standard[0].condition, "!DELETED()");
  EXPECT_FALSE(standard[0].compact);

  auto compact = ReadIndexHeaders(DataPath("xbase/COMPACT.IDX"));
  ASSERT_EQ(compact.size(), 1u);
  EXPECT_TRUE(compact[0].compact);
  EXPECT_EQ(compact[0].key, "RECNO()");
  EXPECT_EQ(compact[0].condition, "(AGE > 30) AND !DELETED()");

  auto cdx = ReadIndexHeaders(DataPath("xbase/TWOTAGS.CDX"));
  ASSERT_EQ(cdx.size(), 2u);
  EXPECT_EQ(cdx[0].tag, "BYAGE");
  EXPECT_EQ(cdx[0].key, "STR(AGE,3)+NAME");
  EXPECT_EQ(cdx[0].condition, "");
  EXPECT_TRUE(cdx[0].descending);
  EXPECT_EQ(cdx[1].tag, "MAIN");
  EXPECT_EQ(cdx[1].key, "RECNO()");
  EXPECT_EQ(cdx[1].condition, "!DELETED()");
}

TEST(IndexFiles, OrderFromAnIndexFileUsesItsCondition) {
  auto t = Ages(20);
  // The IDX takes its condition from the file and evaluates it against this table. It matches a
  // fresh build of "AGE > 30", with hidden deleted records left out either way.
  IndexOrder fromIdx = IndexOrder::FromIndexFile(*t, DataPath("xbase/COMPACT.IDX"));
  EXPECT_EQ(fromIdx.Records(), IndexOrder::Build(*t, "", "RECNO()", "AGE > 30").Records());
  // Tag lookup ignores case, since "byage" finds BYAGE. 18 of 20 records remain because records 7
  // and 14 are deleted, and the descending key puts the highest AGE first.
  IndexOrder byAge = IndexOrder::FromIndexFile(*t, DataPath("xbase/TWOTAGS.CDX"), "byage");
  ASSERT_EQ(byAge.Count(), 18u);
  t->GoTo(byAge.RecordAt(1));
  double first = t->FieldNumber(0);
  t->GoTo(byAge.RecordAt(18));
  EXPECT_GE(first, t->FieldNumber(0));  // descending
  EXPECT_THROW(IndexOrder::FromIndexFile(*t, DataPath("xbase/TWOTAGS.CDX"), "NONE"), XbaseError);
}

TEST(IndexFiles, AnIndexWhoseConditionDoesNotFitTheTableIsNamed) {
  // COMPACT.IDX asks for AGE, which this table does not have.
  auto t = Table::Create(test::OutPath("NOAGE.DBF"), ParseFieldList("NAME,C,8,0"));
  t->Append();
  t->SetFieldText(0, "x");
  t->Post();
  try {
    IndexOrder::FromIndexFile(*t, DataPath("xbase/COMPACT.IDX"));
    ADD_FAILURE() << "no error";
  } catch (const XbaseError &e) {
    // The error names the index file by its base name, and its message quotes the condition that
    // could not be used.
    EXPECT_EQ(e.File(), "COMPACT.IDX");
    EXPECT_NE(std::string(e.what()).find("(AGE > 30) AND !DELETED()"), std::string::npos)
        << e.what();
  }
}

TEST(IndexFiles, DamagedIndexFilesGiveNamedErrors) {
  std::string cdx = test::ReadBytes(DataPath("xbase/TWOTAGS.CDX"));
  // A file cut to 100 bytes must be refused as a whole.
  EXPECT_THROW(ReadIndexHeaders("SHORT.IDX", cdx.substr(0, 100)), XbaseError);
  std::string loop = cdx;
  // the directory's right neighbour points back at itself
  const unsigned char self[4] = {0x00, 0x04, 0x00, 0x00};
  // The reader has to detect the cycle and stop with an error prefixed by the file name, rather
  // than walking the chain forever.
  std::memcpy(loop.data() + 1024 + 8, self, 4);
  try {
    ReadIndexHeaders("LOOP.CDX", loop);
    FAIL();
  } catch (const XbaseError &e) {
    EXPECT_STREQ(e.what(), "LOOP.CDX: the tag directory loops");
  }
  std::string cut = cdx.substr(0, 2000);
  // A CDX cut off at 2000 bytes, and an all-zero IDX, must both raise XbaseError rather than
  // return headers.
  EXPECT_THROW(ReadIndexHeaders("CUT.CDX", cut), XbaseError);
  EXPECT_THROW(ReadIndexHeaders("ZERO.IDX", std::string(1024, '\0')), XbaseError);
}

// Reads a standard IDX independently of the writer: walks from the root down the leftmost
// branch, then along the leaves, collecting the record numbers and checking key order.
std::vector<uint32_t> WalkIdx(const std::string &bytes, std::size_t &keyLength) {
  // le16 and le32 read little-endian header and node fields. be32 reads the big-endian pointer
  // stored after each key.
  auto le16 = [&](std::size_t at) {
    return unsigned(uint8_t(bytes[at])) | (unsigned(uint8_t(bytes[at + 1])) << 8);
  };
  auto le32 = [&](std::size_t at) { return uint32_t(le16(at)) | (uint32_t(le16(at + 2)) << 16); };
  auto be32 = [&](std::size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | uint8_t(bytes[at + std::size_t(i)]);
    return v;
  };
  // The header holds the root offset at 0, the file size at 8 and the key length at 12. The file
  // size must match the bytes written.
  keyLength = le16(12);
  EXPECT_EQ(le32(8), bytes.size());
  uint32_t node = le32(0);
  EXPECT_NE(le16(node) & 1, 0u);  // the root is marked
  while ((le16(node) & 2) == 0) node = be32(node + 12 + keyLength);
  std::vector<uint32_t> records;
  std::string lastKey;
  while (true) {
    // A node stores its key count at offset 2 and its entries from offset 12. Each entry is
    // keyLength bytes of key followed by a 4-byte record number.
    unsigned count = le16(node + 2);
    for (unsigned i = 0; i < count; ++i) {
      std::size_t e = node + 12 + i * (keyLength + 4);
      std::string key = bytes.substr(e, keyLength);
      // Keys must not go down anywhere along the chain of leaves, not just within one node.
      EXPECT_LE(lastKey, key);
      lastKey = key;
      records.push_back(be32(e + keyLength));
    }
    // The right-neighbour link sits at offset 8, and 0xFFFFFFFF ends the chain.
    uint32_t right = le32(node + 8);
    if (right == 0xFFFFFFFFu) break;
    node = right;
  }
  return records;
}

TEST(IndexFiles, WrittenIdxHoldsTheOrderKeyAndCondition) {
  // 7000 records give enough matching keys to need a branch level above another branch level. This
  // tests multi-level writing and walking.
  auto t = Ages(7000);
  const std::string condition = "(AGE > 30 .AND. SEX = 1) AND !DELETED()";
  IndexOrder order = IndexOrder::Build(*t, "AGES", "RECNO()", condition);
  ASSERT_GT(order.Count(), 41u * 41u);  // three levels of nodes
  const std::string path = test::OutPath("AGES.IDX");
  order.WriteIdx(path);
  auto headers = ReadIndexHeaders(path);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].key, "RECNO()");
  EXPECT_EQ(headers[0].condition, condition);
  std::size_t keyLength = 0;
  EXPECT_EQ(WalkIdx(test::ReadBytes(path), keyLength), order.Records());
  // A RECNO() key is stored 8 bytes wide.
  EXPECT_EQ(keyLength, 8u);
  // The next start reads the condition back and gets the same order.
  EXPECT_EQ(IndexOrder::FromIndexFile(*t, path).Records(), order.Records());

  IndexOrder empty = IndexOrder::Build(*t, "NONE", "RECNO()", "AGE > 500");
  empty.WriteIdx(path);
  // An order with no records must still write a file that the walk can read, with empty leaves.
  EXPECT_TRUE(WalkIdx(test::ReadBytes(path), keyLength).empty());

  IndexOrder words = IndexOrder::Build(*t, "ONWORDS", "NAME", "");
  words.WriteIdx(path);
  EXPECT_EQ(WalkIdx(test::ReadBytes(path), keyLength), words.Records());
  EXPECT_EQ(keyLength, 8u);  // the width of NAME

  // A condition padded to 237 characters is accepted when building but refused when writing an
  // IDX.
  IndexOrder tooLong = IndexOrder::Build(*t, "X", "RECNO()", "AGE > 1" + std::string(230, ' '));
  EXPECT_THROW(tooLong.WriteIdx(path), XbaseError);
}

TEST(IndexFiles, StoredRecordNumbersReadBackFromIdxFiles) {
  auto t = Ages(500);
  IndexOrder order = IndexOrder::Build(*t, "AGES", "RECNO()", "AGE > 30");
  const std::string path = test::OutPath("STORED.IDX");
  order.WriteIdx(path);
  // ReadIndexRecords returns the stored record numbers in stored order. The fixture files are
  // expected to give empty lists.
  EXPECT_EQ(ReadIndexRecords(path), order.Records());
  EXPECT_TRUE(ReadIndexRecords(DataPath("xbase/COMPACT.IDX")).empty());
  EXPECT_TRUE(ReadIndexRecords(DataPath("xbase/TWOTAGS.CDX"), "MAIN").empty());
}

TEST(IndexFiles, WrittenCdxHoldsEveryTagWithItsKeysConditionAndOrder) {
  auto t = Ages(7000, "WORDREC.DBF");
  IndexOrder main = IndexOrder::Build(*t, "main", "RECNO()", "!DELETED()");
  IndexOrder words = IndexOrder::Build(*t, "ONWORDS", "NAME", "");
  IndexOrder old = IndexOrder::Build(*t, "OLD", "RECNO()", "AGE > 60 .AND. SEX = 1");
  IndexOrder none = IndexOrder::Build(*t, "NONE", "RECNO()", "AGE > 500");
  const std::string path = test::OutPath("WORDREC.CDX");
  // Tags are given in mixed order and case. The headers read back come sorted by upper-cased name:
  // MAIN, NONE, OLD, ONWORDS.
  IndexOrder::WriteCdx(path, {&words, &main, &old, &none});
  t->SetStructuralIndex(true);

  auto headers = ReadIndexHeaders(path);
  ASSERT_EQ(headers.size(), 4u);
  EXPECT_EQ(headers[0].tag, "MAIN");
  EXPECT_EQ(headers[0].condition, "!DELETED()");
  EXPECT_EQ(headers[2].tag, "OLD");
  EXPECT_EQ(headers[3].tag, "ONWORDS");
  EXPECT_EQ(headers[3].key, "NAME");
  EXPECT_EQ(headers[3].condition, "");
  EXPECT_TRUE(headers[3].compact);
  EXPECT_EQ(ReadIndexRecords(path, "MAIN"), main.Records());
  EXPECT_EQ(ReadIndexRecords(path, "ONWORDS"), words.Records());
  EXPECT_EQ(ReadIndexRecords(path, "OLD"), old.Records());
  EXPECT_TRUE(ReadIndexRecords(path, "NONE").empty());
  EXPECT_EQ(IndexOrder::FromIndexFile(*t, path, "ONWORDS").Records(), words.Records());
  // Writing the same order twice gives a duplicate tag name, which is refused.
  EXPECT_THROW(IndexOrder::WriteCdx(path, {&main, &main}), XbaseError);
  // SetStructuralIndex must set bit 0 of byte 28 of the table file's header on disk.
  EXPECT_EQ(uint8_t(test::ReadBytes(test::OutPath("WORDREC.DBF"))[28]) & 1, 1);
}

}  // namespace
}  // namespace kelvanor::xbase

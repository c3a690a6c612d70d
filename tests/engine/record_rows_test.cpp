#include "engine/record_rows.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kelvanor::engine {
namespace {

struct Row {
  int32_t Item;
  int Variable;
  int32_t Unit;
  int32_t Frequency;
  int32_t Order;
};

// Rows are held compactly; numbers beyond the compact widths (large frequencies and creation
// orders, negative weights, item numbers past 16 million, many text variables) read back whole,
// and dropping rows keeps every other row with its record.
TEST(RecordRowListTest, RowsReadBackWholeBeforeAndAfterDroppingSome) {
  RecordRowList list;
  list.SetItem(0, "CAT");
  const std::vector<std::vector<Row>> records = {
      {{RecordRowList::MarkerId, 1, 0, 5, 1}, {0, 1, 3, 70'000, 2}, {0, 2, 1, -40'000, 70'000}},
      {{RecordRowList::MarkerId, 1, 0, 0, 1}},
      {{RecordRowList::MarkerId, 1, 0, 9, 1},
       {20'000'000, 2, 2'000'000'000, 1, 3},
       {0, 300, 7, 2, 2}},
  };
  std::vector<Row> all;
  std::vector<uint32_t> recordOf;
  for (std::size_t r = 0; r < records.size(); ++r) {
    list.BeginRecord(static_cast<uint32_t>(10 + r), r == 2 ? "\tX" : "", 300);
    for (const Row &row : records[r]) {
      list.Append(row.Item, row.Variable, row.Unit, row.Frequency, row.Order);
      all.push_back(row);
      recordOf.push_back(static_cast<uint32_t>(10 + r));
    }
  }
  const auto check = [&](const std::vector<std::size_t> &kept) {
    ASSERT_EQ(list.Count(), static_cast<int>(kept.size()));
    for (int i = 0; i < list.Count(); ++i) {
      const Row &row = all[kept[std::size_t(i)]];
      SCOPED_TRACE(i);
      EXPECT_EQ(list.ItemId(i), row.Item);
      EXPECT_EQ(list.Variable(i), row.Variable);
      EXPECT_EQ(list.Unit(i), row.Item == RecordRowList::MarkerId ? 0 : row.Unit);
      EXPECT_EQ(list.Frequency(i), row.Frequency);
      EXPECT_EQ(list.RecordNumber(i), recordOf[kept[std::size_t(i)]]);
      const core::WordCounts counts = list.Counts(i);
      EXPECT_EQ(counts.InsertionOrder, row.Order);
      EXPECT_EQ(counts.LastRecord, static_cast<int32_t>(recordOf[kept[std::size_t(i)]]));
    }
  };
  check({0, 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(list[6], "CAT\t12\tX\t300\t7");
  EXPECT_EQ(list[2], "CAT\t10\t2\t1");
  // The second record goes whole, the first loses a row.
  list.RemoveIf([](int i) { return i == 1 || i == 3; });
  check({0, 2, 4, 5, 6});
  EXPECT_EQ(list[1], "CAT\t10\t2\t1");
  EXPECT_EQ(list[2], "!!!!!!\t12\tX\t1");
  EXPECT_EQ(list[4], "CAT\t12\tX\t300\t7");
  // Nothing dropped, then a drop after whole records that stay where they are.
  list.RemoveIf([](int) { return false; });
  check({0, 2, 4, 5, 6});
  list.RemoveIf([](int i) { return i == 3; });
  check({0, 2, 4, 6});
  EXPECT_EQ(list[3], "CAT\t12\tX\t300\t7");
}

// Rows are appended into fixed blocks: the rows go on across a block's end, after drops that give
// blocks back, and never before a record has begun (also after everything was cleared).
TEST(RecordRowListTest, AppendingGoesOnAcrossBlocksAfterDropsAndNeverBeforeARecord) {
  RecordRowList list;
  EXPECT_THROW(list.Append(0, 1, 1, 1, 1), std::logic_error);
  list.SetItem(0, "A");
  constexpr int n = 400'000;  // more rows than one block holds
  list.BeginRecord(1, "", 1);
  for (int i = 0; i < n; ++i) list.Append(0, 1, i, i % 1000, 1);
  ASSERT_EQ(list.Count(), n);
  for (const int i : {0, n / 2, n - 1}) {
    EXPECT_EQ(list.Unit(i), i);
    EXPECT_EQ(list.Frequency(i), i % 1000);
  }
  list.RemoveIf([](int i) { return i >= 10; });
  list.BeginRecord(2, "\tB", 1);
  for (int i = 0; i < n; ++i) list.Append(0, 1, i, 1, 2);
  ASSERT_EQ(list.Count(), 10 + n);
  EXPECT_EQ(list.Unit(9), 9);
  EXPECT_EQ(list.RecordNumber(9), 1u);
  EXPECT_EQ(list[10 + n - 1], "A\t2\tB\t" + std::to_string(n - 1));
  list.ClearAll();
  EXPECT_THROW(list.Append(0, 1, 1, 1, 1), std::logic_error);
}

}  // namespace
}  // namespace kelvanor::engine

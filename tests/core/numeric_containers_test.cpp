#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/huge_arrays.h"
#include "core/real_matrix.h"

namespace kelvanor::core {
namespace {

TEST(HugeArrayTest, ZeroFilledOneBasedAndAssign) {
  THugeDoubleArray a(5);
  for (size_t i = 1; i <= 5; ++i) EXPECT_EQ(a.Get(i), 0.0);
  a.Put(1, 1.5);
  a.Put(5, -2.0);
  EXPECT_EQ(*a.Address(0), 1.5);  // Address counts from 0
  EXPECT_EQ(*a.Address(4), -2.0);
  THugeDoubleArray b(3);
  b.Assign(a);  // copies this array's 3 elements from the larger source
  EXPECT_EQ(b.Get(1), 1.5);
  EXPECT_EQ(b.Get(3), 0.0);

  THugeLongIntArray l(2);
  l.Put(2, -7);
  EXPECT_EQ(*l.Address(1), -7);
  THugeIntArray n(4);
  EXPECT_EQ(n.Count(), 4u);
  THugePointerArray p(2);
  p.Put(1, &a);
  EXPECT_EQ(p.Get(1), &a);
  EXPECT_EQ(p.Get(2), nullptr);
}

// After SortWithIndex the values are ascending and idx element k names the original position of
// the k-th smallest value; checked on sizes around the insertion-sort limit and on larger random
// data with many ties.
TEST(HugeArrayTest, SortWithIndex) {
  std::mt19937 rng(3);
  for (size_t n : {0u, 1u, 2u, 7u, 8u, 9u, 50u, 1000u, 20000u}) {
    THugeDoubleArray values(n);
    std::vector<double> original(n);
    for (size_t i = 0; i < n; ++i) {
      original[i] = static_cast<double>(rng() % (n / 3 + 2)) - 5.0;
      values.Put(i + 1, original[i]);
    }
    THugeLongIntArray idx(n + 3);  // may be larger than the values
    values.SortWithIndex(idx);
    std::vector<bool> seen(n, false);
    for (size_t k = 0; k < n; ++k) {
      if (k > 0) {
        ASSERT_LE(values.Get(k), values.Get(k + 1)) << "n=" << n;
      }
      const auto from = static_cast<size_t>(idx.Get(k + 1));
      ASSERT_LT(from, n);
      ASSERT_FALSE(seen[from]) << "an original position used twice";
      seen[from] = true;
      ASSERT_EQ(original[from], values.Get(k + 1));
    }
  }
  // Already sorted and reversed input.
  THugeDoubleArray rev(100);
  for (size_t i = 1; i <= 100; ++i) rev.Put(i, 100.0 - static_cast<double>(i));
  THugeLongIntArray idx(100);
  rev.SortWithIndex(idx);
  EXPECT_EQ(rev.Get(1), 0.0);
  EXPECT_EQ(idx.Get(1), 99);
  EXPECT_EQ(idx.Get(100), 0);
}

TEST(T2dMatrixTest, GetPutAndAssign) {
  T2dMatrix m(2, 3);
  EXPECT_EQ(m.Get(2, 3), 0.0);
  m.Put(2, 3, 4.5);
  m.Put(1, 1, -1.0);
  T2dMatrix big(3, 4);
  big.Assign(m);
  EXPECT_EQ(big.Get(2, 3), 4.5);
  EXPECT_EQ(big.Get(1, 1), -1.0);
  EXPECT_EQ(big.Get(3, 4), 0.0);
}

TEST(RealMatrixTest, CellOperations) {
  RealMatrix m(3, 3);
  EXPECT_EQ(m.Get(3, 3), 0.0);
  m.Set(1, 1, 2.0);
  m.Add(1, 1, 0.5);
  m.AddOne(1, 2);
  m.AddOne(1, 2);
  double first = 0, second = 0;
  m.GetFirstTwo(1, first, second);
  EXPECT_EQ(first, 2.5);
  EXPECT_EQ(second, 2.0);

  m.Set(2, 3, 9.0);
  m.DeleteColumn(2);
  EXPECT_EQ(m.Columns(), 2u);
  EXPECT_EQ(m.Get(1, 1), 2.5);
  EXPECT_EQ(m.Get(2, 2), 9.0);
  m.DeleteRow(1);
  EXPECT_EQ(m.Rows(), 2u);
  EXPECT_EQ(m.Get(1, 2), 9.0);
  m.Free();
  EXPECT_EQ(m.Rows(), 0u);
  EXPECT_EQ(m.Columns(), 0u);
}

TEST(RealMatrixTest, SortRows) {
  RealMatrix m(4, 2);
  const double keys[] = {3, 1, 3, 2};
  for (size_t r = 1; r <= 4; ++r) {
    m.Set(r, 1, keys[r - 1]);
    m.Set(r, 2, static_cast<double>(r));  // original row number
  }
  m.SortRows(1, false);
  std::vector<double> order;
  for (size_t r = 1; r <= 4; ++r) order.push_back(m.Get(r, 2));
  EXPECT_EQ(order, (std::vector<double>{2, 4, 1, 3}));  // equal keys keep their order

  m.SortRows(1, true);  // the ascending result reversed
  order.clear();
  for (size_t r = 1; r <= 4; ++r) order.push_back(m.Get(r, 2));
  EXPECT_EQ(order, (std::vector<double>{3, 1, 4, 2}));

  // A repeat with the same arguments is skipped, but not once the matrix changed.
  m.SortRows(1, true);
  EXPECT_EQ(m.Get(1, 2), 3.0);
  m.Set(4, 1, 10.0);  // row with original number 2
  m.SortRows(1, true);
  EXPECT_EQ(m.Get(1, 2), 2.0);
}

}  // namespace
}  // namespace kelvanor::core

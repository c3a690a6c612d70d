#include "core/huge_arrays.h"

#include <utility>

namespace kelvanor::core {

void THugeDoubleArray::SortWithIndex(THugeLongIntArray &idx) {
  assert(idx.Count() >= count_ && "index array is smaller than the value array");
  const ptrdiff_t n = static_cast<ptrdiff_t>(count_);
  double *a = data_.get();
  int32_t *b = idx.Data();
  for (ptrdiff_t k = 0; k < n; ++k) b[k] = static_cast<int32_t>(k);
  if (n < 2) return;

  constexpr ptrdiff_t kInsertionLimit = 7;  // ranges of up to this many use straight insertion
  auto swapBoth = [&](ptrdiff_t x, ptrdiff_t y) {
    std::swap(a[x], a[y]);
    std::swap(b[x], b[y]);
  };
  std::vector<ptrdiff_t> stack;  // pending ranges as (low, high) pairs
  ptrdiff_t l = 0, ir = n - 1;
  for (;;) {
    if (ir - l < kInsertionLimit) {
      for (ptrdiff_t j = l + 1; j <= ir; ++j) {
        const double value = a[j];
        const int32_t index = b[j];
        ptrdiff_t i = j - 1;
        for (; i >= l && a[i] > value; --i) {
          a[i + 1] = a[i];
          b[i + 1] = b[i];
        }
        a[i + 1] = value;
        b[i + 1] = index;
      }
      if (stack.empty()) break;
      ir = stack.back();
      stack.pop_back();
      l = stack.back();
      stack.pop_back();
      continue;
    }
    // Median of first, middle and last, with the middle moved next to the first; the three then
    // bound the partition scans.
    const ptrdiff_t mid = (l + ir) / 2;
    swapBoth(mid, l + 1);
    if (a[l] > a[ir]) swapBoth(l, ir);
    if (a[l + 1] > a[ir]) swapBoth(l + 1, ir);
    if (a[l] > a[l + 1]) swapBoth(l, l + 1);
    ptrdiff_t i = l + 1, j = ir;
    const double pivot = a[l + 1];
    const int32_t pivotIndex = b[l + 1];
    for (;;) {
      do ++i;
      while (a[i] < pivot);
      do --j;
      while (a[j] > pivot);
      if (j < i) break;
      swapBoth(i, j);
    }
    a[l + 1] = a[j];
    a[j] = pivot;
    b[l + 1] = b[j];
    b[j] = pivotIndex;
    // Push the larger part, go on with the smaller, so the stack stays logarithmic.
    if (ir - i + 1 >= j - l) {
      stack.push_back(i);
      stack.push_back(ir);
      ir = j - 1;
    } else {
      stack.push_back(l);
      stack.push_back(j - 1);
      l = i;
    }
  }
}

T2dMatrix::T2dMatrix(size_t rows, size_t columns) : columns_(columns) {
  // A failed row allocation throws; the rows made so far are freed with the vector.
  rows_.reserve(rows);
  for (size_t r = 0; r < rows; ++r) {
    rows_.emplace_back(new double[columns > 0 ? columns : 1]());
  }
}

void T2dMatrix::Assign(const T2dMatrix &source) {
  assert(source.Rows() <= Rows() && source.Columns() <= Columns() &&
         "target matrix is smaller than the source");
  for (size_t r = 1; r <= source.Rows(); ++r) {
    for (size_t c = 1; c <= source.Columns(); ++c) Put(r, c, source.Get(r, c));
  }
}

}  // namespace kelvanor::core

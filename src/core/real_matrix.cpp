#include "core/real_matrix.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace kelvanor::core {

RealMatrix::RealMatrix(size_t rows, size_t columns)
    : columns_(columns), rows_(rows, std::vector<double>(columns, 0.0)) {}

#define KV_CHECK_CELL(row, column) \
  assert((row) >= 1 && (row) <= rows_.size() && (column) >= 1 && (column) <= columns_)

double RealMatrix::Get(size_t row, size_t column) const {
  KV_CHECK_CELL(row, column);
  return rows_[row - 1][column - 1];
}

void RealMatrix::Set(size_t row, size_t column, double value) {
  KV_CHECK_CELL(row, column);
  rows_[row - 1][column - 1] = value;
  Changed();
}

void RealMatrix::Add(size_t row, size_t column, double value) {
  KV_CHECK_CELL(row, column);
  rows_[row - 1][column - 1] += value;
  Changed();
}

void RealMatrix::AddOne(size_t row, size_t column) {
  Add(row, column, 1.0);
}

void RealMatrix::GetFirstTwo(size_t row, double &first, double &second) const {
  KV_CHECK_CELL(row, 2);
  first = rows_[row - 1][0];
  second = rows_[row - 1][1];
}

const double *RealMatrix::RowData(size_t row) const {
  assert(row >= 1 && row <= rows_.size());
  return rows_[row - 1].data();
}

double *RealMatrix::RowData(size_t row) {
  assert(row >= 1 && row <= rows_.size());
  Changed();
  return rows_[row - 1].data();
}

#undef KV_CHECK_CELL

void RealMatrix::DeleteColumn(size_t column) {
  assert(column >= 1 && column <= columns_);
  for (auto &row : rows_) row.erase(row.begin() + static_cast<ptrdiff_t>(column - 1));
  --columns_;
  Changed();
}

void RealMatrix::DeleteRow(size_t row) {
  assert(row >= 1 && row <= rows_.size());
  rows_.erase(rows_.begin() + static_cast<ptrdiff_t>(row - 1));
  Changed();
}

void RealMatrix::SortRows(size_t column, bool descending) {
  assert(column >= 1 && column <= columns_);
  if (column == lastSortColumn_ && descending == lastSortDescending_) return;
  std::stable_sort(rows_.begin(), rows_.end(),
                   [column](const std::vector<double> &a, const std::vector<double> &b) {
                     return a[column - 1] < b[column - 1];
                   });
  if (descending) std::reverse(rows_.begin(), rows_.end());
  lastSortColumn_ = column;
  lastSortDescending_ = descending;
}

void RealMatrix::Free() {
  rows_.clear();
  rows_.shrink_to_fit();
  columns_ = 0;
  Changed();
}

}  // namespace kelvanor::core

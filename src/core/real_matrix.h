#pragma once

// The dense matrix of doubles of the crosstab, the statistics, the similarity matrix and the
// clustering. Rows and columns count from 1; each row is its own array, so deleting or
// reordering rows moves no values. Indexes out of range are programming errors (asserted).

#include <cstddef>
#include <vector>

#include "core/missing_value.h"

namespace kelvanor::core {

class RealMatrix {
 public:
  RealMatrix() = default;
  RealMatrix(size_t rows, size_t columns);  // all 0

  size_t Rows() const { return rows_.size(); }
  size_t Columns() const { return columns_; }

  double Get(size_t row, size_t column) const;
  void Set(size_t row, size_t column, double value);
  void Add(size_t row, size_t column, double value);
  void AddOne(size_t row, size_t column);
  // The cells of a row (1-based) as one array of Columns() values, for passes that touch every
  // cell of a row; the writable form counts as a change.
  const double *RowData(size_t row) const;
  double *RowData(size_t row);
  // Columns 1 and 2 of a row at once (the matrix must have at least two columns).
  void GetFirstTwo(size_t row, double &first, double &second) const;

  void DeleteColumn(size_t column);
  void DeleteRow(size_t row);

  // Orders the rows by the values of column, ascending (rows with equal values keep their
  // order); when descending is set, the ascending result is then reversed. Repeating the sort
  // with the same arguments while the matrix has not changed does nothing.
  void SortRows(size_t column, bool descending);

  // Frees every row; the matrix is then 0 by 0.
  void Free();

 private:
  void Changed() { lastSortColumn_ = 0; }

  size_t columns_ = 0;
  std::vector<std::vector<double>> rows_;
  size_t lastSortColumn_ = 0;  // 0: no sort to skip
  bool lastSortDescending_ = false;
};

}  // namespace kelvanor::core

#pragma once

// Fixed-size numeric arrays allocated in one zero-filled block, and a matrix of doubles held as
// separate rows. Element indexes count from 1; Get and Put do not check them (callers keep them
// in range; debug builds assert). Allocation failure throws std::bad_alloc to the caller.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvanor::core {

// Tag keeps arrays of the same element type but different classes from being assigned to each
// other.
template <class T, class Tag>
class HugeArray {
 public:
  explicit HugeArray(size_t count) : count_(count), data_(new T[count > 0 ? count : 1]()) {}
  HugeArray(const HugeArray &) = delete;
  HugeArray &operator=(const HugeArray &) = delete;
  HugeArray(HugeArray &&) noexcept = default;
  HugeArray &operator=(HugeArray &&) noexcept = default;
  virtual ~HugeArray() = default;

  size_t Count() const { return count_; }
  static constexpr size_t ElementSize() { return sizeof(T); }

  T Get(size_t i) const {
    assert(i >= 1 && i <= count_ && "array index out of range");
    return data_[i - 1];
  }
  void Put(size_t i, T value) {
    assert(i >= 1 && i <= count_ && "array index out of range");
    data_[i - 1] = value;
  }
  // The block itself, element k counted from 0, for numeric loops.
  T *Data() { return data_.get(); }
  const T *Data() const { return data_.get(); }

  // Copies elements 1..Count() from source, which must hold at least as many.
  void Assign(const HugeArray &source) {
    assert(source.count_ >= count_ && "source array is smaller than this one");
    std::copy(source.data_.get(), source.data_.get() + count_, data_.get());
  }

 protected:
  size_t count_;
  std::unique_ptr<T[]> data_;
};

class THugeLongIntArray : public HugeArray<int32_t, struct LongIntTag> {
 public:
  using HugeArray::HugeArray;
  // Address of element k counted from 0.
  int32_t *Address(size_t k) { return data_.get() + k; }
};

class THugeIntArray : public HugeArray<int32_t, struct IntTag> {
 public:
  using HugeArray::HugeArray;
};

// Holds pointers it does not own (in practice rows of THugeDoubleArray).
class THugePointerArray : public HugeArray<void *, struct PointerTag> {
 public:
  using HugeArray::HugeArray;
};

class THugeDoubleArray : public HugeArray<double, struct DoubleTag> {
 public:
  using HugeArray::HugeArray;
  double *Address(size_t k) { return data_.get() + k; }

  // Sorts the values ascending in place; afterwards idx element k (counted from 0) is the
  // 0-based position that the k-th smallest value had before. idx must hold at least Count()
  // elements. The order of equal values is not defined.
  void SortWithIndex(THugeLongIntArray &idx);
};

// rows x columns doubles, each row its own zero-filled block; the matrix owns all rows.
class T2dMatrix {
 public:
  T2dMatrix(size_t rows, size_t columns);
  T2dMatrix(const T2dMatrix &) = delete;
  T2dMatrix &operator=(const T2dMatrix &) = delete;
  virtual ~T2dMatrix() = default;

  size_t Rows() const { return rows_.size(); }
  size_t Columns() const { return columns_; }
  static constexpr size_t ElementSize() { return sizeof(double); }

  virtual double Get(size_t row, size_t column) const {
    assert(row >= 1 && row <= rows_.size() && column >= 1 && column <= columns_);
    return rows_[row - 1][column - 1];
  }
  virtual void Put(size_t row, size_t column, double value) {
    assert(row >= 1 && row <= rows_.size() && column >= 1 && column <= columns_);
    rows_[row - 1][column - 1] = value;
  }

  // Puts every element of source into this matrix, which must be at least as large.
  void Assign(const T2dMatrix &source);

 private:
  size_t columns_;
  std::vector<std::unique_ptr<double[]>> rows_;
};

}  // namespace kelvanor::core

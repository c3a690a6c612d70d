#pragma once

// ItemRows: the per-record rows of the last counting run grouped by included item, for the
// crosstab's counting pass and the row statistics. The rows are never sorted by their key text:
// a counting sort on the item (linear) groups them, and within an item the rows keep their
// reading order. Each grouped row holds its case and frequency in 8 bytes (the text variable, when
// there are several, shares the case's word), so a pass over an item reads one array in order.
// Rows of items that are not among the given items (no longer in IncludedWords) and marker rows
// are left out.
//
// In the memory working space the rows stay where the counting run left them (RecordRows, in
// reading order, which other readers rely on); in the disk working space the live rows of the work
// table are read once, in its physical order (the reading order), and only the item of each row
// is kept beside the groups to replay that order.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_lists.h"

namespace kelvanor::stats {

// An item's occurrences in one case and text variable (all its units summed).
struct Occurrence {
  int32_t Case = 0;      // index in the run's case list
  int32_t Variable = 1;  // text variable, 1-based
  double Frequency = 0;  // weighted count
  bool operator==(const Occurrence &) const = default;
};

class ItemRows {
 public:
  // Groups the rows of the last run by `items` (IncludedWords in the table's row order).
  // Throws std::runtime_error when a row names a record that is not among the run's cases.
  void Build(const engine::EngineLists &lists, const std::vector<std::string> &items);
  void Clear();

  int ItemCount() const { return ItemStart.empty() ? 0 : static_cast<int>(ItemStart.size()) - 1; }
  std::size_t RowCount() const { return Grouped.size(); }
  std::size_t ItemRowCount(int item) const {
    return ItemStart[std::size_t(item) + 1] - ItemStart[std::size_t(item)];
  }

  // Every row of an item in reading order: f(case, variable, frequency).
  template <class F>
  void ForEachRow(int item, F &&f) const {
    for (uint32_t k = ItemStart[std::size_t(item)]; k < ItemStart[std::size_t(item) + 1]; ++k)
      VisitGrouped(k, f);
  }
  // Every kept row of the run in reading order (a record's rows together):
  // f(item, case, variable, frequency).
  template <class F>
  void ForEachInReadingOrder(F &&f) const {
    if (Memory) {
      RecordCursor cursor;
      const int n = Memory->Count();
      for (int r = 0; r < n; ++r) {
        const int32_t item = ItemOfId(Memory->ItemId(r));
        if (item < 0) continue;
        f(item, cursor.CaseOf(*this, Memory->RecordNumber(r)), int32_t(Memory->Variable(r)),
          static_cast<double>(Memory->Frequency(r)));
      }
      return;
    }
    // The disk rows are replayed from the groups: within an item the grouped rows keep the
    // reading order, so the item of each row in reading order says which of them comes next.
    if (ItemStart.empty()) return;
    std::vector<uint32_t> next(ItemStart.begin(), ItemStart.end() - 1);
    const auto replay = [&](const auto &itemsInOrder) {
      for (const auto stored : itemsInOrder) {
        const int32_t item = static_cast<int32_t>(stored);
        VisitGrouped(next[std::size_t(item)]++,
                     [&](int32_t c, int32_t v, double freq) { f(item, c, v, freq); });
      }
    };
    replay(DiskItems16);
    replay(DiskItems32);
  }

  // The item's occurrences summed per case and text variable, in case order.
  std::vector<Occurrence> Occurrences(int item) const;

  // Bytes held besides the counting run's own rows.
  std::size_t MemoryBytes() const;
  // The same, part by part, for the benchmark's breakdown.
  struct MemoryPart {
    const char *Name;
    std::size_t Bytes;
  };
  std::vector<MemoryPart> MemoryParts() const;

 private:
  // A grouped row: its case and its frequency. With several text variables the variable sits in
  // the top byte of the case while the case indexes fit in the other 24 bits, and in a byte array
  // of its own beside the rows beyond that.
  struct GroupedRow {
    uint32_t Case;
    int32_t Frequency;
  };
  static constexpr int VariableShift = 24;
  static constexpr uint32_t CaseMask = (uint32_t(1) << VariableShift) - 1;

  template <class F>
  void VisitGrouped(uint32_t k, F &&f) const {
    const GroupedRow &row = Grouped[k];
    if (PackedVariables)
      f(static_cast<int32_t>(row.Case & CaseMask), static_cast<int32_t>(row.Case >> VariableShift),
        static_cast<double>(row.Frequency));
    else
      f(static_cast<int32_t>(row.Case),
        Variables.empty() ? int32_t(1) : static_cast<int32_t>(Variables[k]),
        static_cast<double>(row.Frequency));
  }
  GroupedRow Pack(int32_t c, int32_t variable, int32_t frequency) const {
    const uint32_t v = static_cast<uint32_t>(std::clamp(variable, 0, 255));
    return {PackedVariables ? static_cast<uint32_t>(c) | (v << VariableShift)
                            : static_cast<uint32_t>(c),
            frequency};
  }
  int32_t ItemOfId(int32_t id) const {
    return id < 0 || static_cast<std::size_t>(id) >= ItemOfIds.size() ? -1
                                                                      : ItemOfIds[std::size_t(id)];
  }
  // The case of a record number: an array by record number while the numbers are dense, else
  // the (record, case) pairs by record, searched once per record as a record's rows follow each
  // other.
  int32_t CaseOfRecord(uint32_t record) const;
  struct RecordCursor {
    uint32_t Record = UINT32_MAX;
    int32_t Case = -1;
    int32_t CaseOf(const ItemRows &rows, uint32_t record) {
      if (record != Record) Record = record, Case = rows.CaseOfRecord(record);
      return Case;
    }
  };
  void IndexCases(const engine::CaseList &cases);
  void GroupMemory(const engine::EngineLists &lists, const std::vector<std::string> &items);
  void GroupDisk(const engine::EngineLists &lists, const std::vector<std::string> &items);
  void StartGroups(std::size_t rows, bool severalVariables);

  const engine::RecordRowList *Memory = nullptr;
  std::vector<int32_t> ItemOfIds;           // RecordRows item id -> item index, -1 when not shown
  std::vector<int32_t> CaseOfRecordNumber;  // dense: record number -> case
  std::vector<std::pair<uint32_t, int32_t>> CaseByRecord;  // sparse: (record, case) by record
  int32_t Cases = 0;
  bool PackedVariables = false;
  // Sized without writing: its pages are taken as rows are placed, so that the disk working
  // space's rows read so far can be let go meanwhile.
  template <class T>
  struct UninitializedAllocator : std::allocator<T> {
    using std::allocator<T>::allocator;
    template <class U>
    struct rebind {
      using other = UninitializedAllocator<U>;
    };
    template <class U>
    void construct(U *p) noexcept {
      ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args) {
      ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
  };
  std::vector<GroupedRow, UninitializedAllocator<GroupedRow>> Grouped;  // the rows grouped by item
  std::vector<uint8_t> Variables;   // their text variables, when several and not packed
  std::vector<uint32_t> ItemStart;  // items + 1 offsets into Grouped
  // The disk working space: the item of every kept row in reading order (16 bits while the
  // items fit).
  std::vector<uint16_t> DiskItems16;
  std::vector<int32_t> DiskItems32;
};

}  // namespace kelvanor::stats

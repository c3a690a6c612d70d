#pragma once

// ItemRows: the per-record rows of the last counting run grouped by included item, for the
// crosstab's counting pass and the row statistics. The rows are never sorted by their key text:
// a counting sort on the item (linear) groups them, and within an item the rows keep their
// reading order. Each grouped row holds its case and frequency (8 bytes, plus 1 for its text
// variable when there are several), so a pass over an item reads one array in order. Rows of items
// that are not among the given items (no longer in IncludedWords) and marker rows are left out.
//
// In the memory working space the rows stay where the counting run left them (RecordRows, in
// reading order, which other readers rely on); in the disk working space the live rows of the work
// table are read once, in its physical order (the reading order), into a compact array.

#include <cstdint>
#include <string>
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
      f(static_cast<int32_t>(Grouped[k].Case),
        Variables.empty() ? int32_t(1) : static_cast<int32_t>(Variables[k]),
        static_cast<double>(Grouped[k].Frequency));
  }
  // Every kept row of the run in reading order (a record's rows together):
  // f(item, case, variable, frequency).
  template <class F>
  void ForEachInReadingOrder(F &&f) const {
    const std::size_t n = Memory ? static_cast<std::size_t>(Memory->Count()) : Disk.size();
    for (std::size_t r = 0; r < n; ++r) {
      const int32_t item = ItemOfRow(r);
      if (item < 0) continue;
      Visit(static_cast<uint32_t>(r),
            [&](int32_t c, int32_t v, double freq) { f(item, c, v, freq); });
    }
  }

  // The item's occurrences summed per case and text variable, in case order.
  std::vector<Occurrence> Occurrences(int item) const;

  // Bytes held besides the counting run's own rows.
  std::size_t MemoryBytes() const;

 private:
  struct DiskRow {
    int32_t Item;
    int32_t Case;
    int32_t Variable;
    int32_t Frequency;
  };
  int32_t ItemOfRow(std::size_t r) const {
    if (!Memory) return Disk[r].Item;
    const int32_t id = Memory->ItemId(static_cast<int>(r));
    return id < 0 || static_cast<std::size_t>(id) >= ItemOfId.size() ? -1
                                                                     : ItemOfId[std::size_t(id)];
  }
  template <class F>
  void Visit(uint32_t r, F &&f) const {
    if (Memory) {
      const int i = static_cast<int>(r);
      f(CaseOfRecord[Memory->RecordNumber(i)], static_cast<int32_t>(Memory->Variable(i)),
        static_cast<double>(Memory->Frequency(i)));
    } else {
      const DiskRow &row = Disk[r];
      f(row.Case, row.Variable, static_cast<double>(row.Frequency));
    }
  }
  void ReadMemory(const engine::EngineLists &lists, const std::vector<std::string> &items);
  void ReadDisk(const engine::EngineLists &lists, const std::vector<std::string> &items);
  void Group(int items, bool severalVariables);

  const engine::RecordRowList *Memory = nullptr;
  std::vector<int32_t> ItemOfId;      // RecordRows item id -> item index, -1 when not shown
  std::vector<int32_t> CaseOfRecord;  // record number -> case index
  std::vector<DiskRow> Disk;
  struct GroupedRow {
    uint32_t Case;
    int32_t Frequency;
  };
  std::vector<GroupedRow> Grouped;  // the rows grouped by item
  std::vector<uint8_t> Variables;   // their text variables, when there are several
  std::vector<uint32_t> ItemStart;  // items + 1 offsets into Grouped
};

}  // namespace kelvanor::stats

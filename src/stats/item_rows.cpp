#include "stats/item_rows.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "engine/work_table.h"

namespace kelvanor::stats {

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

std::unordered_map<std::string_view, int32_t> ItemIndex(const std::vector<std::string> &items) {
  std::unordered_map<std::string_view, int32_t> index;
  index.reserve(items.size() * 2);
  for (std::size_t i = 0; i < items.size(); ++i) index.emplace(items[i], static_cast<int32_t>(i));
  return index;
}

// Frees the vector's memory (assigning `{}` would keep its capacity).
template <class T, class A>
void Release(std::vector<T, A> &v) {
  std::vector<T, A>().swap(v);
}

}  // namespace

void ItemRows::Clear() {
  Memory = nullptr;
  Release(ItemOfIds);
  Release(CaseOfRecordNumber);
  Release(CaseByRecord);
  Cases = 0;
  PackedVariables = false;
  Release(Grouped);
  Release(Variables);
  Release(ItemStart);
  Release(DiskItems16);
  Release(DiskItems32);
}

void ItemRows::Build(const engine::EngineLists &lists, const std::vector<std::string> &items) {
  Clear();
  IndexCases(lists.Cases);
  if (lists.WorkTable)
    GroupDisk(lists, items);
  else
    GroupMemory(lists, items);
}

void ItemRows::IndexCases(const engine::CaseList &cases) {
  Cases = cases.Count();
  uint32_t highest = 0;
  for (int c = 0; c < cases.Count(); ++c) highest = std::max(highest, cases.RecordNumber(c));
  // Dense while that costs at most 8 bytes a case (records skipped by a filter or a condition
  // leave holes).
  if (double(highest) + 1 <= 2.0 * double(cases.Count()) + 1024) {
    CaseOfRecordNumber.assign(std::size_t(highest) + 1, -1);
    for (int c = 0; c < cases.Count(); ++c) CaseOfRecordNumber[cases.RecordNumber(c)] = c;
    return;
  }
  CaseByRecord.reserve(std::size_t(cases.Count()));
  for (int c = 0; c < cases.Count(); ++c) CaseByRecord.emplace_back(cases.RecordNumber(c), c);
  std::sort(CaseByRecord.begin(), CaseByRecord.end());
}

int32_t ItemRows::CaseOfRecord(uint32_t record) const {
  if (!CaseByRecord.empty() || CaseOfRecordNumber.empty()) {
    const auto at = std::lower_bound(CaseByRecord.begin(), CaseByRecord.end(),
                                     std::pair<uint32_t, int32_t>(record, INT32_MIN));
    return at != CaseByRecord.end() && at->first == record ? at->second : -1;
  }
  return record < CaseOfRecordNumber.size() ? CaseOfRecordNumber[record] : -1;
}

void ItemRows::StartGroups(std::size_t rows, bool severalVariables) {
  Grouped.resize(rows);
  if (!severalVariables) return;
  // The variable shares the case's word while every case index fits below it.
  PackedVariables = static_cast<uint32_t>(Cases) <= CaseMask + 1;
  if (!PackedVariables) Variables.resize(rows);
}

void ItemRows::GroupMemory(const engine::EngineLists &lists,
                           const std::vector<std::string> &items) {
  const engine::RecordRowList &rows = lists.RecordRows;
  Memory = &rows;
  const auto index = ItemIndex(items);
  ItemOfIds.assign(static_cast<std::size_t>(rows.ItemCount()), -1);
  for (int id = 0; id < rows.ItemCount(); ++id) {
    const auto found = index.find(rows.ItemText(id));
    if (found != index.end()) ItemOfIds[std::size_t(id)] = found->second;
  }
  // Counting sort on the item: sizes (and every row's record checked), offsets, then places.
  ItemStart.assign(items.size() + 1, 0);
  RecordCursor cursor;
  const int n = rows.Count();
  bool severalVariables = false;
  for (int r = 0; r < n; ++r) {
    if (rows.IsMarker(r)) continue;
    const uint32_t record = rows.RecordNumber(r);
    if (cursor.CaseOf(*this, record) < 0)
      throw std::runtime_error("A per-record row names record " + std::to_string(record) +
                               ", which the counting run did not process");
    severalVariables = severalVariables || rows.Variable(r) > 1;
    const int32_t item = ItemOfId(rows.ItemId(r));
    if (item >= 0) ++ItemStart[std::size_t(item) + 1];
  }
  for (std::size_t i = 1; i < ItemStart.size(); ++i) ItemStart[i] += ItemStart[i - 1];
  StartGroups(ItemStart.back(), severalVariables);
  std::vector<uint32_t> next(ItemStart.begin(), ItemStart.end() - 1);
  cursor = {};
  for (int r = 0; r < n; ++r) {
    const int32_t item = ItemOfId(rows.ItemId(r));
    if (item < 0) continue;
    const uint32_t at = next[std::size_t(item)]++;
    const int32_t variable = rows.Variable(r);
    Grouped[at] = Pack(cursor.CaseOf(*this, rows.RecordNumber(r)), variable, rows.Frequency(r));
    if (!Variables.empty()) Variables[at] = static_cast<uint8_t>(std::clamp(variable, 0, 255));
  }
}

void ItemRows::GroupDisk(const engine::EngineLists &lists, const std::vector<std::string> &items) {
  xbase::Table &work = *lists.WorkTable;
  const auto index = ItemIndex(items);
  const int textVar = [&] {
    for (const char *name : {"TEXTVAR", "TEXTVAR_"}) {
      const int field = work.FieldIndex(name);
      // The text variable's field stands after WORDNO; a cross variable may be named TEXTVAR.
      if (field > work.FieldIndex("WORDNO")) return field;
    }
    return -1;
  }();
  const bool severalVariables = textVar >= 0;
  if (severalVariables) PackedVariables = static_cast<uint32_t>(Cases) <= CaseMask + 1;
  const bool narrowItems = items.size() <= 65536;
  // The kept rows in reading order (8 bytes and the item's 2 or 4), in blocks that are freed as
  // their rows take their places in the groups.
  // (A block is above the largest size the C library serves from its heap, 32 MB, so that
  // freeing it gives its memory back at once.)
  constexpr std::size_t BlockRows = (std::size_t(32) << 20) / sizeof(GroupedRow) + 1024;
  std::vector<std::unique_ptr<GroupedRow[]>> read;
  std::size_t readCount = 0;
  std::vector<uint8_t> readVariables;
  const std::size_t most = work.RecordCount();
  if (severalVariables && !PackedVariables) readVariables.reserve(most);
  (narrowItems ? DiskItems16.reserve(most) : DiskItems32.reserve(most));
  const int words = engine::WorkTableWriter::WordsField;
  RecordCursor cursor;
  for (uint32_t r = 1; r <= work.RecordCount(); ++r) {
    work.GoTo(r);
    if (work.IsDeleted()) continue;
    // The item field is a character field of the work table: its raw bytes, trimmed, are its
    // text, read without a copy.
    const auto found = index.find(Trimmed(work.RawField(words)));
    if (found == index.end()) continue;
    const uint32_t record =
        static_cast<uint32_t>(work.FieldNumber(engine::WorkTableWriter::RecordNoField));
    const int32_t c = cursor.CaseOf(*this, record);
    if (c < 0)
      throw std::runtime_error("A row of " + work.Path() + " names record " +
                               std::to_string(record) + ", which the counting run did not process");
    const int32_t variable =
        std::max(textVar >= 0 ? static_cast<int32_t>(work.FieldNumber(textVar)) : 1, 1);
    if (readCount % BlockRows == 0) read.emplace_back(new GroupedRow[BlockRows]);
    read.back()[readCount++ % BlockRows] = Pack(
        c, variable, static_cast<int32_t>(work.FieldNumber(engine::WorkTableWriter::FreqField)));
    if (severalVariables && !PackedVariables)
      readVariables.push_back(static_cast<uint8_t>(std::clamp(variable, 0, 255)));
    if (narrowItems)
      DiskItems16.push_back(static_cast<uint16_t>(found->second));
    else
      DiskItems32.push_back(found->second);
  }
  // Markers and rows of items no longer shown were reserved for too.
  const auto fit = [](auto &v) {
    if (v.capacity() - v.size() > v.size() / 8) v.shrink_to_fit();
  };
  fit(DiskItems16);
  fit(DiskItems32);
  ItemStart.assign(items.size() + 1, 0);
  const auto count = [&](const auto &order) {
    for (const auto item : order) ++ItemStart[std::size_t(item) + 1];
  };
  count(DiskItems16);
  count(DiskItems32);
  for (std::size_t i = 1; i < ItemStart.size(); ++i) ItemStart[i] += ItemStart[i - 1];
  Grouped.resize(readCount);
  if (!readVariables.empty()) Variables.resize(readCount);
  std::vector<uint32_t> next(ItemStart.begin(), ItemStart.end() - 1);
  const auto place = [&](const auto &order) {
    for (std::size_t r = 0; r < order.size(); ++r) {
      const uint32_t at = next[std::size_t(order[r])]++;
      Grouped[at] = read[r / BlockRows][r % BlockRows];
      if (!readVariables.empty()) Variables[at] = readVariables[r];
      if ((r + 1) % BlockRows == 0) read[r / BlockRows].reset();
    }
  };
  place(DiskItems16);
  place(DiskItems32);
}

std::vector<Occurrence> ItemRows::Occurrences(int item) const {
  std::vector<Occurrence> out;
  out.reserve(ItemRowCount(item));
  ForEachRow(item, [&](int32_t c, int32_t v, double freq) { out.push_back({c, v, freq}); });
  // Reading order is case order, except where a disk table was written in another order.
  std::stable_sort(out.begin(), out.end(), [](const Occurrence &a, const Occurrence &b) {
    return a.Case != b.Case ? a.Case < b.Case : a.Variable < b.Variable;
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (kept > 0 && out[kept - 1].Case == out[i].Case && out[kept - 1].Variable == out[i].Variable)
      out[kept - 1].Frequency += out[i].Frequency;
    else
      out[kept++] = out[i];
  }
  out.resize(kept);
  return out;
}

std::vector<ItemRows::MemoryPart> ItemRows::MemoryParts() const {
  return {
      {"rows grouped by item (case, text variable, frequency)",
       Grouped.capacity() * sizeof(GroupedRow)},
      {"text variables beside the rows", Variables.capacity()},
      {"item of each disk row in reading order",
       DiskItems16.capacity() * sizeof(uint16_t) + DiskItems32.capacity() * sizeof(int32_t)},
      {"case of each record number",
       CaseOfRecordNumber.capacity() * sizeof(int32_t) +
           CaseByRecord.capacity() * sizeof(std::pair<uint32_t, int32_t>)},
      {"item offsets and item of each id",
       ItemStart.capacity() * sizeof(uint32_t) + ItemOfIds.capacity() * sizeof(int32_t)},
  };
}

std::size_t ItemRows::MemoryBytes() const {
  std::size_t bytes = 0;
  for (const MemoryPart &part : MemoryParts()) bytes += part.Bytes;
  return bytes;
}

}  // namespace kelvanor::stats

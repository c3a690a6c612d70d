#include "stats/item_rows.h"

#include <algorithm>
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

// Whether the rows carry a text variable number other than 1 (several text variables).
bool SeveralVariables(const engine::EngineLists &lists) {
  if (lists.WorkTable)
    return lists.WorkTable->FieldIndex("TEXTVAR_") >= 0 ||
           lists.WorkTable->FieldIndex("TEXTVAR") > lists.WorkTable->FieldIndex("WORDNO");
  for (int r = 0; r < lists.RecordRows.Count(); ++r)
    if (lists.RecordRows.Variable(r) > 1) return true;
  return false;
}

}  // namespace

void ItemRows::Clear() {
  Memory = nullptr;
  ItemOfId = {};
  CaseOfRecord = {};
  Disk = {};
  Grouped = {};
  Variables = {};
  ItemStart = {};
}

void ItemRows::Build(const engine::EngineLists &lists, const std::vector<std::string> &items) {
  Clear();
  if (lists.WorkTable)
    ReadDisk(lists, items);
  else
    ReadMemory(lists, items);
  Group(static_cast<int>(items.size()), SeveralVariables(lists));
}

void ItemRows::ReadMemory(const engine::EngineLists &lists, const std::vector<std::string> &items) {
  const engine::RecordRowList &rows = lists.RecordRows;
  const engine::CaseList &cases = lists.Cases;
  Memory = &rows;
  const auto index = ItemIndex(items);
  ItemOfId.assign(static_cast<std::size_t>(rows.ItemCount()), -1);
  for (int id = 0; id < rows.ItemCount(); ++id) {
    const auto found = index.find(rows.ItemText(id));
    if (found != index.end()) ItemOfId[std::size_t(id)] = found->second;
  }
  uint32_t highest = 0;
  for (int c = 0; c < cases.Count(); ++c) highest = std::max(highest, cases.RecordNumber(c));
  CaseOfRecord.assign(std::size_t(highest) + 1, -1);
  for (int c = 0; c < cases.Count(); ++c) CaseOfRecord[cases.RecordNumber(c)] = c;
  for (int r = 0; r < rows.Count(); ++r) {
    if (rows.IsMarker(r)) continue;
    const uint32_t record = rows.RecordNumber(r);
    if (record >= CaseOfRecord.size() || CaseOfRecord[record] < 0)
      throw std::runtime_error("A per-record row names record " + std::to_string(record) +
                               ", which the counting run did not process");
  }
}

void ItemRows::ReadDisk(const engine::EngineLists &lists, const std::vector<std::string> &items) {
  xbase::Table &work = *lists.WorkTable;
  const engine::CaseList &cases = lists.Cases;
  const auto index = ItemIndex(items);
  std::unordered_map<uint32_t, int32_t> caseOf;
  caseOf.reserve(std::size_t(cases.Count()) * 2);
  for (int c = 0; c < cases.Count(); ++c) caseOf.emplace(cases.RecordNumber(c), c);
  const int textVar = [&] {
    for (const char *name : {"TEXTVAR", "TEXTVAR_"}) {
      const int field = work.FieldIndex(name);
      // The text variable's field stands after WORDNO; a cross variable may be named TEXTVAR.
      if (field > work.FieldIndex("WORDNO")) return field;
    }
    return -1;
  }();
  const int words = engine::WorkTableWriter::WordsField;
  for (uint32_t r = 1; r <= work.RecordCount(); ++r) {
    work.GoTo(r);
    if (work.IsDeleted()) continue;
    const std::string item = work.FieldText(words);
    const auto found = index.find(Trimmed(item));
    if (found == index.end()) continue;
    const uint32_t record =
        static_cast<uint32_t>(work.FieldNumber(engine::WorkTableWriter::RecordNoField));
    const auto at = caseOf.find(record);
    if (at == caseOf.end())
      throw std::runtime_error("A row of " + work.Path() + " names record " +
                               std::to_string(record) + ", which the counting run did not process");
    const int32_t variable = textVar >= 0 ? static_cast<int32_t>(work.FieldNumber(textVar)) : 1;
    Disk.push_back({found->second, at->second, std::max(variable, 1),
                    static_cast<int32_t>(work.FieldNumber(engine::WorkTableWriter::FreqField))});
  }
}

void ItemRows::Group(int items, bool severalVariables) {
  ItemStart.assign(std::size_t(items) + 1, 0);
  const std::size_t n = Memory ? static_cast<std::size_t>(Memory->Count()) : Disk.size();
  for (std::size_t r = 0; r < n; ++r) {
    const int32_t item = ItemOfRow(r);
    if (item >= 0) ++ItemStart[std::size_t(item) + 1];
  }
  for (std::size_t i = 1; i < ItemStart.size(); ++i) ItemStart[i] += ItemStart[i - 1];
  Grouped.resize(ItemStart.back());
  if (severalVariables) Variables.resize(ItemStart.back());
  std::vector<uint32_t> next(ItemStart.begin(), ItemStart.end() - 1);
  for (std::size_t r = 0; r < n; ++r) {
    const int32_t item = ItemOfRow(r);
    if (item < 0) continue;
    const uint32_t at = next[std::size_t(item)]++;
    Visit(static_cast<uint32_t>(r), [&](int32_t c, int32_t variable, double frequency) {
      Grouped[at] = {static_cast<uint32_t>(c), static_cast<int32_t>(frequency)};
      if (severalVariables) Variables[at] = static_cast<uint8_t>(std::clamp(variable, 0, 255));
    });
  }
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

std::size_t ItemRows::MemoryBytes() const {
  return ItemOfId.capacity() * sizeof(int32_t) + CaseOfRecord.capacity() * sizeof(int32_t) +
         Disk.capacity() * sizeof(DiskRow) + Grouped.capacity() * sizeof(GroupedRow) +
         Variables.capacity() + ItemStart.capacity() * sizeof(uint32_t);
}

}  // namespace kelvanor::stats

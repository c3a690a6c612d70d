#include "engine/record_rows.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "engine/engine_lists.h"

namespace kelvanor::engine {

namespace {

void AppendNumber(std::string &out, int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace

void RecordRowList::ClearAll() {
  Blocks.clear();
  Blocks.shrink_to_fit();
  Size = 0;
  Parts = {};
  CrossText = {};
  Items = {};
}

std::string_view RecordRowList::Item(int index) const {
  const int32_t item = Row(index).Item;
  if (item == MarkerId) return MarkerItem;
  return Items.at(static_cast<std::size_t>(item));
}

std::string RecordRowList::Strings(int index) const {
  const RowData &row = Row(index);
  const Part &part = Parts[row.Part];
  std::string key(Item(index));
  key += '\t';
  AppendNumber(key, part.RecordNumber);
  key.append(CrossText, part.CrossOffset, part.CrossLength);
  if (part.Variable > 0) {
    key += '\t';
    AppendNumber(key, part.Variable);
  }
  if (row.Item != MarkerId) {
    key += '\t';
    AppendNumber(key, row.Unit);
  }
  return key;
}

core::WordCounts RecordRowList::Counts(int index) const {
  const RowData &row = Row(index);
  core::WordCounts counts;
  counts.Frequency = row.Frequency;
  counts.RecordOccurrence = 1;
  counts.LastRecord = static_cast<int32_t>(Parts[row.Part].RecordNumber);
  counts.InsertionOrder = row.InsertionOrder;
  return counts;
}

int32_t RecordRowList::GetValue(int index, int slot) const {
  return Counts(index).Slot(slot);
}

void RecordRowList::SetItem(int32_t id, std::string_view text) {
  if (id < 0) throw std::invalid_argument("Row item ids start at 0");
  const std::size_t at = static_cast<std::size_t>(id);
  if (Items.size() <= at) Items.resize(at + 1);
  Items[at].assign(text);
}

void RecordRowList::BeginRecord(uint32_t recordNumber, std::string_view crossValues,
                                int textVariables) {
  if (CrossText.size() + crossValues.size() > UINT32_MAX ||
      Parts.size() + static_cast<std::size_t>(textVariables) > UINT32_MAX)
    throw std::length_error("Too many per-record rows for memory; use the disk working space");
  const uint32_t offset = static_cast<uint32_t>(CrossText.size());
  CrossText.append(crossValues);
  FirstPart = static_cast<uint32_t>(Parts.size());
  // One part per text variable; they share the record's cross values.
  for (int v = 1; v <= std::max(textVariables, 1); ++v)
    Parts.push_back({recordNumber, offset, static_cast<uint32_t>(crossValues.size()),
                     textVariables > 1 ? v : 0});
}

void RecordRowList::Append(int32_t item, int variable, int32_t unit, int32_t frequency,
                           int32_t insertionOrder) {
  if (Size == Blocks.size() * BlockRows)
    Blocks.push_back(std::make_unique_for_overwrite<RowData[]>(BlockRows));
  At(Size++) = {item, unit, frequency, insertionOrder,
                FirstPart + static_cast<uint32_t>(std::max(variable, 1) - 1)};
}

}  // namespace kelvanor::engine

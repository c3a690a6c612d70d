#include "engine/record_rows.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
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

void RecordRowList::FreeBlock::operator()(RowData *block) const {
  std::free(block);
}

RecordRowList::Block RecordRowList::NewBlock() {
  // Aligned to a huge page, so that a kernel backing memory with huge pages by itself can give
  // the block whole ones. The blocks are not marked MADV_HUGEPAGE: on the machines measured, a
  // huge page fault cost about 25 ms of system time (2 s for the rows of 100 MB of text), far
  // more than the page walks it saves.
  constexpr std::size_t hugePage = std::size_t(2) << 20;
  void *memory = std::aligned_alloc(hugePage, BlockBytes);
  if (memory == nullptr) throw std::bad_alloc();
  return Block(static_cast<RowData *>(memory));
}

RecordRowList::Wide RecordRowList::Row(int index) const {
  const std::size_t i = static_cast<std::size_t>(index);
  if (index < 0 || i >= Size)
    throw std::out_of_range("RecordRowList: no row " + std::to_string(index));
  const RowData &row = Blocks[i / BlockRows][i % BlockRows];
  if (row.ItemVariable == Escaped) return WideRows[static_cast<std::size_t>(row.Unit)];
  return {static_cast<int32_t>(row.ItemVariable & 0xFFFFFF) - 1, row.Unit, row.Frequency,
          row.InsertionOrder, static_cast<int32_t>(row.ItemVariable >> 24) + 1};
}

std::size_t RecordRowList::SpanOf(std::size_t row) const {
  // Readers mostly go through the rows in order: the span of the last row asked for (in this
  // thread) is tried first.
  thread_local const RecordRowList *lastList = nullptr;
  thread_local std::size_t lastSpan = 0;
  const auto holds = [&](std::size_t s) {
    return s < Spans.size() && Spans[s].FirstRow <= row &&
           (s + 1 == Spans.size() || row < Spans[s + 1].FirstRow);
  };
  if (lastList == this) {
    if (holds(lastSpan)) return lastSpan;
    if (holds(lastSpan + 1)) return ++lastSpan;
  }
  // The last span beginning at or before the row (records left without rows begin where the
  // next one does).
  const auto it =
      std::upper_bound(Spans.begin(), Spans.end(), row,
                       [](std::size_t r, const RecordSpan &s) { return r < s.FirstRow; });
  if (it == Spans.begin()) throw std::logic_error("RecordRowList: a row before any record");
  lastList = this;
  lastSpan = static_cast<std::size_t>(it - Spans.begin()) - 1;
  return lastSpan;
}

const RecordRowList::Part &RecordRowList::PartOf(int index) const {
  const Wide row = Row(index);
  const RecordSpan &span = Spans[SpanOf(static_cast<std::size_t>(index))];
  return Parts[span.FirstPart + static_cast<uint32_t>(std::max(row.Variable, 1) - 1)];
}

void RecordRowList::Compact(const std::vector<bool> &dropped) {
  // The rows before the first dropped one, and the records that begin there, stay where they are.
  std::size_t first = 0;
  while (first < Size && !dropped[first]) ++first;
  if (first == Size) {
    UpdateRoom();
    return;
  }
  std::size_t out = first, span = 0;
  while (span < Spans.size() && Spans[span].FirstRow < first) ++span;
  for (std::size_t i = first; i < Size; ++i) {
    for (; span < Spans.size() && Spans[span].FirstRow <= i; ++span) Spans[span].FirstRow = out;
    if (!dropped[i]) {
      At(out) = At(i);
      ++out;
    }
  }
  for (; span < Spans.size(); ++span) Spans[span].FirstRow = out;
  Size = out;
  Blocks.resize((Size + BlockRows - 1) / BlockRows);
  UpdateRoom();
}

void RecordRowList::ClearAll() {
  Blocks.clear();
  Blocks.shrink_to_fit();
  Size = 0;
  Room = 0;
  WideRows = {};
  Spans = {};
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
  const Wide row = Row(index);
  const Part &part = PartOf(index);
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
  const Wide row = Row(index);
  core::WordCounts counts;
  counts.Frequency = row.Frequency;
  counts.RecordOccurrence = 1;
  counts.LastRecord = static_cast<int32_t>(PartOf(index).RecordNumber);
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
  Spans.push_back({Size, static_cast<uint32_t>(Parts.size())});
  // One part per text variable; they share the record's cross values.
  for (int v = 1; v <= std::max(textVariables, 1); ++v)
    Parts.push_back({recordNumber, offset, static_cast<uint32_t>(crossValues.size()),
                     textVariables > 1 ? v : 0});
  UpdateRoom();
}

void RecordRowList::AppendSlow(int32_t item, int variable, int32_t unit, int32_t frequency,
                               int32_t insertionOrder) {
  if (Spans.empty()) throw std::logic_error("RecordRowList: a row before any record");
  if (Size == Blocks.size() * BlockRows) {
    Blocks.push_back(NewBlock());
    UpdateRoom();
  }
  variable = std::max(variable, 1);
  const bool fits = item >= MarkerId && item < 0xFFFFFE && variable <= 256 &&
                    frequency >= INT16_MIN && frequency <= INT16_MAX && insertionOrder >= 0 &&
                    insertionOrder <= UINT16_MAX;
  if (fits) {
    At(Size++) = {static_cast<uint32_t>(item + 1) | static_cast<uint32_t>(variable - 1) << 24, unit,
                  static_cast<int16_t>(frequency), static_cast<uint16_t>(insertionOrder)};
    return;
  }
  if (WideRows.size() >= static_cast<std::size_t>(INT32_MAX))
    throw std::length_error("Too many per-record rows for memory; use the disk working space");
  At(Size++) = {Escaped, static_cast<int32_t>(WideRows.size()), 0, 0};
  WideRows.push_back({item, unit, frequency, insertionOrder, variable});
}

}  // namespace kelvanor::engine

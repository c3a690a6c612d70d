#pragma once

// RecordRowList: the per-record rows of a counting run kept in memory, in the run's order (all
// records in reading order, each record's rows in key order with its marker first).
//
// A row's key is "item TAB record number {TAB cross value} [TAB text variable] TAB unit" (the
// marker row "!!!!!!" + the same suffix for text variable 1, without the unit). Millions of rows
// share a few thousand items and one suffix per record, so a row is held as 12 bytes (item and text
// variable, unit, frequency and creation order), its record is found from where each record's
// rows begin, and its key text is built when asked for. A row whose numbers do not fit those
// widths is held whole beside the others.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/string_list.h"

namespace kelvanor::engine {

class RecordRowList {
 public:
  static constexpr int32_t MarkerId = -1;

  int Count() const { return static_cast<int>(Size); }
  bool Empty() const { return Size == 0; }
  // Forgets every row, part and item.
  void ClearAll();

  // The key text of row index (see above).
  std::string Strings(int index) const;
  std::string operator[](int index) const { return Strings(index); }
  // The item of the row ("!!!!!!" for a marker), its record number and its unit (0 for a marker).
  std::string_view Item(int index) const;
  bool IsMarker(int index) const { return Row(index).Item == MarkerId; }
  // The item id the row was appended with (MarkerId for a marker).
  int32_t ItemId(int index) const { return Row(index).Item; }
  uint32_t RecordNumber(int index) const { return PartOf(index).RecordNumber; }
  int32_t Unit(int index) const { return Row(index).Unit; }
  // The row's text variable, 1-based (1 for a marker and with a single text variable).
  int Variable(int index) const { return std::max<int32_t>(PartOf(index).Variable, 1); }
  int32_t Frequency(int index) const { return Row(index).Frequency; }
  // The item texts by id (SetItem below); an id without a text reads "".
  int ItemCount() const { return static_cast<int>(Items.size()); }
  std::string_view ItemText(int32_t id) const { return Items.at(static_cast<std::size_t>(id)); }
  // The counters as a counting list would hold them: Frequency, RecordOccurrence 1, LastRecord =
  // the record number, InsertionOrder = the row's creation order within its record.
  core::WordCounts Counts(int index) const;
  // Slot 1-5 of Counts(index).
  int32_t GetValue(int index, int slot) const;

  // --- Filling (the counting run) -------------------------------------------------------------
  // The rows' item texts by id; ids are the caller's own (0 and up). Items may be added at any
  // time; a row's item must be set before its key is read.
  void SetItem(int32_t id, std::string_view text);
  // Starts a record: the rows appended next belong to it. `crossValues` is "{TAB value}" of the
  // record's cross variables; the text variable's number is written in the keys only when there
  // are several (`textVariables` > 1).
  void BeginRecord(uint32_t recordNumber, std::string_view crossValues, int textVariables);
  // Appends a row of the current record; `variable` is 1-based (1 for the marker).
  void Append(int32_t item, int variable, int32_t unit, int32_t frequency, int32_t insertionOrder) {
    // The merge appends millions of rows: a row that fits its 12 bytes in the current block
    // goes in here, everything else (a new block, a wide row, no record yet) in AppendSlow.
    if (Size < Room && item >= MarkerId && item < 0xFFFFFE && variable >= 1 && variable <= 256 &&
        frequency >= INT16_MIN && frequency <= INT16_MAX && insertionOrder >= 0 &&
        insertionOrder <= UINT16_MAX) {
      At(Size++) = {static_cast<uint32_t>(item + 1) | static_cast<uint32_t>(variable - 1) << 24,
                    unit, static_cast<int16_t>(frequency), static_cast<uint16_t>(insertionOrder)};
      return;
    }
    AppendSlow(item, variable, unit, frequency, insertionOrder);
  }

  // Drops the rows for which drop(index) is true, keeping the order of the others.
  template <class Drop>
  void RemoveIf(Drop drop) {
    std::vector<bool> dropped(Size);
    for (std::size_t i = 0; i < Size; ++i) dropped[i] = drop(static_cast<int>(i));
    Compact(dropped);
  }

 private:
  // A row as appended.
  struct Wide {
    int32_t Item;
    int32_t Unit;
    int32_t Frequency;
    int32_t InsertionOrder;
    int32_t Variable;
  };
  // A row as held: the item + 1 (0 for the marker) in the low 24 bits of ItemVariable and the
  // text variable - 1 in the high 8; all ones: the row is WideRows[Unit].
  struct RowData {
    uint32_t ItemVariable;
    int32_t Unit;
    int16_t Frequency;
    uint16_t InsertionOrder;
  };
  static_assert(sizeof(RowData) == 12);
  static constexpr uint32_t Escaped = UINT32_MAX;
  struct Part {
    uint32_t RecordNumber;
    uint32_t CrossOffset;  // in CrossText
    uint32_t CrossLength;
    int32_t Variable;  // 0 when the key holds no variable number
  };
  // Where a record's rows begin, and its part for text variable 1.
  struct RecordSpan {
    std::size_t FirstRow;
    uint32_t FirstPart;
  };
  // The rows sit in blocks of a fixed size: growing never copies the rows already held, so the
  // memory peaks at the rows themselves rather than at twice their size during a reallocation.
  // A block is a whole number of huge pages.
  static constexpr std::size_t BlockBytes = std::size_t(4) << 20;
  static constexpr std::size_t BlockRows = BlockBytes / sizeof(RowData);
  struct FreeBlock {
    void operator()(RowData *block) const;
  };
  using Block = std::unique_ptr<RowData[], FreeBlock>;
  static Block NewBlock();

  RowData &At(std::size_t i) { return Blocks[i / BlockRows][i % BlockRows]; }
  Wide Row(int index) const;
  std::size_t SpanOf(std::size_t row) const;
  const Part &PartOf(int index) const;
  void Compact(const std::vector<bool> &dropped);
  void AppendSlow(int32_t item, int variable, int32_t unit, int32_t frequency,
                  int32_t insertionOrder);
  // The rows the blocks hold room for once a record has begun (0 before), for Append.
  void UpdateRoom() { Room = Spans.empty() ? 0 : Blocks.size() * BlockRows; }

  std::vector<Block> Blocks;
  std::size_t Size = 0;
  std::size_t Room = 0;
  std::vector<Wide> WideRows;
  std::vector<RecordSpan> Spans;
  std::vector<Part> Parts;
  std::string CrossText;
  std::vector<std::string> Items;
};

}  // namespace kelvanor::engine

#pragma once

// The disk working space: the per-record rows of a counting run in the table "WORDREC.DBF" of
// the program folder, one table row per row key: RECORDNO N(10), WORDS C, FREQ N(11), one field
// per cross variable (named and typed as in the data file), WORDNO N(10) (the unit number; 0 in
// marker rows), and with several text variables TEXTVAR N(3) (the row's text variable, 1 in
// marker rows; named TEXTVAR_ when a cross variable is called TEXTVAR). The numeric fields hold
// any value of their counters, so a large table or a heavy weight never stops the run with a
// value that does not fit.
//
// WORDS starts 30 characters wide, or as wide as the longest item known before the run (category
// names reach 84 characters). An item that does not fit makes the table wider at once (rows
// already written are copied into the wider table), so a row always holds its whole item and
// still matches its item in the crosstab and clustering; a character field cannot exceed 254
// characters, so only items longer than that are cut.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/field.h"
#include "xbase/index_order.h"
#include "xbase/table.h"

namespace kelvanor::engine {

inline constexpr int MinWordsWidth = 30;
inline constexpr int MaxWordsWidth = 254;
inline constexpr int RecordNoWidth = 10;  // 4294967295
inline constexpr int FreqWidth = 11;      // -2147483648

// The item of every row of a work table, kept while the run writes the table (4 bytes a row and
// each distinct item's text once), so that the rows can be cleaned and the table's order on WORDS
// built without reading the table back.
class WorkRowItems {
 public:
  // The item number of a marker row (as RecordRowList numbers it).
  static constexpr int32_t MarkerId = -1;

  // Adds the next row: `itemId` is the item's number in the run (the same number for the same
  // text, from 0), MarkerId for a marker row; `item` its text.
  void Add(int32_t itemId, std::string_view item);
  uint32_t Count() const { return Rows; }
  // The item number of row `row` (from 1), MarkerId for a marker.
  int32_t ItemOf(uint32_t row) const { return int32_t(Slot(row)) - 1; }
  // The highest item number seen plus one.
  int32_t ItemCount() const { return static_cast<int32_t>(Texts.size()) - 1; }
  // The text item `itemId` was added with ("" for a number never added).
  const std::string &Text(int32_t itemId) const { return Texts[std::size_t(itemId + 1)]; }
  // The text the rows of item `itemId` read back from `work` (Table::FieldText of WORDS: cut to
  // the field, without trailing blanks and NULs).
  std::string_view ReadBack(int32_t itemId, const xbase::Table &work) const;
  // Row `row` was deleted from the table: the order leaves it out.
  void Drop(uint32_t row) { Slot(row) = DroppedSlot; }
  bool Dropped(uint32_t row) const { return Slot(row) == DroppedSlot; }

  // The order `tag` on WORDS of `work`, the table these rows were written to: exactly what
  // IndexOrder::Build(work, tag, "WORDS", "") gives, from the items in memory (a counting sort
  // of the rows by their items' keys). When the table does not hold these rows, it is built from
  // the table.
  xbase::IndexOrder Order(xbase::Table &work, std::string tag) const;

  // Forgets every row.
  void Clear();

 private:
  static constexpr uint32_t DroppedSlot = 0xFFFFFFFFu;
  static constexpr uint32_t BlockRows = 1u << 20;
  uint32_t &Slot(uint32_t row) { return Blocks[(row - 1) / BlockRows][(row - 1) % BlockRows]; }
  uint32_t Slot(uint32_t row) const { return Blocks[(row - 1) / BlockRows][(row - 1) % BlockRows]; }

  // Per row its item number plus one (0 for a marker), in blocks so that growing never copies.
  std::vector<std::unique_ptr<uint32_t[]>> Blocks;
  uint32_t Rows = 0;
  // Per item number plus one, its text and whether it was added.
  std::vector<std::string> Texts{std::string()};
  std::vector<uint8_t> Known{0};
};

class WorkTableWriter {
 public:
  // Deletes "WORDREC.DBF", "WORDREC.IDX" and "WORDREC.CDX" in `folder` (trailing "/") and creates
  // the table; `crossFields` are field indexes of `data`. Throws on failure.
  WorkTableWriter(const std::string &folder, const xbase::Table &data,
                  const std::vector<int> &crossFields, int wordsWidth, int textVariables = 1);

  // Appends one row; the cross-variable fields are copied from the data table's current record.
  // `itemId` numbers the item in the run (see WorkRowItems::Add).
  void Append(std::string_view item, int32_t itemId, uint32_t recordNo, int32_t frequency,
              int32_t unit, const xbase::Table &data, int variable = 1);

  int WordsWidth() const { return Width; }
  xbase::Table &Table() { return *Work; }
  // Hands the open table over (after the run).
  std::unique_ptr<xbase::Table> Release() { return std::move(Work); }
  // Hands the rows' items over (after the run).
  WorkRowItems ReleaseRows() {
    WorkRowItems rows = std::move(Rows);
    Rows.Clear();
    return rows;
  }

  // Field numbers in the work table.
  static constexpr int RecordNoField = 0;
  static constexpr int WordsField = 1;
  static constexpr int FreqField = 2;
  int WordNoField() const { return static_cast<int>(CrossFields.size()) + 3; }
  // The text variable's field, or -1 with a single text variable.
  int TextVarField() const { return TextVariables > 1 ? WordNoField() + 1 : -1; }

 private:
  std::vector<xbase::FieldDef> FieldList(int wordsWidth) const;
  void Widen(int width);
  void SetFields(std::string_view item, uint32_t recordNo, int32_t frequency, int32_t unit,
                 const xbase::Table &data, int variable);
  bool FillRow(std::string_view item, uint32_t recordNo, int32_t frequency, int32_t unit,
               int variable);

  std::string Path;
  const xbase::Table &Data;
  std::vector<int> CrossFields;
  int Width = MinWordsWidth;
  int TextVariables = 1;
  std::unique_ptr<xbase::Table> Work;
  WorkRowItems Rows;
  // The last row written, as stored: the next row of the same record is this row with its own
  // item and numbers, its cross values being the same bytes. CrossRecord and CrossDataRecord
  // name the record (and the data table's current record) whose cross values it holds.
  std::string Row;
  // The record number, frequency, unit and text variable Row holds.
  std::array<int64_t, 4> RowNumbers{};
  bool RowValid = false;
  uint32_t CrossRecord = 0;
  uint32_t CrossDataRecord = 0;
};

// The name of the text variable's field in a work table with these cross variables.
std::string TextVarFieldName(const xbase::Table &data, const std::vector<int> &crossFields);

// The field of a work table (or any new table) that holds a copy of `field`: C keeps its
// length, N and F their length and decimals (widened when the decimals leave no room for the
// point, as in N(1,5)), I becomes N(11), B (double) DOUBLE, Y N(20,4), D and
// T become D, L stays L, memos become C(254).
xbase::FieldDef CopyFieldDef(const xbase::Field &field);
// Copies the value of the current record's field into the target's current record.
void CopyFieldValue(const xbase::Table &source, int sourceField, xbase::Table &target,
                    int targetField);

}  // namespace kelvanor::engine

#pragma once

// Index orders and index files.
//
// IndexOrder: the order in which a table is visited: an ascending list of record numbers by key.
// Every order the program builds has the key RECNO() and a condition, so it is the ascending list
// of the records whose condition holds (Build), or of the records added one by one (custom
// order: AddKey). Orders on other keys (e.g. the work table's "ONWORDS" on WORDS) sort by the
// key's value, character keys byte by byte, ties by record number. When the table hides deleted
// records (the default), deleted records never enter an order.
//
// Positions in an order count from 1, as record numbers do.
//
// Index files: ReadIndexHeaders gives the tag, key and condition (FOR expression) of an IDX file
// (standard or compact) or of every tag of a CDX file, read from their headers. WriteIdx writes
// the order as a standard FoxPro IDX file (512-byte nodes, numeric keys as 8-byte sortable
// doubles, character keys blank-padded) with its key and condition in the header, which other
// xBase tools open; a condition longer than 219 characters cannot be stored and throws. WriteCdx
// writes several orders as the tags of a compound index.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/expression.h"

namespace kelvanor::xbase {

class Table;

struct IndexHeader {
  std::string tag;        // CDX tag name; for an IDX the file name without folder and extension
  std::string key;        // key expression
  std::string condition;  // FOR expression, empty when none
  bool unique = false;
  bool descending = false;
  bool compact = false;
};

// Reads the headers of an IDX or CDX file (decided by the file's content, not its name).
// Throws XbaseError naming the file when it is not a readable index file.
std::vector<IndexHeader> ReadIndexHeaders(const std::string &path);
// The same from bytes in memory (name is used in messages).
std::vector<IndexHeader> ReadIndexHeaders(const std::string &name, std::string_view bytes);

// The record numbers an index file holds, in its order: an IDX file (standard or compact), or
// the named tag of a CDX file (the first tag when tag is empty). Throws XbaseError naming the file
// when it is damaged.
std::vector<uint32_t> ReadIndexRecords(const std::string &path, std::string_view tag = {});
std::vector<uint32_t> ReadIndexRecords(const std::string &name, std::string_view bytes,
                                       std::string_view tag);

// The longest key an index holds; a longer text key is cut to it.
constexpr std::size_t MaxKeyLength = 240;

// Whether key a comes before key b in an index: byte order of the blank-padded keys (past the
// shorter key, the longer one is compared with blanks).
bool KeyLess(std::string_view a, std::string_view b);

class IndexOrder {
 public:
  IndexOrder() = default;

  // Visits every record of the table and keeps those whose condition is true (an empty condition
  // keeps all), ordered by key. Throws ExpressionError for a key or condition that does not
  // parse or a condition that is not logical, XbaseError for unreadable records.
  static IndexOrder Build(Table &table, std::string tag, std::string_view key,
                          std::string_view condition, const EvalContext &context = {});
  // An empty custom order: keys are added with AddKey. Its key must be RECNO().
  static IndexOrder Custom(std::string tag, std::string_view condition);
  // Reads the key and condition of an IDX file (or of the named tag of a CDX file, the first when
  // tag is empty) and builds the order they describe from the table as it is now, the way an
  // engine that keeps its indexes up to date would show it. The records stored in the file (the
  // hand-picked records of a custom index) are read by ReadIndexRecords.
  static IndexOrder FromIndexFile(Table &table, const std::string &path, std::string_view tag = {});

  // An order on a character key whose keys the caller has already sorted, as Build would give it
  // for a table whose records hold few distinct keys: `records` in key order (ties by record
  // number) and per distinct key, in ascending byte order of the blank-padded keys, the key
  // without its trailing blanks and the position (from 0) just after its last record.
  // `keyLength` is the length of the padded key. Each distinct key is held once, not once per
  // record. Throws XbaseError when the runs do not cover the records.
  struct KeyRun {
    std::string Key;
    std::size_t End = 0;
  };
  static IndexOrder FromKeyRuns(std::string tag, std::string key, std::size_t keyLength,
                                std::vector<uint32_t> records, const std::vector<KeyRun> &runs);

  // Adds record recno to a custom order (kept ascending; adding a record twice keeps one).
  void AddKey(uint32_t recno);

  const std::string &Tag() const { return tag_; }
  const std::string &Key() const { return key_; }
  const std::string &Condition() const { return condition_; }

  std::size_t Count() const { return records_.size(); }
  // The record at position (1-based); throws std::out_of_range outside 1..Count().
  uint32_t RecordAt(std::size_t position) const { return records_.at(position - 1); }
  // The 1-based position of recno, or 0 when the order does not hold it.
  std::size_t PositionOf(uint32_t recno) const;
  const std::vector<uint32_t> &Records() const { return records_; }

  // Writes the order as a FoxPro IDX file (see above), replacing path.
  void WriteIdx(const std::string &path) const;
  // Writes a compound index (CDX, the FoxPro compact format) holding the orders as its tags,
  // replacing path: the structural index of a table is its path with the extension ".CDX" (see
  // Table::SetStructuralIndex). Tag names are upper-cased and cut to 10 characters; an order
  // without a tag name or a key or condition longer than 219 characters throws XbaseError.
  static void WriteCdx(const std::string &path, const std::vector<const IndexOrder *> &tags);

 private:
  std::string tag_;
  std::string key_ = "RECNO()";
  std::string condition_;
  bool recnoKey_ = true;
  bool characterKey_ = false;
  std::size_t keyLength_ = 8;
  std::vector<uint32_t> records_;
  // The encoded keys, parallel to records_, unless recnoKey_: one after another without their
  // trailing blanks (a key is its text padded with blanks to keyLength_), so a large order holds
  // about one short text per record rather than a padded string each.
  std::string keyText_;
  std::vector<std::size_t> keyEnds_;
  // For an order made by FromKeyRuns: keyText_ and keyEnds_ hold each distinct key once, and
  // runEnds_ the position after the last record of each (empty: one key per record).
  std::vector<std::size_t> runEnds_;
  std::string KeyAt(std::size_t i) const;
  void SetKeysInOrder(const std::string &text, const std::vector<std::size_t> &ends,
                      const std::vector<std::size_t> &order);
};

}  // namespace kelvanor::xbase

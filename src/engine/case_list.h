#pragma once

// CaseList: the cases of a counting run, one per processed record in reading order: the record's
// physical number, its word total (the words scanned in it, excluded ones included) and the value
// text of each cross variable as the eligibility test read it (trimmed). Every processed record
// is a case, whatever the cleaning step later does to the per-record rows, so the crosstab's
// columns, their case counts and word totals never depend on which records kept an item.
//
// A case costs 12 bytes plus its values (length-prefixed in one shared buffer).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::engine {

class CaseList {
 public:
  int Count() const { return static_cast<int>(Cases.size()); }
  bool Empty() const { return Cases.empty(); }
  void Clear();

  // Appends a case; `values` are the cross variables' values in command-line order.
  void Add(uint32_t recordNumber, int32_t wordTotal, const std::vector<std::string> &values);

  uint32_t RecordNumber(int index) const { return Cases.at(std::size_t(index)).RecordNumber; }
  int32_t WordTotal(int index) const { return Cases.at(std::size_t(index)).WordTotal; }
  // The value of cross variable `variable` (0-based, command-line order) of a case.
  std::string_view Value(int index, int variable) const;
  int VariableCount() const { return Variables; }

 private:
  struct Case {
    uint32_t RecordNumber;
    int32_t WordTotal;
    uint64_t ValueOffset;
  };
  std::vector<Case> Cases;
  std::string Values;  // per case: every value as a 4-byte length and its bytes
  int Variables = 0;
};

}  // namespace kelvanor::engine

/*
 * Keeps each case as a fixed entry plus an offset into one shared string, where its values sit
 * packed as a 4-byte length in native byte order followed by the bytes; Add sets the value count
 * from the first case after Clear, and Value walks a case's length prefixes to the wanted
 * variable.
 */
#include "engine/case_list.h"

#include <cstring>
#include <stdexcept>

namespace kelvanor::engine {

void CaseList::Clear() {
  Cases = {};
  Values = {};
  Variables = 0;
}

void CaseList::Add(uint32_t recordNumber, int32_t wordTotal,
                   const std::vector<std::string> &values) {
  if (Cases.empty()) Variables = static_cast<int>(values.size());
  if (static_cast<int>(values.size()) != Variables)
    throw std::logic_error("CaseList: every case holds the same cross variables");
  // The offset is taken before appending, so it points at the case's first length prefix.
  Cases.push_back({recordNumber, wordTotal, Values.size()});
  for (const std::string &value : values) {
    const uint32_t length = static_cast<uint32_t>(value.size());
    char prefix[4];
    std::memcpy(prefix, &length, sizeof prefix);
    Values.append(prefix, sizeof prefix);
    Values.append(value);
  }
}

std::string_view CaseList::Value(int index, int variable) const {
  if (variable < 0 || variable >= Variables)
    throw std::out_of_range("CaseList: no cross variable " + std::to_string(variable));
  std::size_t at = Cases.at(std::size_t(index)).ValueOffset;
  // Ends because every case holds Variables values; e.g. variable 1 skips 4 bytes plus value 0's
  // length.
  for (int k = 0;; ++k) {
    uint32_t length = 0;
    std::memcpy(&length, Values.data() + at, sizeof length);
    at += sizeof length;
    if (k == variable) return std::string_view(Values).substr(at, length);
    at += length;
  }
}

}  // namespace kelvanor::engine

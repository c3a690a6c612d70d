#pragma once

// WordTally: the counting lists of a run while it runs. A hash table finds a text in constant
// time, where the sorted lists would compare texts in the locale order at every step of a binary
// search; the counts follow TS_StringList::AddCount exactly, and WriteTo hands them to the
// program's lists when the records have been read (also after a stop or an error).

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/string_list.h"

namespace kelvanor::engine {

// A count that does not fit its 32-bit counter: the run stops with this message rather than
// show a wrapped (negative) number.
class CountOverflow : public std::overflow_error {
 public:
  explicit CountOverflow(std::string_view item);
};

// frequency + amount, or CountOverflow naming the item when the sum leaves the counter's range.
inline int32_t AddFrequency(int32_t frequency, int32_t amount, std::string_view item) {
  int32_t sum;
  if (__builtin_add_overflow(frequency, amount, &sum)) [[unlikely]]
    throw CountOverflow(item);
  return sum;
}

class WordTally {
 public:
  // Empties the tally; the next entries are numbered as if added to a list of baseCount entries.
  void Clear(int baseCount = 0);
  // Starts from the entries of a list (with their counts), so that lookups find them and
  // WriteTo updates them in place. Entries without counts read as zero.
  void Seed(const core::TS_StringList &list);

  int Count() const { return static_cast<int>(Counts.size()); }
  // The tally entry of a text, or -1.
  int Find(std::string_view text) const;
  // As TS_StringList::AddCount: a new entry starts with Frequency = amount, RecordOccurrence 1,
  // LastRecord = recordNumber and InsertionOrder = the list's count after the addition; an
  // existing one adds amount and counts a record change. Returns the entry.
  // A frequency that would leave the counter's range throws CountOverflow and is not added.
  int AddCount(std::string_view text, int32_t recordNumber, int32_t amount);
  // The same for an entry already known by number (the merge adds most counts this way).
  void AddCountAt(int entry, int32_t recordNumber, int32_t amount) {
    core::WordCounts &counts = Counts[static_cast<std::size_t>(entry)];
    int32_t sum;
    if (__builtin_add_overflow(counts.Frequency, amount, &sum)) [[unlikely]]
      throw CountOverflow(Text(entry));
    counts.Frequency = sum;
    counts.RecordOccurrence += recordNumber != counts.LastRecord;
    counts.LastRecord = recordNumber;
  }

  const std::string &Text(int entry) const { return Texts[static_cast<std::size_t>(entry)]; }
  const core::WordCounts &CountsAt(int entry) const {
    return Counts[static_cast<std::size_t>(entry)];
  }

  // The entries in the list comparison's order of their texts.
  std::vector<int> SortedOrder() const;

  // Writes every entry into the list: seeded entries get their counts at their text's place,
  // new entries are added with theirs (a sorted list sorts them in). The list must still hold
  // the entries the tally was seeded from.
  void WriteTo(core::TS_StringList &list) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // The index keys view the entries' own texts: a deque never moves its elements. The counts sit
  // apart, densely by entry, as the merge adds to them millions of times.
  std::unordered_map<std::string_view, int, Hash> Index;
  std::deque<std::string> Texts;
  std::vector<core::WordCounts> Counts;
  std::vector<uint8_t> FromList;  // seeded from the list: written back in place
  int BaseCount = 0;
  int Added = 0;
};

}  // namespace kelvanor::engine

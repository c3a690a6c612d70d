#pragma once

// A flat open-addressing hash table from a text to a small record, for the per-word lookups of
// the counting run: one probe sequence over one array, the texts kept in one pool, so a lookup
// costs about one cache miss instead of the node chasing of a node-based map.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::dict {

class WordIndex {
 public:
  // What the index knows of a text of a dictionary list.
  struct Entry {
    int First = -1;        // first entry of the list equal to the text; -1 when none
    int Count = 0;         // number of equal entries from First
    int PhraseGroup = -1;  // the phrases whose first element is the text; -1 when none
  };

  void Clear();
  // Room for `count` texts without growing.
  void Reserve(std::size_t count);
  std::size_t Size() const { return Used; }
  // The entry of the text, added (default) when absent. The reference is valid until the next
  // Insert.
  Entry &Insert(std::string_view key);
  // nullptr when absent.
  const Entry *Find(std::string_view key) const;

  static std::uint64_t HashOf(std::string_view key);

 private:
  struct Slot {
    std::uint64_t Hash = 0;
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;
    bool Occupied = false;
    Entry Value;
  };
  void Grow();
  std::vector<Slot> Slots;
  std::string Pool;
  std::size_t Used = 0;
};

}  // namespace kelvanor::dict

#pragma once

// A flat open-addressing hash table from a text to a small record, for the per-word lookups of
// the counting run: one probe sequence over one array, short texts (up to 8 characters, most
// words) kept in the slot itself and longer ones in one pool, so that a lookup usually costs one
// cache miss instead of the node chasing of a node-based map.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::dict {

class WordIndex {
 public:
  // What the index knows of a text of a dictionary list.
  struct Entry {
    int First = -1;           // first entry of the list equal to the text; -1 when none
    int Count = 0;            // number of equal entries from First
    int PhraseGroup = -1;     // the phrases whose first element is the text; -1 when none
    bool WildSecond = false;  // some phrase of the group has a wildcard in its second element
    // One bit per second element of the group's phrases, by hash: a clear bit proves that no
    // phrase of the group continues with that word.
    std::uint64_t SecondMask = 0;
  };

  void Clear();
  // The share of slots (in percent, 50 to 90) that may be taken before the table grows. The
  // default, 50, keeps probes short for tables probed for every word; a table built once and
  // probed once per distinct word may be denser.
  void SetMaxLoad(int percent);
  // Gives back the spare room of the text pool.
  void ShrinkToFit() { Pool.shrink_to_fit(); }
  // Room for `count` texts without growing.
  void Reserve(std::size_t count);
  std::size_t Size() const { return Used; }
  // The entry of the text, added (default) when absent. The reference is valid until the next
  // Insert.
  Entry &Insert(std::string_view key);
  // The same with the key's HashOf given.
  Entry &Insert(std::string_view key, std::uint64_t hash);
  // The slot a key of this hash is tried at first (valid until the table grows): keys inserted
  // in the order of their first slots, after Reserve, fill the table in one walk over it instead
  // of a cache miss each.
  std::size_t FirstSlot(std::uint64_t hash) const { return hash & (Slots.size() - 1); }
  std::size_t SlotCount() const { return Slots.size(); }
  // nullptr when absent.
  const Entry *Find(std::string_view key) const;
  static std::uint64_t HashOf(std::string_view key);

 private:
  static constexpr std::uint32_t EmptyLength = UINT32_MAX;
  static constexpr std::size_t InlineSize = 8;
  struct Slot {
    std::uint32_t Hash = 0;  // the low half of the text's hash
    std::uint32_t Length = EmptyLength;
    // The text itself when it is at most InlineSize long, else its offset in Pool.
    char Text[InlineSize] = {};
    Entry Value;
  };
  static std::uint32_t OffsetOf(const Slot &slot);
  bool Matches(const Slot &slot, std::uint64_t hash, std::string_view key) const;
  void Place(const Slot &slot);
  std::vector<Slot> Slots;
  std::string Pool;
  std::size_t Used = 0;
  std::size_t MaxLoad = 50;
};

}  // namespace kelvanor::dict

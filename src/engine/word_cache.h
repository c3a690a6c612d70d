#pragma once

// WordCache: numbers the distinct texts met by a run (0, 1, 2, ...) through one flat
// open-addressing table, so that what the run has learnt of a word (its dictionary results, its
// counting entries) is found with one hash of the text instead of one per list.
//
// A slot is 8 bytes (hash bits with the length, and the number), so the table of a large
// vocabulary stays small. Beside it, by number, each text has an entry: a fixed function of its
// first 8 bytes (all of a shorter text, which is then compared with one load) and a caller's
// value (`Value`), which the caller reads next anyway: a word found costs the slot and its
// entry, and the words met first (the frequent ones) share the entries' cache lines. Longer texts
// compare the rest in a pool.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::engine {

template <typename Value>
class BasicWordCache {
 public:
  void Clear() {
    Slots.assign(1024, Slot{});
    Entries.clear();
    Pool.clear();
    Offsets.clear();
    Hashes.clear();
  }
  std::size_t Size() const { return Entries.size(); }

  // The value kept for the text numbered `number`.
  Value &operator[](uint32_t number) { return Entries[number].V; }
  const Value &operator[](uint32_t number) const { return Entries[number].V; }

  // The number of the text; a new text gets the next number (and a Value{}) and sets `added`.
  uint32_t FindOrAdd(std::string_view text, bool &added) {
    uint64_t hash;
    return FindOrAdd(text, added, hash);
  }
  // The same, with the text's hash (HashOf).
  uint32_t FindOrAdd(std::string_view text, bool &added, uint64_t &hash) {
    const TextKey key = KeyOf(text);
    hash = key.Hash;
    return FindOrAdd(text, key, added);
  }

  // What a search for a text computes from the text alone, so that a caller can compute it for
  // many texts, prefetch their slots and search them later: the misses of the rarer texts then
  // overlap instead of following one another.
  struct TextKey {
    uint64_t Hash;  // HashOf
    uint64_t Head;
  };
  static TextKey KeyOf(std::string_view text) {
    TextKey key;
    Key(text.data(), text.size(), key.Head, key.Hash);
    return key;
  }
  // Starts loading the slot where the search for a text of this hash begins.
  void PrefetchSlot(uint64_t hash) const {
    if (!Slots.empty()) __builtin_prefetch(&Slots[hash & (Slots.size() - 1)]);
  }
  // Starts loading the entry of the text in the slot where the search for this hash begins (most
  // searches end there); the slot itself should have been prefetched a while before.
  void PrefetchFirstEntry(uint64_t hash) const {
    if (Slots.empty()) return;
    const uint32_t number = Slots[hash & (Slots.size() - 1)].Number;
    if (number != Empty) __builtin_prefetch(&Entries[number]);
  }
  // FindOrAdd with the text's KeyOf.
  uint32_t FindOrAdd(std::string_view text, const TextKey &key, bool &added) {
    if (Slots.empty()) Clear();
    added = false;
    const char *p = text.data();
    const std::size_t n = text.size();
    const uint64_t hash = key.Hash, head = key.Head;
    const uint32_t tag = TagOf(hash, n);
    const std::size_t mask = Slots.size() - 1;
    std::size_t i = hash & mask;
    for (;; i = (i + 1) & mask) {
      const Slot slot = Slots[i];
      if (slot.Number == Empty) break;
      if (slot.Tag == tag && Entries[slot.Number].Head == head &&
          (n <= 8 || RestEqual(slot.Number, p, n)))
        return slot.Number;
    }
    added = true;
    return Add(text, hash, head, tag, i);
  }

  // The hash FindOrAdd gives for the text.
  static uint64_t HashOf(std::string_view text) {
    uint64_t head, hash;
    Key(text.data(), text.size(), head, hash);
    return hash;
  }

 private:
  static constexpr uint32_t Empty = UINT32_MAX;
  // At most MaxLoadNum / MaxLoadDen of the slots are used.
  static constexpr std::size_t MaxLoadNum = 1, MaxLoadDen = 2;
  struct Slot {
    uint32_t Tag = 0;  // hash bits, then the length (255 for longer texts)
    uint32_t Number = Empty;
  };
  struct Entry {
    uint64_t Head;  // a fixed function of the first 8 bytes (all of a shorter text)
    [[no_unique_address]] Value V;
  };

  static uint32_t TagOf(uint64_t hash, std::size_t n) {
    return static_cast<uint32_t>(hash >> 32) << 8 |
           static_cast<uint32_t>(std::min<std::size_t>(n, 255));
  }
  static void Key(const char *p, std::size_t n, uint64_t &head, uint64_t &hash) {
    if (n <= 8) {
      head = Head(p, n);
      hash = Mix(head ^ (n * 0x9E3779B97F4A7C15ull));
    } else {
      head = Load64(p);
      hash = LongHash(p, n);
    }
  }
  static uint64_t Load64(const char *p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  static uint32_t Load32(const char *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  // Different texts of one length up to 8 give different values: every byte takes part.
  static uint64_t Head(const char *p, std::size_t n) {
    if (n >= 4) return Load32(p) | static_cast<uint64_t>(Load32(p + n - 4)) << 32;
    if (n == 0) return 0;
    const auto byte = [&](std::size_t k) {
      return static_cast<uint64_t>(static_cast<uint8_t>(p[k]));
    };
    return byte(0) | byte(n >> 1) << 8 | byte(n - 1) << 16;
  }
  static uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
  }
  static uint64_t LongHash(const char *p, std::size_t n) {
    uint64_t h = n * 0x9E3779B97F4A7C15ull;
    std::size_t k = 0;
    for (; k + 8 < n; k += 8) {
      h = (h ^ Load64(p + k)) * 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
    return Mix(h ^ Load64(p + n - 8));  // the last 8 bytes, overlapping the chunk before
  }
  // Texts longer than 8 bytes with the same first 8 bytes and tag: the rest and the length.
  bool RestEqual(uint32_t number, const char *p, std::size_t n) const {
    const std::size_t offset = Offsets[number];
    const std::size_t end = number + 1 < Offsets.size() ? Offsets[number + 1] : Pool.size();
    if (end - offset != n) return false;
    const char *q = Pool.data() + offset;
    if (n <= 16) return Load64(q + n - 8) == Load64(p + n - 8);
    return std::memcmp(q + 8, p + 8, n - 8) == 0;
  }

  // A new text, whose search ended at the empty slot i. Apart: most searches find their text.
  [[gnu::noinline]] uint32_t Add(std::string_view text, uint64_t hash, uint64_t head, uint32_t tag,
                                 std::size_t i) {
    const std::size_t used = Entries.size();
    if (MaxLoadDen * (used + 1) > MaxLoadNum * Slots.size()) {
      Grow();
      const std::size_t mask = Slots.size() - 1;
      i = hash & mask;
      while (Slots[i].Number != Empty) i = (i + 1) & mask;
    }
    const uint32_t number = static_cast<uint32_t>(used);
    Slots[i] = {tag, number};
    Entries.push_back({head, Value{}});
    Offsets.push_back(Pool.size());
    Pool.append(text);
    Hashes.push_back(hash);
    return number;
  }

  void Grow() {
    Slots.assign(Slots.size() * 2, Slot{});
    const std::size_t mask = Slots.size() - 1;
    // In number order: the words met first (the frequent ones) keep their first-choice slots.
    for (std::size_t number = 0; number < Entries.size(); ++number) {
      std::size_t i = Hashes[number] & mask;
      while (Slots[i].Number != Empty) i = (i + 1) & mask;
      const std::size_t offset = Offsets[number];
      const std::size_t end = number + 1 < Offsets.size() ? Offsets[number + 1] : Pool.size();
      Slots[i] = {TagOf(Hashes[number], end - offset), static_cast<uint32_t>(number)};
    }
  }

  std::vector<Slot> Slots;
  std::vector<Entry> Entries;        // by number
  std::string Pool;                  // the texts, one after another in number order
  std::vector<std::size_t> Offsets;  // by number: where its text begins in Pool
  std::vector<uint64_t> Hashes;      // by number
};

struct NoWordValue {};
using WordCache = BasicWordCache<NoWordValue>;

}  // namespace kelvanor::engine

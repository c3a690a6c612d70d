#pragma once

// WordCache: numbers the distinct texts met by a run (0, 1, 2, ...) through one flat
// open-addressing table, so that what the run has learnt of a word (its dictionary results, its
// counting entries) is found with one hash of the text instead of one per list.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::engine {

class WordCache {
 public:
  void Clear() {
    Slots.assign(1024, Slot{});
    Pool.clear();
    Used = 0;
  }
  std::size_t Size() const { return Used; }

  // The number of the text; a new text gets the next number and sets `added`.
  uint32_t FindOrAdd(std::string_view text, bool &added) {
    if (Slots.empty()) Clear();
    added = false;
    const uint64_t hash = Hash(text);
    std::size_t mask = Slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot &slot = Slots[i];
      if (slot.Length == Empty) break;
      if (slot.Hash == hash && slot.Length == text.size() && Equal(slot, text)) return slot.Number;
    }
    added = true;
    if (2 * (Used + 1) > Slots.size()) Grow();
    mask = Slots.size() - 1;
    std::size_t i = hash & mask;
    while (Slots[i].Length != Empty) i = (i + 1) & mask;
    Slot &slot = Slots[i];
    slot = {hash, Pool.size(), static_cast<uint32_t>(text.size()), static_cast<uint32_t>(Used), {}};
    std::memcpy(slot.Head, text.data(), std::min(text.size(), sizeof slot.Head));
    Pool.append(text);
    return static_cast<uint32_t>(Used++);
  }

 private:
  static constexpr uint32_t Empty = UINT32_MAX;
  struct Slot {
    uint64_t Hash = 0;
    std::size_t Offset = 0;  // in Pool
    uint32_t Length = Empty;
    uint32_t Number = 0;
    char Head[8] = {};  // the first characters: most words are compared without the pool
  };

  bool Equal(const Slot &slot, std::string_view text) const {
    if (text.size() <= sizeof slot.Head) {
      for (std::size_t k = 0; k < text.size(); ++k)
        if (slot.Head[k] != text[k]) return false;
      return true;
    }
    return std::memcmp(Pool.data() + slot.Offset, text.data(), text.size()) == 0;
  }

  static uint64_t Hash(std::string_view text) {
    // Eight bytes at a time, then a final mix so that the low bits depend on every byte.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    std::size_t k = 0;
    for (; k + 8 <= text.size(); k += 8) {
      uint64_t chunk;
      std::memcpy(&chunk, text.data() + k, 8);
      h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, text.data() + k, text.size() - k);
    h = (h ^ tail) * 0x94D049BB133111EBull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
  }

  void Grow() {
    std::vector<Slot> old = std::move(Slots);
    Slots.assign(old.size() * 2, Slot{});
    const std::size_t mask = Slots.size() - 1;
    for (const Slot &slot : old) {
      if (slot.Length == Empty) continue;
      std::size_t i = slot.Hash & mask;
      while (Slots[i].Length != Empty) i = (i + 1) & mask;
      Slots[i] = slot;
    }
  }

  std::vector<Slot> Slots;
  std::string Pool;
  std::size_t Used = 0;
};

}  // namespace kelvanor::engine

#include "dict/word_index.h"

#include <cstring>
#include <stdexcept>

namespace kelvanor::dict {

std::uint64_t WordIndex::HashOf(std::string_view key) {
  // FNV-1a, then a final mix so that the low bits used for the slot depend on every byte.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 32;
  return h;
}

void WordIndex::Clear() {
  Slots.clear();
  Pool.clear();
  Used = 0;
}

void WordIndex::Reserve(std::size_t count) {
  std::size_t size = 64;
  while (size < count * 2) size *= 2;
  if (size <= Slots.size()) return;
  std::vector<Slot> old = std::move(Slots);
  Slots.assign(size, Slot{});
  const std::size_t mask = Slots.size() - 1;
  for (const Slot &slot : old) {
    if (!slot.Occupied) continue;
    std::size_t i = slot.Hash & mask;
    while (Slots[i].Occupied) i = (i + 1) & mask;
    Slots[i] = slot;
  }
}

const WordIndex::Entry *WordIndex::Find(std::string_view key) const {
  if (Slots.empty()) return nullptr;
  const std::uint64_t hash = HashOf(key);
  const std::size_t mask = Slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot &slot = Slots[i];
    if (!slot.Occupied) return nullptr;
    if (slot.Hash == hash && slot.Length == key.size() &&
        std::memcmp(Pool.data() + slot.Offset, key.data(), key.size()) == 0)
      return &slot.Value;
  }
}

WordIndex::Entry &WordIndex::Insert(std::string_view key) {
  if ((Used + 1) * 2 > Slots.size()) Grow();
  const std::uint64_t hash = HashOf(key);
  const std::size_t mask = Slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot &slot = Slots[i];
    if (!slot.Occupied) {
      if (Pool.size() + key.size() > UINT32_MAX) throw std::length_error("word index too large");
      slot.Occupied = true;
      slot.Hash = hash;
      slot.Offset = static_cast<std::uint32_t>(Pool.size());
      slot.Length = static_cast<std::uint32_t>(key.size());
      Pool.append(key);
      ++Used;
      return slot.Value;
    }
    if (slot.Hash == hash && slot.Length == key.size() &&
        std::memcmp(Pool.data() + slot.Offset, key.data(), key.size()) == 0)
      return slot.Value;
  }
}

void WordIndex::Grow() {
  Reserve(Slots.empty() ? 32 : Slots.size());
}

}  // namespace kelvanor::dict

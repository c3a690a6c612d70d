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

void WordIndex::SetMaxLoad(int percent) {
  MaxLoad = static_cast<std::size_t>(percent < 50 ? 50 : percent > 90 ? 90 : percent);
}

std::uint32_t WordIndex::OffsetOf(const Slot &slot) {
  std::uint32_t offset = 0;
  std::memcpy(&offset, slot.Text, sizeof offset);
  return offset;
}

bool WordIndex::Matches(const Slot &slot, std::uint64_t hash, std::string_view key) const {
  if (slot.Hash != static_cast<std::uint32_t>(hash) || slot.Length != key.size()) return false;
  const char *text = key.size() <= InlineSize ? slot.Text : Pool.data() + OffsetOf(slot);
  return std::memcmp(text, key.data(), key.size()) == 0;
}

void WordIndex::Place(const Slot &slot) {
  const std::size_t mask = Slots.size() - 1;
  std::size_t i = slot.Hash & mask;
  while (Slots[i].Length != EmptyLength) i = (i + 1) & mask;
  Slots[i] = slot;
}

void WordIndex::Reserve(std::size_t count) {
  std::size_t size = 64;
  while (size * MaxLoad < count * 100) size *= 2;
  if (size <= Slots.size()) return;
  if (size > (std::size_t{1} << 32)) throw std::length_error("word index too large");
  std::vector<Slot> old = std::move(Slots);
  Slots.assign(size, Slot{});
  for (const Slot &slot : old)
    if (slot.Length != EmptyLength) Place(slot);
}

const WordIndex::Entry *WordIndex::Find(std::string_view key) const {
  if (Slots.empty()) return nullptr;
  const std::uint64_t hash = HashOf(key);
  const std::size_t mask = Slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot &slot = Slots[i];
    if (slot.Length == EmptyLength) return nullptr;
    if (Matches(slot, hash, key)) return &slot.Value;
  }
}

WordIndex::Entry &WordIndex::Insert(std::string_view key) {
  return Insert(key, HashOf(key));
}

WordIndex::Entry &WordIndex::Insert(std::string_view key, std::uint64_t hash) {
  if ((Used + 1) * 100 > Slots.size() * MaxLoad) Reserve(Used + 1 < 32 ? 32 : (Used + 1) * 2);
  const std::size_t mask = Slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot &slot = Slots[i];
    if (slot.Length == EmptyLength) {
      if (key.size() >= EmptyLength || Pool.size() + key.size() > UINT32_MAX)
        throw std::length_error("word index too large");
      slot.Hash = static_cast<std::uint32_t>(hash);
      slot.Length = static_cast<std::uint32_t>(key.size());
      if (key.size() <= InlineSize) {
        std::memcpy(slot.Text, key.data(), key.size());
      } else {
        const auto offset = static_cast<std::uint32_t>(Pool.size());
        std::memcpy(slot.Text, &offset, sizeof offset);
        Pool.append(key);
      }
      ++Used;
      return slot.Value;
    }
    if (Matches(slot, hash, key)) return slot.Value;
  }
}

}  // namespace kelvanor::dict

/*
 * Gives each distinct case-folded word a number, from 0 in order of first sight, and stores its
 * folded text once in a shared pool. Lookups go through an open-addressed slot table probed
 * linearly. Reset must come first: it sets the fold and empties the slots and words. Find looks a
 * key up and adds it when absent. The slot count stays a power of two, so Mask picks a slot.
 */
#include "kwic/folded_words.h"

#include <algorithm>
#include <cstring>

namespace kelvanor::kwic {

namespace {

constexpr std::size_t InitialSlots = 4096;

// The tag keeps the top 24 bits of the hash's high half, and in its low byte the length capped at
// 254 plus one, so a tag is never 0, the mark of an empty slot; length 5 gives low byte 6, length
// 300 gives 255.
uint32_t TagOf(uint64_t hash, std::size_t length) {
  return (static_cast<uint32_t>(hash >> 32) & ~0xFFu) |
         static_cast<uint32_t>(std::min<std::size_t>(length, 254) + 1);
}

}  // namespace

void FoldedWords::Reset(const std::array<char, 256> &fold) {
  Fold = fold;
  // How the fold treats the 7-bit characters: unchanged, or "a" to "z" upper-cased.
  bool same = true, upper = true;
  for (int c = 0; c < 128; ++c) {
    const char ch = static_cast<char>(c);
    same = same && Fold[static_cast<std::size_t>(c)] == ch;
    upper = upper && Fold[static_cast<std::size_t>(c)] ==
                         (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : ch);
  }
  Ascii = same ? AsciiFold::Same : upper ? AsciiFold::Upper : AsciiFold::Table;
  Slots.assign(InitialSlots, Slot{});
  Mask = static_cast<uint32_t>(InitialSlots - 1);
  Words.clear();
  Pool.clear();
}

uint64_t FoldedWords::HashOfFolded(std::string_view folded) {
  uint64_t head[2] = {0, 0};
  for (std::size_t k = 0; k < std::min<std::size_t>(folded.size(), 16); ++k)
    head[k / 8] |= static_cast<uint64_t>(static_cast<unsigned char>(folded[k])) << (8 * (k % 8));
  return Mix(head[0], head[1], folded.size(), folded);
}

uint32_t FoldedWords::Find(const Key &key, bool &added) {
  const std::size_t n = key.Word.size();
  const uint32_t tag = TagOf(key.Hash, n);
  for (uint32_t i = static_cast<uint32_t>(key.Hash) & Mask;; i = (i + 1) & Mask) {
    const Slot &slot = Slots[i];
    if (slot.Tag == 0) break;
    if (slot.Tag != tag || slot.Head != key.Head) continue;
    // Words of up to eight characters are settled by tag and Head alone; longer ones also compare
    // length and Head2, and past sixteen the pooled tail against Long.
    if (n > 8) {
      const Word &known = Words[slot.Number];
      if (known.Length != n || known.Head2 != key.Head2 ||
          (n > 16 && std::memcmp(Pool.data() + known.Offset + 16, Long.data() + 16, n - 16) != 0))
        continue;
    }
    added = false;
    return slot.Number;
  }
  added = true;
  const uint32_t number = static_cast<uint32_t>(Words.size());
  Words.push_back(
      Word{key.Head2, static_cast<uint32_t>(Pool.size()), static_cast<uint32_t>(n), key.Hash});
  if (n > 16) {
    Pool.append(Long);
  } else {
    for (std::size_t k = 0; k < n; ++k) Pool += Fold[static_cast<unsigned char>(key.Word[k])];
  }
  // At most three quarters full.
  if (4 * Words.size() > 3 * Slots.size())
    Grow();
  else
    Place(key.Hash, key.Head, n, number);
  return number;
}

void FoldedWords::Place(uint64_t hash, uint64_t head, std::size_t length, uint32_t number) {
  uint32_t i = static_cast<uint32_t>(hash) & Mask;
  while (Slots[i].Tag != 0) i = (i + 1) & Mask;
  Slots[i] = Slot{head, TagOf(hash, length), number};
}

void FoldedWords::Grow() {
  Slots.assign(Slots.size() * 2, Slot{});
  Mask = static_cast<uint32_t>(Slots.size() - 1);
  for (uint32_t k = 0; k < Words.size(); ++k) {
    const Word &word = Words[k];
    // Head is rebuilt as the first eight pooled folded bytes, little-endian, and must equal the
    // Head that Find compares keys against.
    uint64_t head = 0;
    for (std::size_t c = 0; c < std::min<std::size_t>(word.Length, 8); ++c)
      head |= static_cast<uint64_t>(static_cast<unsigned char>(Pool[word.Offset + c])) << (8 * c);
    Place(word.Hash, head, word.Length, k);
  }
}

}  // namespace kelvanor::kwic

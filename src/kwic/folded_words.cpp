#include "kwic/folded_words.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kelvanor::kwic {

namespace {

constexpr uint64_t K1 = 0x9E3779B97F4A7C15ull;
constexpr uint64_t K2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t K3 = 0xBF58476D1CE4E5B9ull;
constexpr std::size_t InitialSlots = 4096;
constexpr uint64_t Ones = 0x0101010101010101ull;
constexpr uint64_t HighBits = 0x8080808080808080ull;
constexpr bool IsLittleEndian = std::endian::native == std::endian::little;

// The hash of a folded text of `length` characters whose first 16 (zero-padded) are `a` and `b`;
// the rest of a longer text is read from `text`, the whole folded text.
uint64_t HashOf(uint64_t a, uint64_t b, std::size_t length, std::string_view text) {
  uint64_t h = (a * K1) ^ ((b + length) * K2);
  for (std::size_t k = 16; k < length; k += 8) {
    uint64_t chunk = 0;
    std::memcpy(&chunk, text.data() + k, std::min<std::size_t>(8, text.size() - k));
    h = (h ^ chunk) * K1;
  }
  // Every bit of the characters reaches the low bits that pick the slot.
  h ^= h >> 32;
  h *= K3;
  return h ^ (h >> 29);
}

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

uint64_t FoldedWords::Fold8(const char *p, std::size_t count, const char *readableEnd) const {
  if (Ascii != AsciiFold::Table && readableEnd - p >= 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    if (IsLittleEndian && (x & HighBits) == 0) {
      // Eight characters of 7 bits at once; those after the word are cleared.
      if (count < 8) x &= (uint64_t{1} << (8 * count)) - 1;
      if (Ascii == AsciiFold::Same) return x;
      // The bytes from "a" to "z" get their high bit set, and lose 0x20.
      const uint64_t fromA = (x + (0x80 - 'a') * Ones) & HighBits;
      const uint64_t pastZ = (x + (0x80 - 'z' - 1) * Ones) & HighBits;
      return x - ((fromA & ~pastZ) >> 2);
    }
  }
  uint64_t folded = 0;
  for (std::size_t k = 0; k < count; ++k)
    folded |=
        static_cast<uint64_t>(static_cast<unsigned char>(Fold[static_cast<unsigned char>(p[k])]))
        << (8 * k);
  return folded;
}

FoldedWords::Key FoldedWords::KeyOf(std::string_view word, const char *readableEnd) {
  const std::size_t n = word.size();
  Key key;
  key.Word = word;
  key.Head = Fold8(word.data(), std::min<std::size_t>(n, 8), readableEnd);
  if (n > 8) key.Head2 = Fold8(word.data() + 8, std::min<std::size_t>(n, 16) - 8, readableEnd);
  std::string_view text;
  if (n > 16) {
    Long.resize(n);
    for (std::size_t k = 0; k < n; ++k) Long[k] = Fold[static_cast<unsigned char>(word[k])];
    text = Long;
  }
  key.Hash = HashOf(key.Head, key.Head2, n, text);
  return key;
}

uint64_t FoldedWords::HashOfFolded(std::string_view folded) {
  uint64_t head[2] = {0, 0};
  for (std::size_t k = 0; k < std::min<std::size_t>(folded.size(), 16); ++k)
    head[k / 8] |= static_cast<uint64_t>(static_cast<unsigned char>(folded[k])) << (8 * (k % 8));
  return HashOf(head[0], head[1], folded.size(), folded);
}

uint32_t FoldedWords::Find(const Key &key, bool &added) {
  const std::size_t n = key.Word.size();
  const uint32_t tag = TagOf(key.Hash, n);
  for (uint32_t i = static_cast<uint32_t>(key.Hash) & Mask;; i = (i + 1) & Mask) {
    const Slot &slot = Slots[i];
    if (slot.Tag == 0) break;
    if (slot.Tag != tag || slot.Head != key.Head) continue;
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
    uint64_t head = 0;
    for (std::size_t c = 0; c < std::min<std::size_t>(word.Length, 8); ++c)
      head |= static_cast<uint64_t>(static_cast<unsigned char>(Pool[word.Offset + c])) << (8 * c);
    Place(word.Hash, head, word.Length, k);
  }
}

}  // namespace kelvanor::kwic

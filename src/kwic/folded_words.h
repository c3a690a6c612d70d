#pragma once

// FoldedWords: numbers the distinct words of a search (0, 1, 2, ...) after case folding, so that
// what the search has learnt of a word is found with one probe. Folding and hashing are one pass
// over the word's characters, eight at a time where they are 7-bit, kept in registers; each slot
// holds the first 8 folded characters and the length of its word, so a word of up to 8 characters
// (most words) is found by reading one slot and nothing else.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::kwic {

class FoldedWords {
 public:
  // Empties the table; words are folded through `fold` (one character for each character).
  void Reset(const std::array<char, 256> &fold);
  std::size_t Size() const { return Words.size(); }

  // A word folded and hashed, ready to be found.
  struct Key {
    uint64_t Head = 0;   // the first 8 folded characters, zero-padded
    uint64_t Head2 = 0;  // characters 9 to 16
    uint64_t Hash = 0;
    std::string_view Word;  // as in the text
  };
  // The key of a word. The characters of the text the word is in may be read up to
  // `readableEnd` (the word's end at least): eight are folded at once where they can be read.
  // A key of a word of more than 16 characters is valid until the next KeyOf.
  Key KeyOf(std::string_view word, const char *readableEnd);
  // The hash a key of the folded text `folded` has.
  static uint64_t HashOfFolded(std::string_view folded);

  // The number of the word after folding; a new word gets the next number and sets `added`.
  uint32_t Find(const Key &key, bool &added);
  uint32_t Find(std::string_view word, const char *readableEnd, bool &added) {
    return Find(KeyOf(word, readableEnd), added);
  }
  // The folded text of a word by its number; valid until the next Find that adds a word.
  std::string_view Text(uint32_t number) const {
    const Word &word = Words[number];
    return std::string_view(Pool).substr(word.Offset, word.Length);
  }

 private:
  static constexpr uint64_t K1 = 0x9E3779B97F4A7C15ull;
  static constexpr uint64_t K2 = 0xC2B2AE3D27D4EB4Full;
  static constexpr uint64_t K3 = 0xBF58476D1CE4E5B9ull;
  static constexpr uint64_t Ones = 0x0101010101010101ull;
  static constexpr uint64_t HighBits = 0x8080808080808080ull;
  struct Slot {
    uint64_t Head = 0;  // the first 8 folded characters, zero-padded
    // High bits of the hash and, in the low byte, 1 + the length (255 for longer words); never
    // 0, so 0 marks an empty slot.
    uint32_t Tag = 0;
    uint32_t Number = 0;
  };
  struct Word {
    uint64_t Head2;   // folded characters 9 to 16, zero-padded
    uint32_t Offset;  // in Pool
    uint32_t Length;
    uint64_t Hash;
  };
  // The first `count` (at most 8) characters at p, folded, in one integer (the first character in
  // the low byte).
  uint64_t Fold8(const char *p, std::size_t count, const char *readableEnd) const;
  // The hash of a folded text of `length` characters whose first 16 (zero-padded) are `a` and `b`;
  // the rest of a longer text is read from `text`, the whole folded text.
  static uint64_t Mix(uint64_t a, uint64_t b, std::size_t length, std::string_view text) {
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

  void Grow();
  void Place(uint64_t hash, uint64_t head, std::size_t length, uint32_t number);

  std::array<char, 256> Fold{};
  enum class AsciiFold { Same, Upper, Table } Ascii = AsciiFold::Table;
  std::vector<Slot> Slots;
  std::vector<Word> Words;
  std::string Pool;
  std::string Long;  // the folded text of a word of more than 16 characters
  uint32_t Mask = 0;
};

[[gnu::always_inline]] inline uint64_t FoldedWords::Fold8(const char *p, std::size_t count,
                                                          const char *readableEnd) const {
  if (Ascii != AsciiFold::Table && readableEnd - p >= 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    if (std::endian::native == std::endian::little && (x & HighBits) == 0) {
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

[[gnu::always_inline]] inline FoldedWords::Key FoldedWords::KeyOf(std::string_view word,
                                                                  const char *readableEnd) {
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
  key.Hash = Mix(key.Head, key.Head2, n, text);
  return key;
}

}  // namespace kelvanor::kwic

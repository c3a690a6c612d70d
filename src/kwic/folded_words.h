#pragma once

// FoldedWords: numbers the distinct words of a search (0, 1, 2, ...) after case folding, so that
// what the search has learnt of a word is found with one probe. Folding and hashing are one pass
// over the word's characters, eight at a time where they are 7-bit, kept in registers; each slot
// holds the first 8 folded characters and the length of its word, so a word of up to 8 characters
// (most words) is found by reading one slot and nothing else.

#include <array>
#include <cstdint>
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

}  // namespace kelvanor::kwic

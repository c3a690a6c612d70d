#pragma once

// Highlighting in the text editor: the keyword list (each keyword a word or a phrase with its text
// and background colour) and the matcher that finds the keywords in a text.
//
// Words of the text end at blanks, line ends, punctuation, double or single quotes, commas,
// periods, colons, semicolons and question marks. Words are compared as the counting run compares
// them (upper-cased unless "Case sensitive"). A keyword of several words matches the same words
// separated by blanks or line breaks; the longest keyword starting at a word wins. Colours are
// integers in the option file's encoding (0x00BBGGRR).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::app {
struct Session;
}

namespace kelvanor::output {

inline constexpr int32_t HighlightBlue = 0xFF0000;
inline constexpr int32_t HighlightBlack = 0;
inline constexpr int32_t HighlightWindow = 0xFFFFFF;

struct HighlightSpan {
  std::size_t Start = 0;
  std::size_t Length = 0;
  int32_t TextColour = 0;
  int32_t Background = HighlightWindow;
  bool operator==(const HighlightSpan &) const = default;
};

// Whether the character ends a word for the highlighting.
bool EndsHighlightWord(char c);

class KeywordList {
 public:
  // `upperCase`: words of the text are upper-cased before they are compared (no "Case
  // sensitive"); keywords are given as the dictionary holds them (already prepared).
  explicit KeywordList(bool upperCase = true) : UpperCase(upperCase) {}

  // Adds a keyword ("_" and runs of blanks separate its words) unless it is already there: the
  // first colours given stay. Set replaces them.
  void Add(std::string_view keyword, int32_t text, int32_t background);
  void Set(std::string_view keyword, int32_t text, int32_t background);
  std::size_t Size() const { return KeywordCount; }
  // Makes room for about `keys` keywords at once, sparing the table's growth step by step.
  void Reserve(std::size_t keys);
  bool Contains(std::string_view keyword) const;
  // The colours of a keyword; false when it is not in the list.
  bool ColoursOf(std::string_view keyword, int32_t &text, int32_t &background) const;

  // The keywords found in the text, in text order.
  std::vector<HighlightSpan> Spans(std::string_view text) const;

 private:
  static std::string Normalise(std::string_view keyword);
  bool UpperCase = true;
  // One entry per keyword, and per leading part of a keyword of several words (with the most
  // words a keyword through it has), so the matcher extends a phrase a word at a time and a word
  // of the text costs one lookup. The entries sit in one open-addressing table of slots holding
  // each key's hash, so a lookup hashes the word while reading it and touches one slot in the
  // usual case; the keys themselves are kept end to end in one string.
  struct Entry {
    int32_t Text = 0;
    int32_t Background = 0;
    int32_t Longest = 1;
    bool Keyword = false;
  };
  struct alignas(32) Slot {  // two to a cache line, none across two
    uint64_t Hash = 0;
    uint32_t KeyAt = 0;
    uint32_t KeyLength = 0;  // 0: a free slot (keys are never empty)
    Entry Value;
  };
  const Entry *Find(uint64_t hash, std::string_view key) const;
  Entry &Insert(std::string_view key, uint64_t hash);
  void Grow(std::size_t slots);
  void SetNormalised(std::string_view key, uint64_t hash, int32_t text, int32_t background);
  std::vector<Slot> Slots;
  std::string Keys;
  std::size_t Used = 0;
  std::size_t KeywordCount = 0;
};

// `HighlightWords`: the keyword list of the highlight choice. With "<all categories>" (an empty
// `category`) the item colours are read from the option file into slots 3 (background) and 4
// (text) of IncludedWords, and every dictionary entry without wildcards (phrases with blanks) and
// every word the last run coded through a pattern or phrase gets the colours of the category it is
// coded to (the first entry's, for an entry under several categories). With one category its
// words are blue and every other keyword black, on the window colour. The category of a pattern
// match is the one the dictionary lookup gives (the run's pattern order). `progress` (0..100) is
// called during the first pass.
KeywordList HighlightWords(app::Session &session, const std::string &category,
                           const std::string &optionFile,
                           const std::function<void(int)> &progress = {});

}  // namespace kelvanor::output

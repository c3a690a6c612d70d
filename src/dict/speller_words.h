#pragma once

// The word forms of a Hunspell dictionary, listed. Hunspell checks words but cannot list them
// (its suffix suggestions leave out every rule that strips letters), so the affix rules are
// expanded here: each stem of the .dic with the PFX/SFX rules its flags name, prefixes and
// suffixes together where both rules allow cross products. Continuation classes and compounding
// are not followed. Stems flagged NOSUGGEST, ONLYINCOMPOUND, FORBIDDENWORD or NEEDAFFIX give no
// form at all: they are not words to propose.
//
// The stems are read and sorted once; a prefix query expands only the stems that can give a form
// beginning with it. Words are code page 1252 here; a stem or rule that code page 1252 cannot hold
// is left out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::dict {

class DictionaryWords {
 public:
  // Reads the affix file and the word lists (the first is the dictionary's own, later ones are
  // read with the same affixes). Throws std::runtime_error when a file cannot be read.
  DictionaryWords(const std::string &affixFile, const std::vector<std::string> &wordFiles);

  // Every form that begins with `prefix` (compared without regard to case), without repeats, in
  // the program's list order; the first `limit`.
  std::vector<std::string> WordsWithPrefix(std::string_view prefix, std::size_t limit) const;

  // The stems that give forms (for the benchmark's figures).
  std::size_t StemCount() const { return Stems.size(); }

 private:
  // One position of a rule's condition: any character, or a set (negated or not).
  struct ConditionChar {
    bool Any = false;
    bool Negated = false;
    std::string Chars;
    bool Matches(char c) const;
  };
  struct Rule {
    std::string Strip;
    std::string Add;
    std::vector<ConditionChar> Condition;
    bool Cross = false;
  };
  struct AffixClass {
    uint32_t Flag = 0;
    bool Suffix = false;
    bool Cross = false;
    std::vector<Rule> Rules;
  };
  struct Stem {
    std::string Key;  // lower case, for the prefix search
    std::string Word;
    std::vector<uint32_t> Flags;
  };

  std::vector<uint32_t> ParseFlags(std::string_view text) const;
  bool Applies(const Rule &rule, const std::string &root, bool suffix) const;
  void Expand(const Stem &stem, std::vector<std::string> &forms) const;
  // Indexes into Stems of the stems whose forms may begin with `target` (lower case).
  void Candidates(const std::string &target, std::vector<std::size_t> &out) const;

  enum class FlagKind { Char, Long, Num, Utf8 } Kind = FlagKind::Char;
  std::vector<AffixClass> Classes;  // in the affix file's order
  std::vector<Stem> Stems;          // sorted by Key
};

}  // namespace kelvanor::dict

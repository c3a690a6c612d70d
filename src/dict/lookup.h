#pragma once

// Matching text words against the dictionary lists: exact entries, wildcard patterns ("*" any
// run of characters, "?" one character) and phrases (elements joined by "_" that match several
// consecutive text words).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dict/dictionary_model.h"
#include "engine/scanner.h"

namespace kelvanor::dict {

// True when the whole text matches the whole pattern; "*" matches any run of characters (also
// none), "?" exactly one; all other characters must be equal (case-sensitive).
bool GlobMatch(std::string_view pattern, std::string_view text);

enum class DictionaryList { Inclusion, Exclusion };

// Looks a text word up in InclusionDict (with InclusionPatterns) or ExclusionWords (with
// ExclusionPatterns). Returns the index of the matching entry (the first of equal entries) or -1.
// Sets model.PhraseLength (1, or the number of elements of a matched phrase); with overlaps
// allowed, a match replaces model.OverlapHits by the indices of the further equal entries. Words
// coded through a pattern or phrase are added to model.PatternMatches when notePatternMatches
// holds (the inclusion dictionary, and the record filter).
//
// Phrases read the following words from `ahead` (the rest of the text after the word and the
// scan's bracket state) with the scanner's look-ahead, upper-cased per PrepareText; the look-ahead
// passed in is not changed. Without one, only one-word matches are possible.
//
// Exact lookups go through a hash index, and only the patterns that can match the word's first
// character (or, for phrases, its first element) are tried, in pattern-list order, so the result
// is the first match of that order.
int Lookup(DictionaryModel &model, DictionaryList list, std::string_view word,
           const engine::TextScanner &scanner, const engine::LookAhead *ahead,
           bool notePatternMatches);

// What a lookup leaves besides its result, and its working storage, for a caller that looks words
// up beside others (the counting run's workers): the lists are only read, every result goes into
// the caller's own storage. The lists must be indexed (PreparePatternLists) and stay unchanged.
struct LookupState {
  int PhraseLength = 1;
  std::vector<int> OverlapHits;
  DictionaryModel::LookupScratch Scratch;
  core::TS_StringList PatternMatches{true, core::Duplicates::Ignore};
  // When set, each text newly added to PatternMatches is also appended here.
  std::vector<std::string> *NewPatternMatches = nullptr;
};
int Lookup(const DictionaryModel &model, LookupState &state, DictionaryList list,
           std::string_view word, const engine::TextScanner &scanner,
           const engine::LookAhead *ahead, bool notePatternMatches);

inline int Lookup(DictionaryModel &model, DictionaryList list, std::string_view word,
                  const engine::TextScanner &scanner, const engine::LookAhead *ahead = nullptr) {
  return Lookup(model, list, word, scanner, ahead, list == DictionaryList::Inclusion);
}

// Whether some phrase of the list may begin with a text word whose index entry is `head` (nullptr
// when the word is not in the list's index) followed by the word `second` (after PrepareText),
// whose WordIndex::HashOf is `secondHash` (only its low 32 bits are read). False proves that a
// lookup of the word with any look-ahead whose first word is `second` matches no phrase; true only
// says it may.
bool PhraseMayBeginWith(const PatternList &patterns, const WordIndex::Entry *head,
                        std::uint64_t secondHash, std::string_view second);

// Calls visit(group, hash) for each phrase group of the list (the PhraseGroup of a word entry)
// and each second element without wildcards of the group's phrases, given by the low 32 bits of
// its WordIndex::HashOf: PhraseMayBeginWith is false for a head without wildcards whose group and
// second word are never visited together.
template <class Visit>
void VisitPhraseStarts(const PatternList &patterns, Visit visit) {
  for (int group = 0; group < patterns.GroupCount; ++group)
    for (int k = patterns.GroupBegin[group]; k < patterns.GroupBegin[group + 1]; ++k)
      visit(group, patterns.SecondHashes[static_cast<std::size_t>(k)]);
}

}  // namespace kelvanor::dict

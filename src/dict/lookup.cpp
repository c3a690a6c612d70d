#include "dict/lookup.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/text.h"

namespace kelvanor::dict {

bool GlobMatch(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (starP != std::string_view::npos) {
      // Let the last "*" take one more character and retry.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

struct ListParts {
  const core::TS_StringList &Words;
  const ExactIndex &Index;
  const PatternList &Patterns;
  bool HasWildcards;
  bool HasPhrases;
};

ListParts PartsOf(const DictionaryModel &model, DictionaryList list) {
  if (list == DictionaryList::Inclusion)
    return {model.InclusionDict, model.InclusionIndex, model.InclusionPatterns,
            model.HasInclusionWildcards, model.HasInclusionPhrases};
  return {model.ExclusionWords, model.ExclusionIndex, model.ExclusionPatterns,
          model.HasExclusionWildcards, model.HasExclusionPhrases};
}

// Calls visit(position) for the positions of two ascending lists in ascending order until it
// returns true.
template <class Visit>
bool VisitMerged(std::span<const int> a, std::span<const int> b, Visit visit) {
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    int position;
    if (j >= b.size() || (i < a.size() && a[i] < b[j]))
      position = a[i++];
    else
      position = b[j++];
    if (visit(position)) return true;
  }
  return false;
}

// The following words of the text, read once and only as far as a phrase needs them, into the
// model's working storage.
class FollowingWords {
 public:
  FollowingWords(const engine::TextScanner &scanner, const engine::LookAhead &ahead,
                 std::vector<std::string> &storage)
      : Scanner(scanner), Ahead(ahead), Words(storage) {}

  // The j-th following word (0-based); empty when the text has no more words.
  const std::string &At(std::size_t j) {
    while (Read <= j) {
      const std::string_view word = Scanner.PeekNonEmptyWord(Ahead);
      if (Words.size() <= Read) Words.emplace_back();
      std::string &out = Words[Read++];
      out.assign(word);
      if (Scanner.UpperCase())
        for (char &c : out) c = core::UpperChar(c);
    }
    return Words[j];
  }

 private:
  const engine::TextScanner &Scanner;
  engine::LookAhead Ahead;
  std::vector<std::string> &Words;
  std::size_t Read = 0;
};

// Where a lookup leaves its results: the model's own fields, or a caller's LookupState.
struct Results {
  int &PhraseLength;
  std::vector<int> &OverlapHits;
  DictionaryModel::LookupScratch &Scratch;
  core::TS_StringList &PatternMatches;
  std::vector<std::string> *NewPatternMatches;
  bool AllowOverlaps;
};

// Adds a coded text to PatternMatches. A text already noted is recognised through a hash table
// first, since the sorted list's own search is much slower and most matches repeat.
void NotePatternMatch(Results &model, std::string_view text) {
  WordIndex &noted = model.Scratch.Noted;
  core::TS_StringList &list = model.PatternMatches;
  if (noted.Size() != static_cast<std::size_t>(list.Count())) {
    // The list was changed outside Lookup (cleared, most likely): start again from it.
    noted.Clear();
    for (int i = 0; i < list.Count(); ++i) noted.Insert(list.Strings(i));
  }
  if (noted.Find(text) != nullptr) return;
  noted.Insert(text);
  list.Add(text);
  if (model.NewPatternMatches != nullptr) model.NewPatternMatches->emplace_back(text);
}

void CollectOverlaps(Results &model, int first, int count) {
  if (!model.AllowOverlaps) return;
  model.OverlapHits.clear();
  for (int k = first + 1; k < first + count; ++k) model.OverlapHits.push_back(k);
}

// The phrases that may match a text whose first word found phrase group `group` (-1 for none)
// and whose next word is `second`, in list order, each as position * 4 + the number of its
// leading elements already known to match (2 when found by both words, 1 by the first only).
void PhraseCandidates(const PatternList &patterns, const WordIndex::Entry *head,
                      std::string_view second, DictionaryModel::LookupScratch &scratch) {
  std::vector<int> &out = scratch.Candidates;
  out.clear();
  if (head != nullptr && head->PhraseGroup >= 0) {
    const int group = head->PhraseGroup;
    std::span<const int> bySecond;
    bool foundBySecond = false;
    const std::uint64_t secondHash = WordIndex::HashOf(second);
    // The head's own mask rules out most second words at once; otherwise the group's short list
    // of second-element hashes is searched, and a hash found is confirmed on the element itself.
    if ((head->SecondMask >> (secondHash % 64) & 1) != 0) {
      const auto begin = patterns.SecondHashes.begin() + patterns.GroupBegin[group];
      const auto end = patterns.SecondHashes.begin() + patterns.GroupBegin[group + 1];
      const auto hash = static_cast<std::uint32_t>(secondHash);
      for (auto it = std::lower_bound(begin, end, hash); it != end && *it == hash; ++it) {
        const std::span<const int> list =
            patterns.SecondList(patterns.SecondListOf[it - patterns.SecondHashes.begin()]);
        if (patterns.Element(list.front(), 1) == second) {
          bySecond = list;
          foundBySecond = true;
          break;
        }
      }
    }
    const bool hasWild = head->WildSecond;
    std::span<const int> wild;
    if (hasWild) wild = patterns.WildSecond[std::size_t(group)];
    VisitMerged(bySecond, wild, [&](int position) {
      out.push_back(position * 4 + 1);
      return false;
    });
    if (foundBySecond && !hasWild)
      for (int &c : out) ++c;  // all found by both words
    else if (foundBySecond)
      for (int &c : out)
        if (std::binary_search(bySecond.begin(), bySecond.end(), c / 4)) ++c;
  }
  if (!patterns.PhraseWildFirst.empty()) {
    // Of the phrases beginning with a wildcard, only those the second word can continue.
    const WordIndex::Entry *bySecond = patterns.WildFirstBySecond.Find(second);
    std::span<const int> wildFirst;
    if (bySecond != nullptr)
      wildFirst = patterns.WildFirstLists[std::size_t(bySecond->PhraseGroup)];
    if (bySecond == nullptr && patterns.PhraseWildBoth.empty()) return;
    scratch.Merged.clear();
    std::size_t i = 0;
    VisitMerged(wildFirst, patterns.PhraseWildBoth, [&](int position) {
      while (i < out.size() && out[i] / 4 < position) scratch.Merged.push_back(out[i++]);
      scratch.Merged.push_back(position * 4);
      return false;
    });
    while (i < out.size()) scratch.Merged.push_back(out[i++]);
    out.swap(scratch.Merged);
  }
}

}  // namespace

namespace {

int LookupIn(const ListParts &parts, Results &model, std::string_view word,
             const engine::TextScanner &scanner, const engine::LookAhead *ahead,
             bool notePatternMatches) {
  model.PhraseLength = 1;
  if (word.empty()) return -1;

  // 1. The exact entry (the index also knows the phrases that begin with the word).
  int r = -1;
  const WordIndex::Entry *known = parts.Index.Words.Find(word);
  if (known != nullptr && known->First >= 0) {
    r = known->First;
    CollectOverlaps(model, known->First, known->Count);
  }

  // 2. The first wildcard pattern that matches, among those that can.
  const PatternList &patterns = parts.Patterns;
  if (r == -1 && parts.HasWildcards) {
    const bool bar = word.find('_') != std::string_view::npos;
    VisitMerged(patterns.ByFirstChar[static_cast<unsigned char>(word[0])],
                bar ? patterns.WildFirst : patterns.WildFirstWithoutBar, [&](int position) {
                  if (!GlobMatch(patterns.Entries[position], word)) return false;
                  const PatternList::Pattern &pattern = patterns.Patterns[position];
                  r = pattern.ListIndex;
                  CollectOverlaps(model, pattern.ListIndex, pattern.Count);
                  return true;
                });
    if (r >= 0 && notePatternMatches) NotePatternMatch(model, word);
  }

  // 4. The first phrase whose elements match this word and the following ones. Every phrase
  // needs a following word, so without a look-ahead there is nothing to try.
  const bool headsPhrases = known != nullptr && known->PhraseGroup >= 0;
  if (parts.HasPhrases && ahead != nullptr && (headsPhrases || !patterns.PhraseWildFirst.empty())) {
    FollowingWords following(scanner, *ahead, model.Scratch.Following);
    const std::string &second = following.At(0);
    if (second.empty()) return r;
    PhraseCandidates(patterns, known, second, model.Scratch);
    for (const int candidate : model.Scratch.Candidates) {
      const int position = candidate / 4;
      const PatternList::Pattern &phrase = patterns.Patterns[std::size_t(position)];
      const int matched = candidate % 4;
      if (matched == 0 && !GlobMatch(patterns.Element(position, 0), word)) continue;
      bool all = true;
      for (int j = std::max(matched, 1); all && j < phrase.ElementCount; ++j) {
        const std::string &next = following.At(std::size_t(j - 1));
        all = !next.empty() && GlobMatch(patterns.Element(position, j), next);
      }
      if (!all) continue;
      r = phrase.ListIndex;
      model.PhraseLength = phrase.ElementCount;
      CollectOverlaps(model, phrase.ListIndex, phrase.Count);
      if (notePatternMatches) {
        std::string &text = model.Scratch.Key;
        text.assign(word);
        for (std::size_t j = 1; j < std::size_t(phrase.ElementCount); ++j) {
          text += '_';
          text += following.At(j - 1);
        }
        NotePatternMatch(model, text);
      }
      break;
    }
  }
  return r;
}

}  // namespace

int Lookup(DictionaryModel &model, DictionaryList list, std::string_view word,
           const engine::TextScanner &scanner, const engine::LookAhead *ahead,
           bool notePatternMatches) {
  // A list changed since its index was built (or never indexed) is indexed first.
  if (const ListParts stale = PartsOf(model, list);
      stale.Index.PreparedCount != stale.Words.Count())
    PreparePatternLists(model);
  Results results{model.PhraseLength,   model.OverlapHits, model.Scratch,
                  model.PatternMatches, nullptr,           model.AllowOverlaps};
  return LookupIn(PartsOf(model, list), results, word, scanner, ahead, notePatternMatches);
}

int Lookup(const DictionaryModel &model, LookupState &state, DictionaryList list,
           std::string_view word, const engine::TextScanner &scanner,
           const engine::LookAhead *ahead, bool notePatternMatches) {
  Results results{state.PhraseLength,   state.OverlapHits,       state.Scratch,
                  state.PatternMatches, state.NewPatternMatches, model.AllowOverlaps};
  return LookupIn(PartsOf(model, list), results, word, scanner, ahead, notePatternMatches);
}

bool PhraseMayBeginWith(const PatternList &patterns, const WordIndex::Entry *head,
                        std::uint64_t secondHash, std::string_view second) {
  if (!patterns.PhraseWildFirst.empty()) return true;
  if (head == nullptr || head->PhraseGroup < 0) return false;
  if (head->WildSecond) return true;
  // The same steps as the candidates of a lookup: the head's mask, then the group's second
  // elements by hash, confirmed on the element itself.
  if ((head->SecondMask >> (secondHash % 64) & 1) == 0) return false;
  const int group = head->PhraseGroup;
  const auto begin = patterns.SecondHashes.begin() + patterns.GroupBegin[group];
  const auto end = patterns.SecondHashes.begin() + patterns.GroupBegin[group + 1];
  const auto hash = static_cast<std::uint32_t>(secondHash);
  for (auto it = std::lower_bound(begin, end, hash); it != end && *it == hash; ++it) {
    const std::span<const int> list =
        patterns.SecondList(patterns.SecondListOf[it - patterns.SecondHashes.begin()]);
    if (patterns.Element(list.front(), 1) == second) return true;
  }
  return false;
}

}  // namespace kelvanor::dict

#include "dict/lookup.h"

#include <string>
#include <vector>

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
  core::TS_StringList &Words;
  ExactIndex &Index;
  PatternList &Patterns;
  bool HasWildcards;
  bool HasPhrases;
};

ListParts PartsOf(DictionaryModel &model, DictionaryList list) {
  if (list == DictionaryList::Inclusion)
    return {model.InclusionDict, model.InclusionIndex, model.InclusionPatterns,
            model.HasInclusionWildcards, model.HasInclusionPhrases};
  return {model.ExclusionWords, model.ExclusionIndex, model.ExclusionPatterns,
          model.HasExclusionWildcards, model.HasExclusionPhrases};
}

// Calls visit(position) for the positions of two ascending lists in ascending order until it
// returns true.
template <class Visit>
bool VisitMerged(const std::vector<int> *a, const std::vector<int> *b, Visit visit) {
  static const std::vector<int> none;
  if (a == nullptr) a = &none;
  if (b == nullptr) b = &none;
  std::size_t i = 0, j = 0;
  while (i < a->size() || j < b->size()) {
    int position;
    if (j >= b->size() || (i < a->size() && (*a)[i] < (*b)[j]))
      position = (*a)[i++];
    else
      position = (*b)[j++];
    if (visit(position)) return true;
  }
  return false;
}

// The following words of the text, read once and only as far as a phrase needs them.
class FollowingWords {
 public:
  FollowingWords(const engine::TextScanner &scanner, const engine::LookAhead *ahead)
      : Scanner(scanner), Ahead(ahead ? *ahead : engine::LookAhead{}) {}

  // The j-th following word (0-based); empty when the text has no more words.
  const std::string &At(std::size_t j) {
    while (Words.size() <= j) {
      const std::string_view word = Scanner.PeekNonEmptyWord(Ahead);
      Words.push_back(word.empty() ? std::string() : Scanner.PrepareText(word));
    }
    return Words[j];
  }

 private:
  const engine::TextScanner &Scanner;
  engine::LookAhead Ahead;
  std::vector<std::string> Words;
};

void CollectOverlaps(DictionaryModel &model, const ExactIndex &index,
                     const core::TS_StringList &words, int r) {
  if (!model.AllowOverlaps) return;
  model.OverlapHits.clear();
  const auto it = index.Runs.find(std::string_view(words.Strings(r)));
  if (it == index.Runs.end()) return;
  for (int k = r + 1; k < it->second.First + it->second.Count; ++k) model.OverlapHits.push_back(k);
}

}  // namespace

int Lookup(DictionaryModel &model, DictionaryList list, std::string_view word,
           const engine::TextScanner &scanner, const engine::LookAhead *ahead,
           bool notePatternMatches) {
  // A list changed since its index was built (or never indexed) is indexed first.
  if (const ListParts stale = PartsOf(model, list);
      stale.Index.PreparedCount != stale.Words.Count())
    PreparePatternLists(model);
  const ListParts parts = PartsOf(model, list);
  model.PhraseLength = 1;
  if (word.empty()) return -1;

  // 1. The exact entry.
  int r = -1;
  if (const auto it = parts.Index.Runs.find(word); it != parts.Index.Runs.end())
    r = it->second.First;

  // 2. The first wildcard pattern that matches, among those that can.
  const PatternList &patterns = parts.Patterns;
  if (r == -1 && parts.HasWildcards) {
    VisitMerged(&patterns.ByFirstChar[static_cast<unsigned char>(word[0])], &patterns.WildFirst,
                [&](int position) {
                  if (!GlobMatch(patterns.Entries[position], word)) return false;
                  r = patterns.Patterns[position].ListIndex;
                  return true;
                });
    if (r >= 0 && notePatternMatches) model.PatternMatches.Add(word);
  }
  if (r >= 0) CollectOverlaps(model, parts.Index, parts.Words, r);

  // 4. The first phrase whose elements match this word and the following ones.
  if (parts.HasPhrases) {
    const auto exactFirst = patterns.PhraseByFirst.find(word);
    const std::vector<int> *byFirst =
        exactFirst == patterns.PhraseByFirst.end() ? nullptr : &exactFirst->second;
    if (byFirst != nullptr || !patterns.PhraseWildFirst.empty()) {
      FollowingWords following(scanner, ahead);
      VisitMerged(byFirst, &patterns.PhraseWildFirst, [&](int position) {
        const PatternList::Pattern &phrase = patterns.Patterns[position];
        if (!GlobMatch(phrase.Elements[0], word)) return false;
        for (std::size_t j = 1; j < phrase.Elements.size(); ++j) {
          const std::string &next = following.At(j - 1);
          if (next.empty() || !GlobMatch(phrase.Elements[j], next)) return false;
        }
        r = phrase.ListIndex;
        model.PhraseLength = static_cast<int>(phrase.Elements.size());
        CollectOverlaps(model, parts.Index, parts.Words, r);
        if (notePatternMatches) {
          std::string matched(word);
          for (std::size_t j = 1; j < phrase.Elements.size(); ++j)
            matched += "_" + following.At(j - 1);
          model.PatternMatches.Add(matched);
        }
        return true;
      });
    }
  }
  return r;
}

}  // namespace kelvanor::dict

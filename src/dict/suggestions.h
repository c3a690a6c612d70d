#pragma once

// The proposal run of "&Basic..." and "&Refresh": for every word entry of the inclusion
// dictionary, its synonyms from the thesaurus and the other forms of its stem from the speller's
// main dictionary, grouped by the entry's category, leaving out what the dictionary already
// codes (exactly or through a wildcard; phrases never match a single word).
//
// - A category has one group for the whole run, also when its words are not consecutive in the
//   outline; words at the top level go to the group "<ROOT>".
// - Words are compared and proposed in their prepared (case-folded) form, as the dictionary
//   holds them.
// - "Inflected Forms" lists a word once per group; "Synonyms" counts, per group, how many of the
//   category's words proposed it, and lists higher counts first, equal counts alphabetically.
// - An empty dictionary proposes nothing and says so in the status panel.

#include <functional>
#include <string>
#include <vector>

#include "app/user_interface.h"
#include "dict/dictionary_model.h"
#include "dict/outline.h"
#include "dict/thesaurus.h"
#include "engine/scanner.h"

namespace kelvanor::dict {

// The group of top-level word entries.
inline constexpr const char *RootGroupName = "<ROOT>";

struct Proposal {
  std::string Word;
  int Count = 0;  // "Synonyms": the number of the category's words that proposed it
  // "WORD (n)" on "Synonyms", "WORD" on "Inflected Forms".
  std::string Shown(bool withCount) const {
    return withCount ? Word + " (" + std::to_string(Count) + ")" : Word;
  }
};

struct ProposalGroup {
  std::string Category;  // the category's full path, or RootGroupName
  std::vector<Proposal> Words;
};

struct SuggestionPages {
  std::vector<ProposalGroup> Synonyms;
  std::vector<ProposalGroup> InflectedForms;
  bool Stopped = false;
};

// The speller's words that begin with a prefix (compared without case), at most n.
using WordsWithPrefixFunction = std::function<std::vector<std::string>(const std::string &, int)>;

// The stem of a dictionary word for the inflected forms: the word without its last h
// characters, h = 0 up to 5 characters, 1 for 6, 2 for 7 to 10, 3 above.
std::string SuggestionStem(const std::string &word);

// Runs the proposals over `listBox` with `model` built from it. `thesaurus` is null when the
// thesaurus is disabled; `wordsWithPrefix` may be empty (no inflected forms). Shows each word in
// the status panel, lets pending messages run every node and ends after the node at which a stop
// is requested (what was found stays).
SuggestionPages RunSuggestions(const Outline &listBox, DictionaryModel &model,
                               const engine::TextScanner &scanner, const Thesaurus *thesaurus,
                               const WordsWithPrefixFunction &wordsWithPrefix,
                               app::UserInterface &ui);

}  // namespace kelvanor::dict

/*
 * Builds the proposal pages for the dictionary outline. RunSuggestions walks the leaf nodes in
 * outline order and groups them by category in GroupState. It gathers inflected forms from
 * wordsWithPrefix and related words from the thesaurus, dropping whatever Lookup already finds in
 * the inclusion list. After the walk, each group gives at most one synonyms group and one
 * inflected group, in the order its category first appeared.
 */
#include "dict/suggestions.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "dict/lookup.h"

namespace kelvanor::dict {
namespace {

// One category's proposals while the run goes on.
struct GroupState {
  std::string Category;
  // The map keeps synonyms in alphabetical order, which equal counts keep after the stable sort
  // below.
  std::map<std::string, int> SynonymCounts;
  // Keeps forms in the order first found; InflectedSeen only rejects repeats.
  std::vector<std::string> Inflected;
  std::unordered_set<std::string> InflectedSeen;
};

// "RUN* (4)" gives "RUN": the count part and any trailing wildcard marks are removed.
std::string EntryWord(const std::string &nodeText) {
  std::string word = nodeText.substr(0, nodeText.find(" ("));
  while (!word.empty() && (word.back() == '*' || word.back() == '?')) word.pop_back();
  return word;
}

// Folds only A to Z; every other byte is left as it is.
std::string Lower(std::string text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::string SuggestionStem(const std::string &word) {
  const std::size_t n = word.size();
  // "walking" (7 characters) loses 2 and gives "walki"; a word of up to 5 characters stays whole.
  const std::size_t cut = n <= 5 ? 0 : n == 6 ? 1 : n <= 10 ? 2 : 3;
  return word.substr(0, n - cut);
}

SuggestionPages RunSuggestions(const Outline &listBox, DictionaryModel &model,
                               const engine::TextScanner &scanner, const Thesaurus *thesaurus,
                               const WordsWithPrefixFunction &wordsWithPrefix,
                               app::UserInterface &ui) {
  SuggestionPages pages;
  const std::vector<OutlineNode *> nodes = listBox.Nodes();
  if (nodes.empty()) {
    ui.ShowStatus("The dictionary is empty: nothing to propose");
    return pages;
  }
  // A prepared word counts as coded when Lookup on the inclusion list returns 0 or more.
  auto coded = [&](const std::string &prepared) {
    return Lookup(model, DictionaryList::Inclusion, prepared, scanner, nullptr, false) >= 0;
  };

  std::vector<GroupState> groups;
  std::unordered_map<std::string, std::size_t> groupOf;
  for (const OutlineNode *node : nodes) {
    // The stop flag is checked before each node, so the node in progress when it was set is
    // finished first.
    if (ui.StopRequested) {
      pages.Stopped = true;
      break;
    }
    // Nodes with children are categories, not words.
    if (node->HasChildren()) continue;
    const std::string word = scanner.PrepareText(EntryWord(node->Text));
    if (word.empty()) continue;
    ui.ShowStatus(word);
    const std::string category = node->Parent() ? node->Parent()->FullPath() : RootGroupName;
    // try_emplace keeps the first index for a category, so one group gathers its words wherever
    // they stand in the outline.
    auto [at, added] = groupOf.try_emplace(category, groups.size());
    if (added) groups.push_back({category, {}, {}, {}});
    GroupState &group = groups[at->second];

    if (wordsWithPrefix) {
      const std::string stem = SuggestionStem(word);
      // At most 50 forms are asked for. Forms containing a blank are phrases and are skipped.
      for (const std::string &form : wordsWithPrefix(stem, 50)) {
        if (form.find(' ') != std::string::npos) continue;
        const std::string prepared = scanner.PrepareText(form);
        // A form that no longer contains the stem once prepared, or that is already coded, is not
        // proposed.
        if (prepared.find(stem) == std::string::npos || coded(prepared)) continue;
        if (group.InflectedSeen.insert(prepared).second) group.Inflected.push_back(prepared);
      }
    }
    if (thesaurus) {
      // The word is passed lower-cased, so RelatedWords lower-cases every related text. Since
      // RelatedWords returns each text once, one entry adds at most 1 to a synonym's count.
      for (const std::string &related : thesaurus->RelatedWords(Lower(word))) {
        const std::string prepared = scanner.PrepareText(related);
        if (!coded(prepared)) ++group.SynonymCounts[prepared];
      }
    }
    // Lets the interface handle events, including a stop request, between nodes.
    ui.ProcessPendingMessages();
  }

  for (GroupState &group : groups) {
    if (!group.SynonymCounts.empty()) {
      ProposalGroup out{group.Category, {}};
      for (const auto &[text, count] : group.SynonymCounts) out.Words.push_back({text, count});
      // Sorting by descending count with a stable sort keeps the map's alphabetical order among
      // equal counts.
      std::stable_sort(out.Words.begin(), out.Words.end(),
                       [](const Proposal &a, const Proposal &b) { return a.Count > b.Count; });
      pages.Synonyms.push_back(std::move(out));
    }
    if (!group.Inflected.empty()) {
      ProposalGroup out{group.Category, {}};
      // Inflected forms carry no count.
      for (const std::string &text : group.Inflected) out.Words.push_back({text, 0});
      pages.InflectedForms.push_back(std::move(out));
    }
  }
  return pages;
}

}  // namespace kelvanor::dict

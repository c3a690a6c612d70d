#pragma once

// The in-memory dictionary model that every counting run rebuilds from the dictionary files, and
// the options that steer it. The viewers' outlines are the master copies of the files; the model
// follows them only through BuildDictionaryModel.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/string_list.h"
#include "dict/outline.h"
#include "dict/word_index.h"
#include "engine/scanner.h"

namespace kelvanor::app {
class UserInterface;
}

namespace kelvanor::dict {

// The dictionary options, named after their controls on the Dictionaries and Options pages. The
// start-up code fills it from Options and copies back what the dictionary operations change
// (`SubstitutionActive` when a file is missing, `Overlap` when the user enables overlaps,
// `ChangeL` after a ".SUB" conversion, `IncludeLevelMax`).
struct DictionaryOptions {
  bool ExclusionActive = true;     // "&Exclusion:": use the exclusion list
  std::string ExclusionL;          // exclusion file path
  bool SubstitutionActive = true;  // "&Inclusion:": use the inclusion dictionary
  std::string ChangeL;             // inclusion file path
  int IncludeLevel = 1;            // "Level of analysis:" L, 1 .. depth of the dictionary
  int IncludeLevelMax = 1;         // the largest level "Level of analysis:" offers
  bool CatOnly = true;             // "Categories only": at level L use the nearest category node
  bool Collapse = false;           // "Use full path as category name": levels 1..L joined by "/"
  bool Overlap = false;         // "Allow overlaps": a word under several categories counts in all
  bool ExcludeCName = true;     // "Exclude words equal to category names from categories"
  bool CanSelect = false;       // "Select items": only checked word entries take part
  engine::ScannerOptions Text;  // character classes and case folding ("Case sensitive")
};

// The viewers' outlines: `ListBox` the inclusion dictionary, `EListBox` the exclusion list (one
// top-level node a line). The Session owns them; the Dictionaries page draws them.
struct DictionaryOutlines {
  Outline ListBox;
  Outline EListBox;
};

// A pattern list: the wildcard and phrase entries of a dictionary list in the order of
// OrderPatterns, with the index that lets a lookup try only the patterns that can match a word.
struct PatternList {
  std::vector<std::string> Entries;

  // Filled by PreparePatternLists.
  struct Pattern {
    int ListIndex = -1;    // the first equal entry of the dictionary list
    int Count = 0;         // the number of equal entries from there
    int FirstElement = 0;  // the pattern's first element in ElementBounds
    int ElementCount = 0;  // the number of its elements: the entry split at "_" (phrases only)
  };
  std::vector<Pattern> Patterns;
  // Where each phrase element lies in its entry: its offset and length, every phrase's elements
  // one after another, so a pattern list of many phrases keeps no small strings of its own.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ElementBounds;
  // Element j (< ElementCount) of the pattern at `position`.
  std::string_view Element(int position, int j) const {
    const Pattern &pattern = Patterns[static_cast<std::size_t>(position)];
    const auto &bounds = ElementBounds[static_cast<std::size_t>(pattern.FirstElement + j)];
    return std::string_view(Entries[static_cast<std::size_t>(position)])
        .substr(bounds.first, bounds.second);
  }
  // Wildcard step: the positions (in Entries order) of the patterns beginning with a given
  // character, and of those beginning with "*" or "?".
  std::array<std::vector<int>, 256> ByFirstChar;
  std::vector<int> WildFirst;
  // Those of WildFirst without "_": the only ones a word without "_" can match (every phrase
  // entry holds one, and may match a single word joined by "_").
  std::vector<int> WildFirstWithoutBar;
  // Phrase step: the phrases sharing a first element without wildcards form a group (the
  // PhraseGroup of that text in the list's WordIndex). Within a group, the phrases sharing a
  // second element without wildcards form a SecondList; the group's lists are found by
  // the hash of that element in SecondHashes / SecondListOf between GroupBegin[group] and
  // GroupBegin[group + 1] (sorted by hash), a few hundred bytes even for the largest group, so
  // the frequent words' groups stay in the processor's cache. WildSecond[group] holds the
  // phrases whose second element has a wildcard.
  int GroupCount = 0;
  // SecondList(k): the positions of list k, ascending; all lists kept in one array.
  std::vector<int> SecondListBegin;
  std::vector<int> SecondListItems;
  std::span<const int> SecondList(int list) const {
    const auto begin = static_cast<std::size_t>(SecondListBegin[static_cast<std::size_t>(list)]);
    const auto end = static_cast<std::size_t>(SecondListBegin[static_cast<std::size_t>(list) + 1]);
    return std::span<const int>(SecondListItems).subspan(begin, end - begin);
  }
  std::vector<int> GroupBegin;
  std::vector<std::uint32_t> SecondHashes;
  std::vector<int> SecondListOf;
  std::vector<std::vector<int>> WildSecond;
  // Positions of the phrases whose first element has a wildcard.
  std::vector<int> PhraseWildFirst;
  // Those phrases again, found through their second element: when it has no wildcard, by its
  // text in WildFirstBySecond (whose PhraseGroup is the list in WildFirstLists), so a text word is
  // tried only against the phrases its next word can continue; the few whose second element has
  // a wildcard too are in PhraseWildBoth and are tried for every word.
  WordIndex WildFirstBySecond;
  std::vector<std::vector<int>> WildFirstLists;
  std::vector<int> PhraseWildBoth;
};

// Exact lookup of a list: every distinct text with its first index and its number of equal
// entries, and the first elements of its phrases.
struct ExactIndex {
  WordIndex Words;
  int PreparedCount = -1;  // the list's Count when built; -1 when not built
};

// The engine's dictionary lists. The Session owns one.
struct DictionaryModel {
  // One entry per inclusion word node (after PrepareText) with its ItemTypeS {Weight, Category};
  // sorted, duplicates accepted, equal texts in file order.
  core::TS_StringList InclusionDict{true, core::Duplicates::Accept};
  // One entry per category name, WordCounts slot 5 = 0-based order of first appearance.
  core::TS_StringList IncludedWords{true, core::Duplicates::Ignore};
  // The exclusion entries (after PrepareText), sorted.
  core::TS_StringList ExclusionWords{true, core::Duplicates::Ignore};
  PatternList InclusionPatterns;
  PatternList ExclusionPatterns;
  bool HasInclusionWildcards = false;
  bool HasInclusionPhrases = false;
  bool HasExclusionWildcards = false;
  bool HasExclusionPhrases = false;
  // Text words (or joined phrase texts) coded through a pattern or phrase; sorted. Lookup adds
  // to it; a model build keeps it (the text editor reads what the last run found).
  core::TS_StringList PatternMatches{true, core::Duplicates::Ignore};
  // After a successful lookup with overlaps allowed: the further entries equal to the match.
  std::vector<int> OverlapHits;
  // Text words consumed by the last successful lookup.
  int PhraseLength = 1;
  // "Allow overlaps" as the last build left it; Lookup reads it.
  bool AllowOverlaps = false;

  ExactIndex InclusionIndex;
  ExactIndex ExclusionIndex;

  // Working storage of Lookup, kept between calls so that a lookup allocates nothing.
  struct LookupScratch {
    std::vector<std::string> Following;
    std::vector<int> Candidates;
    std::vector<int> Merged;
    std::string Key;
    WordIndex Noted;  // the texts of PatternMatches
  } Scratch;
};

// A path element that holds " (" is a word entry.
inline bool IsWordEntryText(std::string_view text) {
  return text.find(" (") != text.npos;
}

// The weight of a word node's text: the number between the first " (" and the next ")", rounded
// half to even. False when it is not a number that fits a 32-bit weight.
bool ParseEntryWeight(std::string_view nodeText, int &weight);

// The category a dictionary line codes to at level `level` (1-based) from its path elements
// P1..P10 (empty beyond the line's depth). Empty when the line has no category at that level.
std::string CategoryOf(const std::array<std::string, Outline::MaxLevel> &path, int level,
                       const DictionaryOptions &options);

// Orders a pattern list: the leading run of entries beginning with "*" or "?" stays in front;
// every entry after it is put in reverse order, so that among patterns sharing a beginning the
// longer one is tried first.
void OrderPatterns(std::vector<std::string> &patterns);

// Rebuilds the pattern lists, their flags and the exact indexes of both lists from
// InclusionDict and ExclusionWords. Call again after changing either list.
void PreparePatternLists(DictionaryModel &model);

// What a build ended with.
struct BuildResult {
  bool Aborted = false;  // the user chose Abort at the overlap question (StopRequested is set)
  int Overlaps = 0;      // distinct entries under several categories (counted with overlaps off)
};

// Rebuilds the scanner's character sets and every list of the model from the viewers and files:
// writes the viewers into their files first (they are the master copies), loads the exclusion
// list, builds InclusionDict and IncludedWords at level `IncludeLevel`, asks about overlaps
// (Yes / Abort / Ignore) when they are not allowed, and prepares the pattern lists.
// Throws DictionaryError (naming the file, the line and the text) for a weight that is not a
// number and for unreadable files; the model is then left empty.
BuildResult BuildDictionaryModel(DictionaryModel &model, DictionaryOutlines &outlines,
                                 DictionaryOptions &options, engine::TextScanner &scanner,
                                 app::UserInterface &ui);

// The same model built straight from the files, as batch mode builds it: no viewer is loaded,
// compared or written back (the files are the only copies). The file is read as its viewer would
// hold it (empty lines and lines of TABs only left out) and refused for the same faults (a line
// indented more than one level below the line above it, more than 10 levels). The overlap
// question and every list come out as BuildDictionaryModel makes them from a viewer holding the
// file.
BuildResult BuildDictionaryModelFromFiles(DictionaryModel &model, DictionaryOptions &options,
                                          engine::TextScanner &scanner, app::UserInterface &ui);

// Loads ExclusionWords from the exclusion file (entries after PrepareText, sorted); empty when the
// file does not exist. Prepares the exclusion patterns.
void LoadExclusionWords(DictionaryModel &model, const std::string &path,
                        const engine::TextScanner &scanner);

}  // namespace kelvanor::dict

#pragma once

// Word senses from a WordNet 3.0 database (index.noun/verb/adj/adv, data.*, and the exception
// lists noun.exc, verb.exc, adj.exc, adv.exc). The index files are held in memory and searched
// by binary search; a sense's gloss is read from its data file at the index's offset, so no
// look-up reads a whole file.
//
// Base forms of a word (lower-cased, blanks as "_"), for noun, verb, adjective (satellites
// included) and adverb in that order: the word itself when the index lists it, then its
// exception-list forms the index lists, then the results of the detachment rules the index lists
// (noun: -s, -ses>-s, -xes>-x, -zes>-z, -ches>-ch, -shes>-sh, -men>-man, -ies>-y; verb: -s,
// -ies>-y, -es>-e, -es, -ed>-e, -ed, -ing>-e, -ing; adjective: -er, -est, -er>-e, -est>-e),
// without repeats. Each base form gives its senses in the index's order.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvanor::dict {

struct Sense {
  int PartOfSpeech = 0;  // 0 noun, 1 verb, 2 adjective, 3 adverb (4-7: other word classes)
  std::string Word;      // the base form, "_" shown as a blank
  std::string Gloss;
};

// Debian's place of the database.
inline const std::vector<std::string> DefaultWordNetFolders = {"/usr/share/wordnet"};

class DefinitionsDatabase {
 public:
  // Checks for and loads the database files of `folder`. False when one is missing or
  // unreadable; MissingText() then says what was looked for and where.
  bool OpenDatabase(const std::string &folder);
  // The first of the folders that holds the database.
  bool OpenDatabase(const std::vector<std::string> &folders);
  bool IsOpen() const { return Open; }
  const std::string &MissingText() const { return Missing; }

  std::vector<Sense> LookUpWord(std::string_view word) const;

 private:
  struct Index {
    std::string Bytes;
    std::vector<std::string_view> Lines;  // sorted lemma lines, licence lines left out
    std::string DataPath;
  };
  const std::string_view *Find(int pos, std::string_view lemma) const;
  std::vector<std::string> BaseForms(int pos, const std::string &word) const;

  std::array<Index, 4> Indexes;
  std::array<std::unordered_map<std::string, std::vector<std::string>>, 4> Exceptions;
  bool Open = false;
  std::string Missing;
};

// One line of the definitions window: "CAR (noun)  - a motor vehicle ...".
std::string SenseLine(const Sense &sense);

// The words the definitions window looks up for text T: the part before "(", trimmed; when it
// holds "*", trailing blanks, "*" and "?" are removed and `wordsWithPrefix(rest, 50)` gives them.
std::vector<std::string> DefinitionLookupWords(
    std::string_view text,
    const std::function<std::vector<std::string>(const std::string &, int)> &wordsWithPrefix);

}  // namespace kelvanor::dict

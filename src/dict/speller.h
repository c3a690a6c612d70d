#pragma once

// The speller: Hunspell dictionaries behind the language boxes of the "Speller/Thesaurus" options,
// a user word list ("CUSTOM.DIC"), and the word rules of the spell checks.
//
// Each language box stands for one Hunspell dictionary (an .aff/.dic pair), looked for first in
// the program's "PROOF/" folder (so users can add their own) and then in the system folders. The
// first ticked dictionary found is the main one; every later one is a Hunspell object of its own
// (a language's words are read with that language's affixes). The Medical word list has no affix
// file: it is added to the American dictionary when that is loaded, else read with en_US.aff.
//
// A word is right when any loaded dictionary accepts it. Suggestions come from every dictionary,
// the main one's first, without repeats. Text is code page 1252 here; each dictionary gets it in
// its own encoding (the SET line of its .aff), and a suggestion that code page 1252 cannot hold is
// dropped. Each distinct word is asked of Hunspell once (a cache), so a check of every record
// stays quick.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvanor::app {
struct Options;
class UserInterface;
}  // namespace kelvanor::app

namespace kelvanor::dict {

// One language box.
struct SpellerLanguage {
  const char *Box;          // the box's caption
  const char *File;         // the dictionary's name in messages ("ENGLISH.DCT")
  const char *Hunspell;     // the Hunspell files' name without extension ("en_US")
  const char *Package;      // the Debian package that installs it ("" for none)
  const char *SharedAffix;  // for a word list without affixes: the .aff it is read with
};
// In the order the boxes are taken: American, British, French, Legal, Medical, Spanish, Dutch,
// German, Italian.
extern const std::vector<SpellerLanguage> SpellerLanguages;

// A ticked dictionary that was found nowhere.
struct MissingDictionary {
  const SpellerLanguage *Language = nullptr;
  // The "Dictionary not found!" window's text: the file name, a space and "dictionary file not
  // found!", then the line naming the package (or where to put a copy).
  std::string Message(const std::string &programFolder) const;
  // The address the window links to: `address` with "%s" replaced by the package ("" for none).
  std::string Address(const std::string &address) const;
};

// The spell-check options of the "Speller/Thesaurus" page.
struct SpellerSettings {
  std::vector<bool> Languages;  // one per SpellerLanguages entry
  bool UserDict = true;         // "User: CUSTOM.DIC"
  bool ConfirmAdd = true;       // "Confirm addition to user dictionary"
  bool IgnoreNumbers = true;    // "Ignore words containing numbers"
  bool IgnoreUppercase = true;  // "Ignore words in uppercase"
};
SpellerSettings SpellerSettingsOf(const app::Options &options);

// A word of a text: a run of letters (code page 1252) and digits; an apostrophe belongs to it
// only between two letters ("isn't" is one word, "'quoted'" is "quoted").
struct SpellWord {
  std::size_t Offset = 0;
  std::size_t Length = 0;
};
// The first word starting at or after `from`; Length 0 when there is none.
SpellWord NextSpellWord(std::string_view text, std::size_t from);

class Speller {
 public:
  // `systemFolders`: where installed dictionaries are looked for after "PROOF/".
  explicit Speller(std::vector<std::string> systemFolders = {"/usr/share/hunspell/"});
  ~Speller();
  Speller(const Speller &) = delete;
  Speller &operator=(const Speller &) = delete;

  // Loads the ticked dictionaries from programFolder + "PROOF/" or the system folders, and the
  // user dictionary programFolder + "PROOF/CUSTOM.DIC" when "User" is ticked. Returns the ticked
  // dictionaries found nowhere; while any is missing the options count as not set (OptionsSet),
  // so they are loaded again before the next check. Throws std::runtime_error for a dictionary
  // file that Hunspell cannot read.
  std::vector<MissingDictionary> SetDictionaryOptions(const SpellerSettings &settings,
                                                      const std::string &programFolder);
  bool OptionsSet() const { return Set; }
  // Whether at least one language dictionary is loaded.
  bool HasDictionary() const { return !Dictionaries.empty(); }
  const SpellerSettings &Settings() const { return Current; }

  // Whether the ignore options leave the word out of the check.
  bool Skips(std::string_view word) const;
  // Whether some dictionary (or the user dictionary) accepts the word (code page 1252).
  bool IsCorrect(std::string_view word);
  std::vector<std::string> Suggest(std::string_view word);

  // The word forms of the main dictionary (the first loaded) that begin with `prefix`, compared
  // without regard to case, in the program's list order, the first `limit` (see DictionaryWords).
  // Its stems are read at the first call after the options were set (a call with limit 0 only
  // reads them); throws std::runtime_error when they cannot be read. Empty without a dictionary.
  std::vector<std::string> WordsWithPrefix(std::string_view prefix, std::size_t limit);

  // "Add": the word joins the user dictionary (asking first while "Confirm Add" is ticked) and is
  // right from now on. The file is written through a temporary file and a rename; its folder is
  // created when missing. False when the user said No or the file could not be written (shown).
  bool AddToUserDictionary(const std::string &word, app::UserInterface &ui);
  std::string UserDictionaryFile() const { return UserFile; }

  // Distinct words asked of Hunspell since the options were set.
  uint64_t HunspellCalls = 0;

 private:
  struct Dictionary;
  std::vector<std::string> Folders;
  std::vector<std::unique_ptr<Dictionary>> Dictionaries;
  std::vector<std::string> UserWords;
  std::unordered_map<std::string, bool> Known;
  SpellerSettings Current;
  std::string UserFile;
  bool Set = false;
};

}  // namespace kelvanor::dict

/*
 * Loads the ticked Hunspell dictionaries and answers spelling questions over all of them. Each
 * Dictionary pairs an engine with iconv converters between code page 1252 and the dictionary's own
 * encoding. SetDictionaryOptions must run first: it drops the dictionaries, user words and answer
 * cache, then rebuilds them from the settings. IsCorrect tries the user words, then each
 * dictionary in load order, and caches every answer by exact text; Suggest merges suggestions from
 * every dictionary. AddToUserDictionary appends to the user file and feeds the word to every
 * engine and the cache.
 */
#include "dict/speller.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <hunspell.hxx>
#include <stdexcept>

#include "app/options.h"
#include "app/user_interface.h"
#include "core/file_io.h"
#include "core/text.h"
#include "dict/speller_words.h"

namespace kelvanor::dict {

// Rows follow the order of SpellerSettings::Languages as SpellerSettingsOf fills it. A non-empty
// last field means the row has no .aff of its own.
const std::vector<SpellerLanguage> SpellerLanguages = {
    {"American", "ENGLISH.DCT", "en_US", "hunspell-en-us", ""},
    {"British", "BRITISH.DCT", "en_GB", "hunspell-en-gb", ""},
    {"French", "FRENCH.DCT", "fr_FR", "hunspell-fr", ""},
    {"Legal (English)", "LEGAL.DCT", "en_US_legal", "", ""},
    {"Medical (English)", "MEDICAL.DCT", "en_med_glut", "hunspell-en-med", "en_US"},
    {"Spanish", "SPANISH.DCT", "es_ES", "hunspell-es", ""},
    {"Dutch", "DUTCH.DCT", "nl_NL", "hunspell-nl", ""},
    {"German", "GERMAN.DCT", "de_DE", "hunspell-de-de", ""},
    {"Italian", "ITALIAN.DCT", "it_IT", "hunspell-it", ""},
};

namespace {

// This is appended straight to programFolder, so that folder name must end with a separator.
constexpr const char *ProofFolder = "PROOF/";
constexpr const char *UserDictionaryName = "CUSTOM.DIC";

// One direction of a text conversion; an empty result with ok = false when a character has no
// equivalent.
class Converter {
 public:
  // Arguments follow iconv_open: target, then source. A failed open leaves Handle at (iconv_t)-1,
  // and Convert then always fails.
  Converter(const std::string &to, const std::string &from) {
    Same = to == from;
    if (!Same) Handle = iconv_open(to.c_str(), from.c_str());
  }
  ~Converter() {
    if (Handle != reinterpret_cast<iconv_t>(-1)) iconv_close(Handle);
  }
  Converter(const Converter &) = delete;
  Converter &operator=(const Converter &) = delete;

  bool Convert(std::string_view in, std::string &out) {
    out.clear();
    if (Same) {
      out.assign(in);
      return true;
    }
    if (Handle == reinterpret_cast<iconv_t>(-1)) return false;
    // Clears any conversion state left by an earlier call.
    iconv(Handle, nullptr, nullptr, nullptr, nullptr);
    std::string input(in);
    char *src = input.data();
    std::size_t srcLeft = input.size();
    // Leaves room for four output bytes per input byte plus a margin. If that runs out, iconv
    // fails with E2BIG and the conversion fails, as it does for a character with no equivalent.
    out.resize(input.size() * 4 + 8);
    char *dst = out.data();
    std::size_t dstLeft = out.size();
    if (iconv(Handle, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
      out.clear();
      return false;
    }
    out.resize(out.size() - dstLeft);
    return true;
  }

 private:
  iconv_t Handle = reinterpret_cast<iconv_t>(-1);
  bool Same = false;
};

// Hunspell names encodings "ISO8859-1", "UTF-8", "microsoft-cp1251"...; iconv knows most of them
// as they stand.
std::string IconvName(const std::string &hunspellEncoding) {
  std::string name = core::UpperCase(hunspellEncoding);
  // "microsoft-cp1251" becomes "CP1251", and an empty encoding is taken as ISO8859-1.
  if (name.rfind("MICROSOFT-", 0) == 0) name = name.substr(10);
  return name.empty() ? "ISO8859-1" : name;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsWordChar(char c) {
  return core::IsLetter(c) || IsDigit(c);
}

}  // namespace

struct Speller::Dictionary {
  // Engine is declared first, so it is built before the converters that ask it for its encoding.
  // ToDictionary goes from code page 1252 to that encoding, and FromDictionary goes back.
  Dictionary(const std::string &aff, const std::string &dic)
      : Engine(aff.c_str(), dic.c_str()),
        ToDictionary(IconvName(Engine.get_dict_encoding()), "WINDOWS-1252"),
        FromDictionary("WINDOWS-1252", IconvName(Engine.get_dict_encoding())),
        Affix(aff),
        WordFiles{dic} {}
  Hunspell Engine;
  Converter ToDictionary;
  Converter FromDictionary;
  std::string Affix;
  std::string Scratch;
  std::vector<std::string> WordFiles;   // the .dic and any word list added to it
  std::unique_ptr<DictionaryWords> Words;  // read at the first WordsWithPrefix
};

std::string MissingDictionary::Message(const std::string &programFolder) const {
  const std::string dic = std::string(Language->Hunspell) + ".dic";
  std::string text = dic + " dictionary file not found!\n";
  // The first wording names the package that installs the files. The second is for a dictionary
  // only a user copy in PROOF can supply.
  if (*Language->Package)
    text += "The " + std::string(Language->Box) + " dictionary comes with the Debian package " +
            Language->Package + " (or put " + dic + " and its .aff file in " + programFolder +
            ProofFolder + ").";
  else
    text += "No Debian package provides the " + std::string(Language->Box) +
            " dictionary: put your copy of " + Language->Hunspell + ".aff and " + dic + " in " +
            programFolder + ProofFolder + ".";
  return text;
}

std::string MissingDictionary::Address(const std::string &address) const {
  if (!*Language->Package) return {};
  std::string link = address;
  // Only the first "%s" is replaced.
  const std::size_t at = link.find("%s");
  if (at != std::string::npos) link.replace(at, 2, Language->Package);
  return link;
}

SpellerSettings SpellerSettingsOf(const app::Options &o) {
  SpellerSettings s;
  // Flags pair with SpellerLanguages rows by position.
  s.Languages = {o.EnglishDict, o.BritishDict, o.FrenchDict, o.LegalDict,  o.MedicalDict,
                 o.SpanishDict, o.DutchDict,   o.GermanDict, o.ItalianDict};
  s.UserDict = o.UserDict;
  s.ConfirmAdd = o.ConfirmAdd;
  s.IgnoreNumbers = o.IgnoreNumbers;
  s.IgnoreUppercase = o.IgnoreUppercase;
  return s;
}

SpellWord NextSpellWord(std::string_view text, std::size_t from) {
  std::size_t i = from;
  while (i < text.size() && !IsWordChar(text[i])) ++i;
  if (i >= text.size()) return {text.size(), 0};
  const std::size_t start = i;
  while (i < text.size()) {
    if (IsWordChar(text[i])) {
      ++i;
    } else if (text[i] == '\'' && i > start && core::IsLetter(text[i - 1]) && i + 1 < text.size() &&
               core::IsLetter(text[i + 1])) {
      ++i;
    } else {
      break;
    }
  }
  return {start, i - start};
}

Speller::Speller(std::vector<std::string> systemFolders) : Folders(std::move(systemFolders)) {
  for (std::string &folder : Folders)
    if (!folder.empty() && folder.back() != '/') folder += '/';
}

Speller::~Speller() = default;

std::vector<MissingDictionary> Speller::SetDictionaryOptions(const SpellerSettings &settings,
                                                             const std::string &programFolder) {
  // The cache goes too, since its answers came from the old dictionaries.
  Dictionaries.clear();
  UserWords.clear();
  Known.clear();
  HunspellCalls = 0;
  Current = settings;
  // Missing flags leave the extra languages unticked.
  Current.Languages.resize(SpellerLanguages.size(), false);
  UserFile = programFolder + ProofFolder + UserDictionaryName;

  std::vector<std::string> folders{programFolder + ProofFolder};
  folders.insert(folders.end(), Folders.begin(), Folders.end());
  // Returns the first hit, so a file in PROOF hides the system copy.
  auto find = [&](const std::string &name) -> std::string {
    for (const std::string &folder : folders)
      if (core::FileExists(folder + name)) return folder + name;
    return {};
  };

  std::vector<MissingDictionary> missing;
  for (std::size_t i = 0; i < SpellerLanguages.size(); ++i) {
    if (!Current.Languages[i]) continue;
    const SpellerLanguage &language = SpellerLanguages[i];
    const std::string base = language.Hunspell;
    const std::string dic = find(base + ".dic");
    if (*language.SharedAffix) {
      // A word list read with another language's affixes: added to that dictionary when it is
      // loaded, else loaded on its own with those affixes.
      const std::string affix = std::string(language.SharedAffix) + ".aff";
      // Only a dictionary from an earlier row can host the list, matched by its affix file name.
      auto host = std::find_if(Dictionaries.begin(), Dictionaries.end(), [&](const auto &d) {
        return std::filesystem::path(d->Affix).filename() == affix;
      });
      if (!dic.empty() && host != Dictionaries.end()) {
        (*host)->Engine.add_dic(dic.c_str());
        (*host)->WordFiles.push_back(dic);
        continue;
      }
      const std::string aff = find(affix);
      if (dic.empty() || aff.empty()) {
        missing.push_back({&language});
        continue;
      }
      Dictionaries.push_back(std::make_unique<Dictionary>(aff, dic));
      continue;
    }
    const std::string aff = find(base + ".aff");
    if (dic.empty() || aff.empty()) {
      missing.push_back({&language});
      continue;
    }
    // Rows load in table order, so the first dictionary found becomes the main one.
    Dictionaries.push_back(std::make_unique<Dictionary>(aff, dic));
  }

  if (Current.UserDict && core::FileExists(UserFile)) {
    for (std::string &word : core::ReadTextLines(UserFile)) {
      while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.pop_back();
      if (word.empty()) continue;
      UserWords.push_back(word);
      for (auto &d : Dictionaries)
        if (d->ToDictionary.Convert(word, d->Scratch)) d->Engine.add(d->Scratch);
    }
  }
  // Found dictionaries stay loaded even when others are missing.
  Set = missing.empty();
  return missing;
}

bool Speller::Skips(std::string_view word) const {
  bool letters = false, lower = false, digits = false;
  for (char c : word) {
    if (IsDigit(c)) digits = true;
    if (core::IsLetter(c)) {
      letters = true;
      // A letter is lower case when upper-casing changes it. "NASA" is skipped under
      // IgnoreUppercase, and "123" has no letters, so only IgnoreNumbers skips it.
      if (core::UpperChar(c) != c) lower = true;
    }
  }
  if (Current.IgnoreNumbers && digits) return true;
  if (Current.IgnoreUppercase && letters && !lower) return true;
  return false;
}

bool Speller::IsCorrect(std::string_view word) {
  std::string key(word);
  // Keyed by exact text, so "Word" and "word" are asked separately. False answers are cached too.
  if (auto it = Known.find(key); it != Known.end()) return it->second;
  ++HunspellCalls;
  bool right = std::find(UserWords.begin(), UserWords.end(), key) != UserWords.end();
  for (auto &d : Dictionaries) {
    if (right) break;
    // If a dictionary's encoding cannot hold the word, that dictionary does not accept it.
    if (d->ToDictionary.Convert(key, d->Scratch)) right = d->Engine.spell(d->Scratch);
  }
  Known.emplace(std::move(key), right);
  return right;
}

std::vector<std::string> Speller::Suggest(std::string_view word) {
  std::vector<std::string> all;
  std::string back;
  for (auto &d : Dictionaries) {
    if (!d->ToDictionary.Convert(word, d->Scratch)) continue;
    for (const std::string &s : d->Engine.suggest(d->Scratch)) {
      if (!d->FromDictionary.Convert(s, back)) continue;
      // Duplicates are compared after converting back, so the earliest dictionary keeps its place.
      if (std::find(all.begin(), all.end(), back) == all.end()) all.push_back(back);
    }
  }
  return all;
}

std::vector<std::string> Speller::WordsWithPrefix(std::string_view prefix, std::size_t limit) {
  if (Dictionaries.empty()) return {};
  Dictionary &main = *Dictionaries.front();
  // The stems are read once, and SetDictionaryOptions drops them with the dictionaries.
  if (!main.Words) main.Words = std::make_unique<DictionaryWords>(main.Affix, main.WordFiles);
  if (limit == 0) return {};
  return main.Words->WordsWithPrefix(prefix, limit);
}

bool Speller::AddToUserDictionary(const std::string &word, app::UserInterface &ui) {
  if (word.empty()) return false;
  if (Current.ConfirmAdd && !ui.Confirm("Add \"" + word + "\" to the user dictionary?"))
    return false;
  try {
    std::filesystem::create_directories(std::filesystem::path(UserFile).parent_path());
    // The file as it stands (also when "User" is not ticked and its words were not loaded).
    std::string content = core::FileExists(UserFile) ? core::ReadFileBytes(UserFile) : "";
    // If the last line lacks an end, CR LF comes first; an empty file gets no blank line.
    if (!content.empty() && content.back() != '\n') content += "\r\n";
    content += word + "\r\n";
    core::WriteFileReplacing(UserFile, content);
  } catch (const std::exception &error) {
    ui.ShowError(error.what());
    return false;
  }
  UserWords.push_back(word);
  for (auto &d : Dictionaries)
    if (d->ToDictionary.Convert(word, d->Scratch)) d->Engine.add(d->Scratch);
  // Overwrites a cached false, so the word is right at once.
  Known[word] = true;
  return true;
}

}  // namespace kelvanor::dict

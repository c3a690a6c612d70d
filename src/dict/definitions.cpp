/*
 * Looks up the definitions of a word in a WordNet database for four parts of speech. OpenDatabase
 * loads each index file whole, keeps its lines as views sorted by lemma for binary search, and
 * reads each exception list into a map from inflected form to base forms. A data file is kept only
 * by its path and is reopened for each gloss. LookUpWord normalises the word, BaseForms gathers
 * the candidate forms found in an index, and the synset offsets on each form's index line lead to
 * the glosses. Index::Lines are views into Index::Bytes, so they stay valid only until the next
 * OpenDatabase.
 */
#include "dict/definitions.h"

#include <algorithm>
#include <fstream>

#include "core/file_io.h"

namespace kelvanor::dict {
namespace {

// Their order fixes the part-of-speech index 0 to 3 used by Indexes, Exceptions, DetachmentRules
// and SenseLine.
constexpr std::array<const char *, 4> PosNames = {"noun", "verb", "adj", "adv"};

struct Rule {
  std::string_view Ending, Replacement;
};
// Every rule whose ending matches yields a candidate, not just the first; noun "boxes" gives
// "boxe" by "s" and "box" by "xes", and only forms present in the index are kept. Adverbs have no
// rules.
const std::array<std::vector<Rule>, 4> DetachmentRules = {
    std::vector<Rule>{{"s", ""},
                      {"ses", "s"},
                      {"xes", "x"},
                      {"zes", "z"},
                      {"ches", "ch"},
                      {"shes", "sh"},
                      {"men", "man"},
                      {"ies", "y"}},
    std::vector<Rule>{{"s", ""},
                      {"ies", "y"},
                      {"es", "e"},
                      {"es", ""},
                      {"ed", "e"},
                      {"ed", ""},
                      {"ing", "e"},
                      {"ing", ""}},
    std::vector<Rule>{{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}}, std::vector<Rule>{}};

// The whole line is the lemma when it holds no blank.
std::string_view Lemma(std::string_view line) {
  return line.substr(0, line.find(' '));
}

// Runs of blanks produce no empty fields.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t end = std::min(line.find(' ', start), line.size());
    if (end > start) fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// npos marks a failure; empty text gives 0.
std::size_t ToNumber(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::string_view::npos;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Reads the line at the byte offset and returns what follows " | ", without trailing blanks and
// CR; "x | a fruit \r" gives "a fruit". Any failure gives an empty gloss.
std::string Gloss(const std::string &dataPath, std::size_t offset) {
  std::ifstream in(dataPath, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  const std::size_t bar = line.find(" | ");
  if (bar == std::string::npos) return {};
  std::string gloss = line.substr(bar + 3);
  while (!gloss.empty() && (gloss.back() == ' ' || gloss.back() == '\r')) gloss.pop_back();
  return gloss;
}

}  // namespace

// Open is cleared first and set only after all four parts of speech are read, so a failure leaves
// the database closed.
bool DefinitionsDatabase::OpenDatabase(const std::string &folder) {
  Open = false;
  std::vector<std::string> files;
  for (const char *pos : PosNames) {
    files.push_back(folder + "/index." + pos);
    files.push_back(folder + "/data." + pos);
    files.push_back(folder + "/" + pos + ".exc");
  }
  // Every file is checked before any is read, and the first one missing is named.
  for (const std::string &file : files)
    if (!core::FileExists(file)) {
      Missing =
          "The definitions need the WordNet 3.0 database (Debian package wordnet-base): " + file +
          " was not found. Looked in: " + folder + ".";
      return false;
    }
  try {
    for (int pos = 0; pos < 4; ++pos) {
      Index &index = Indexes[pos];
      // files holds index, data and exception file for each part of speech in turn, hence 3 * pos
      // + 0, 1, 2.
      index.Bytes = core::ReadFileBytes(files[3 * pos]);
      index.DataPath = files[3 * pos + 1];
      index.Lines.clear();
      std::string_view all = index.Bytes;
      while (!all.empty()) {
        const std::size_t end = std::min(all.find('\n'), all.size());
        std::string_view line = all.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Empty lines and lines starting with a blank are not entries and are skipped.
        if (!line.empty() && line[0] != ' ') index.Lines.push_back(line);
        all.remove_prefix(std::min(end + 1, all.size()));
      }
      // Sorted with the same lemma order that Find's lower_bound uses.
      std::sort(index.Lines.begin(), index.Lines.end(),
                [](std::string_view a, std::string_view b) { return Lemma(a) < Lemma(b); });
      Exceptions[pos].clear();
      for (const std::string &line : core::ReadTextLines(files[3 * pos + 2])) {
        const std::vector<std::string_view> fields = Fields(line);
        // An exception line is an inflected form followed by its base forms; a form listed twice
        // collects the bases of both lines.
        for (std::size_t f = 1; f < fields.size(); ++f)
          Exceptions[pos][std::string(fields[0])].emplace_back(fields[f]);
      }
    }
  } catch (const std::exception &e) {
    Missing = std::string("The WordNet 3.0 database could not be read: ") + e.what();
    return false;
  }
  Open = true;
  Missing.clear();
  return true;
}

bool DefinitionsDatabase::OpenDatabase(const std::vector<std::string> &folders) {
  std::string places;
  for (const std::string &folder : folders) {
    // Folders are tried in order and the first complete one wins; the summary below replaces the
    // message of the last failed folder.
    if (OpenDatabase(folder)) return true;
    places += (places.empty() ? "" : ", ") + folder;
  }
  Missing =
      "The definitions need the WordNet 3.0 database (Debian package wordnet-base): its "
      "files index.noun, data.noun, noun.exc and those of verbs, adjectives and adverbs "
      "were not found. Looked in: " +
      places + ".";
  return false;
}

const std::string_view *DefinitionsDatabase::Find(int pos, std::string_view lemma) const {
  const std::vector<std::string_view> &lines = Indexes[pos].Lines;
  const auto it = std::lower_bound(
      lines.begin(), lines.end(), lemma,
      [](std::string_view line, std::string_view key) { return Lemma(line) < key; });
  // The pointer refers into Lines and is valid until the next OpenDatabase.
  return it != lines.end() && Lemma(*it) == lemma ? &*it : nullptr;
}

// Candidates come in the order: the word itself, its exception bases, then the rule forms, each
// kept once and only when the index lists it; verb "tries" yields "try" through the "ies" rule.
std::vector<std::string> DefinitionsDatabase::BaseForms(int pos, const std::string &word) const {
  std::vector<std::string> forms;
  auto consider = [&](const std::string &form) {
    if (!form.empty() && Find(pos, form) &&
        std::find(forms.begin(), forms.end(), form) == forms.end())
      forms.push_back(form);
  };
  consider(word);
  if (const auto it = Exceptions[pos].find(word); it != Exceptions[pos].end())
    for (const std::string &form : it->second) consider(form);
  for (const Rule &rule : DetachmentRules[pos])
    if (word.size() > rule.Ending.size() &&
        std::string_view(word).substr(word.size() - rule.Ending.size()) == rule.Ending)
      consider(word.substr(0, word.size() - rule.Ending.size()) + std::string(rule.Replacement));
  return forms;
}

std::vector<Sense> DefinitionsDatabase::LookUpWord(std::string_view text) const {
  std::vector<Sense> senses;
  if (!Open) return senses;
  std::string word(text);
  for (char &c : word)
    c = c == ' ' ? '_' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  for (int pos = 0; pos < 4; ++pos)
    for (const std::string &form : BaseForms(pos, word)) {
      // Find cannot fail here, because BaseForms keeps only forms it found.
      const std::vector<std::string_view> fields = Fields(*Find(pos, form));
      // lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt synset_offset...
      if (fields.size() < 4) continue;
      // The offsets start after the four fixed fields, the pointer symbols and the two sense
      // counts; for "dog n 2 1 @ 2 1 A B" they are fields 7 and 8, and a line too short for them
      // is skipped.
      const std::size_t synsets = ToNumber(fields[2]), pointers = ToNumber(fields[3]);
      if (synsets == std::string_view::npos || pointers == std::string_view::npos ||
          4 + pointers + 2 + synsets > fields.size())
        continue;
      std::string shown = form;
      std::replace(shown.begin(), shown.end(), '_', ' ');
      for (std::size_t s = 0; s < synsets; ++s) {
        const std::size_t offset = ToNumber(fields[4 + pointers + 2 + s]);
        // A non-numeric offset is skipped, but a gloss that cannot be read is kept as an empty
        // one.
        if (offset != std::string_view::npos)
          senses.push_back({pos, shown, Gloss(Indexes[pos].DataPath, offset)});
      }
    }
  return senses;
}

// Gives the word in ASCII upper case, the part-of-speech name when the index is 0 to 7, then the
// gloss: {0, "apple", "a fruit"} gives "APPLE (noun) - a fruit".
std::string SenseLine(const Sense &sense) {
  static const char *const names[] = {" (noun) ",    " (verb) ",        " (adjective) ",
                                      " (adverb) ",  " (preposition) ", " (conjunction) ",
                                      " (pronoun) ", " (interjection) "};
  std::string line = sense.Word;
  for (char &c : line)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (sense.PartOfSpeech >= 0 && sense.PartOfSpeech < 8) line += names[sense.PartOfSpeech];
  return line + " - " + sense.Gloss;
}

std::vector<std::string> DefinitionLookupWords(
    std::string_view text,
    const std::function<std::vector<std::string>(const std::string &, int)> &wordsWithPrefix) {
  // Only the text before the first "(" is used, trimmed of blanks, so "APPLE* (1)" becomes
  // "APPLE*".
  std::string_view part = text.substr(0, text.find('('));
  while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
  while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  if (part.find('*') == std::string_view::npos) return {std::string(part)};
  // With a "*", trailing blanks, "*" and "?" are stripped and the rest is a prefix: "APPLE*" asks
  // for words starting with "APPLE", passing 50 as the second argument; without a callback nothing
  // is returned.
  while (!part.empty() && (part.back() == ' ' || part.back() == '*' || part.back() == '?'))
    part.remove_suffix(1);
  return wordsWithPrefix ? wordsWithPrefix(std::string(part), 50) : std::vector<std::string>{};
}

}  // namespace kelvanor::dict

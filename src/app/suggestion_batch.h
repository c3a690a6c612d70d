#pragma once

// The batch surface of the suggestions and definitions:
// - `--suggest FILE`: "&Basic..." without a window after start-up; FILE (code page 1252, CR LF)
//   holds "[Synonyms]", then per group its category path on a line and each proposal after one
//   TAB ("WORD (n)", in the page's order), then "[Inflected Forms]" and its groups the same way
//   (words without counts). ENGLISH.THS is made in the program folder first when it is missing.
// - `--define WORD` (repeatable): the definitions window's look-up of WORD, written to the
//   report's section " Definitions" as "Word<TAB>w" for each word of the list followed by
//   "Sense<TAB>line" for each of its senses.

#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "dict/speller.h"
#include "dict/suggestions.h"
#include "output/report_writer.h"

namespace kelvanor::app {

// Where ENGLISH.THS is: the program folder's file, made from the MyThes data first when it is
// missing ("Building the English thesaurus" in the status panel). "" after an error was shown:
// "ENGLISH.THS file not found" with the data looked for, or the build's failure.
std::string EnsureEnglishThesaurus(const std::string &programFolder, UserInterface &ui);

// The WordNet folders: `ProgramFolder`/PROOF/wordnet, then Debian's.
std::vector<std::string> WordNetFolders(const std::string &programFolder);

// "&Basic..." over the session's dictionary: builds the model, opens the thesaurus unless
// NoThesaurus, runs the proposals. False after an error was shown.
bool RunBasicSuggestions(Session &session, Options &options, UserInterface &ui,
                         const dict::WordsWithPrefixFunction &wordsWithPrefix,
                         dict::SuggestionPages &pages);

// The speller's `WordsWithPrefix` over the ticked dictionaries of the "Speller/Thesaurus"
// options, their word forms read now. A dictionary found nowhere is shown (as the spell check
// shows it); without any dictionary, or when its files cannot be read (shown), the function is
// empty and the run proposes no inflected forms.
dict::WordsWithPrefixFunction SpellerWords(dict::Speller &speller, const Options &options,
                                           const std::string &programFolder, UserInterface &ui);

// The suggestion file's lines, and its text (CR LF).
std::vector<std::string> SuggestionFileLines(const dict::SuggestionPages &pages);
std::string SuggestionFileText(const dict::SuggestionPages &pages);

// The " Definitions" section (batch only): the look-ups of the words given.
class DefinitionsSection : public output::ReportSection {
 public:
  explicit DefinitionsSection(std::vector<std::string> lines) : Lines(std::move(lines)) {}
  int Order() const override { return 95; }
  std::string Caption() const override { return " Definitions"; }
  void Append(std::vector<std::string> &lines, const output::ReportContext &context) const override;

 private:
  std::vector<std::string> Lines;
};

// The section's lines for the words, with the database of `programFolder`'s search folders.
std::vector<std::string> DefinitionLines(const std::vector<std::string> &words,
                                         const std::string &programFolder,
                                         const dict::WordsWithPrefixFunction &wordsWithPrefix);

}  // namespace kelvanor::app

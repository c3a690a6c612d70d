#include "app/suggestion_batch.h"

#include <algorithm>

#include "core/file_io.h"
#include "dict/definitions.h"
#include "dict/thesaurus_builder.h"
#include "engine/counting_run.h"

namespace kelvanor::app {
namespace {

// The session's folders end in "/"; the search lists name folders without it.
std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

std::string EnsureEnglishThesaurus(const std::string &programFolder, UserInterface &ui) {
  const std::string folder = WithoutTrailingSlash(programFolder);
  const std::string path = folder + "/ENGLISH.THS";
  if (core::FileExists(path)) return path;
  const std::vector<std::string> folders = dict::MyThesFolders(folder);
  const std::string dat = dict::FindMyThesData(folders);
  if (dat.empty()) {
    ui.ShowError("ENGLISH.THS file not found\n\n" + dict::MissingMyThesText(folders));
    return {};
  }
  ui.ShowStatus("Building the English thesaurus");
  try {
    dict::WriteEnglishThesaurus(dat, path);
  } catch (const std::exception &e) {
    ui.ShowError(std::string("ENGLISH.THS file not found\n\n") + e.what());
    return {};
  }
  return path;
}

std::vector<std::string> WordNetFolders(const std::string &programFolder) {
  std::vector<std::string> folders{WithoutTrailingSlash(programFolder) + "/PROOF/wordnet"};
  folders.insert(folders.end(), dict::DefaultWordNetFolders.begin(),
                 dict::DefaultWordNetFolders.end());
  return folders;
}

bool RunBasicSuggestions(Session &session, Options &options, UserInterface &ui,
                         const dict::WordsWithPrefixFunction &wordsWithPrefix,
                         dict::SuggestionPages &pages) {
  engine::EngineLists &engine = session.Engine;
  dict::Thesaurus thesaurus;
  // The thesaurus file is looked for only when the thesaurus is enabled, so that a missing
  // file still leaves the inflected forms.
  if (!options.NoThesaurus) {
    const std::string path = EnsureEnglishThesaurus(session.ProgramFolder, ui);
    if (path.empty()) return false;
    if (!thesaurus.OpenThesaurus(path)) {
      ui.ShowError("Could not open thesaurus\n\n" + path +
                   " is not a thesaurus file of this program (remove it to have it made again "
                   "from the MyThes data of mythes-en-us).");
      return false;
    }
  }
  try {
    // The options as they stand now (the window's may have changed since start-up).
    engine.DictOptions = engine::DictionaryOptionsFrom(options);
    dict::BuildDictionaryModel(engine.Dictionary, engine.Outlines, engine.DictOptions,
                               engine.Scanner, ui);
    engine::CopyBackDictionaryOptions(engine.DictOptions, options);
  } catch (const std::exception &e) {
    ui.ShowError(e.what());
    return false;
  }
  StoppableScope stoppable(ui);
  pages = dict::RunSuggestions(engine.Outlines.ListBox, engine.Dictionary, engine.Scanner,
                               options.NoThesaurus ? nullptr : &thesaurus, wordsWithPrefix, ui);
  return true;
}

std::vector<std::string> SuggestionFileLines(const dict::SuggestionPages &pages) {
  std::vector<std::string> lines;
  const auto page = [&lines](const char *title, const std::vector<dict::ProposalGroup> &groups,
                             bool withCount) {
    lines.emplace_back(title);
    for (const dict::ProposalGroup &group : groups) {
      lines.push_back(group.Category);
      for (const dict::Proposal &p : group.Words) lines.push_back("\t" + p.Shown(withCount));
    }
  };
  page("[Synonyms]", pages.Synonyms, true);
  page("[Inflected Forms]", pages.InflectedForms, false);
  return lines;
}

std::string SuggestionFileText(const dict::SuggestionPages &pages) {
  std::string text;
  for (const std::string &line : SuggestionFileLines(pages)) text += line + "\r\n";
  return text;
}

void DefinitionsSection::Append(std::vector<std::string> &lines,
                                const output::ReportContext &context) const {
  (void)context;
  lines.push_back(Caption());
  lines.insert(lines.end(), Lines.begin(), Lines.end());
}

dict::WordsWithPrefixFunction SpellerWords(dict::Speller &speller, const Options &options,
                                           const std::string &programFolder, UserInterface &ui) {
  try {
    if (!speller.OptionsSet())
      for (const dict::MissingDictionary &missing :
           speller.SetDictionaryOptions(dict::SpellerSettingsOf(options), programFolder))
        ui.ShowMessage(missing.Message(programFolder) + "\n" +
                       missing.Address(options.DictionaryAddress));
    if (!speller.HasDictionary()) return {};
    speller.WordsWithPrefix("", 0);
  } catch (const std::exception &error) {
    ui.ShowError(error.what());
    return {};
  }
  return [&speller](const std::string &prefix, int limit) {
    return speller.WordsWithPrefix(prefix, static_cast<std::size_t>(std::max(limit, 0)));
  };
}

std::vector<std::string> DefinitionLines(const std::vector<std::string> &words,
                                         const std::string &programFolder,
                                         const dict::WordsWithPrefixFunction &wordsWithPrefix) {
  std::vector<std::string> lines;
  dict::DefinitionsDatabase database;
  const bool open = database.OpenDatabase(WordNetFolders(programFolder));
  for (const std::string &text : words)
    for (const std::string &word : dict::DefinitionLookupWords(text, wordsWithPrefix)) {
      lines.push_back("Word\t" + word);
      if (!open) {
        lines.push_back("Sense\t" + database.MissingText());
        continue;
      }
      for (const dict::Sense &sense : database.LookUpWord(word))
        lines.push_back("Sense\t" + dict::SenseLine(sense));
    }
  return lines;
}

}  // namespace kelvanor::app

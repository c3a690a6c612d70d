#include "app/settings_store.h"

#include <algorithm>

#include "app/folders.h"
#include "core/ini_file.h"
#include "core/string_list.h"
#include "core/text.h"

namespace kelvanor::app {

namespace {

constexpr const char *Main = "Kelvanor";
constexpr const char *Spelling = "Spelling";
constexpr const char *Background = "BColors";
constexpr const char *TextColour = "FColors";

// One option kept under one key. A key whose default is "current" leaves the option as it is
// when the file does not hold it.
struct Entry {
  enum class Kind { Bool, Int, Text };
  const char *Section;
  const char *Key;
  Kind Type;
  bool Options::*BoolField = nullptr;
  int Options::*IntField = nullptr;
  std::string Options::*TextField = nullptr;
  bool KeepCurrent = false;
  int IntDefault = 0;
  const char *TextDefault = "";
};

Entry B(const char *key, bool Options::*field, bool byDefault, const char *section = Main) {
  Entry e{section, key, Entry::Kind::Bool};
  e.BoolField = field;
  e.IntDefault = byDefault ? 1 : 0;
  return e;
}
Entry BCurrent(const char *key, bool Options::*field) {
  Entry e = B(key, field, false);
  e.KeepCurrent = true;
  return e;
}
Entry I(const char *key, int Options::*field, int byDefault) {
  Entry e{Main, key, Entry::Kind::Int};
  e.IntField = field;
  e.IntDefault = byDefault;
  return e;
}
Entry ICurrent(const char *key, int Options::*field) {
  Entry e = I(key, field, 0);
  e.KeepCurrent = true;
  return e;
}
Entry S(const char *key, std::string Options::*field, const char *byDefault) {
  Entry e{Main, key, Entry::Kind::Text};
  e.TextField = field;
  e.TextDefault = byDefault;
  return e;
}
Entry SIn(const char *section, const char *key, std::string Options::*field,
          const char *byDefault) {
  Entry e = S(key, field, byDefault);
  e.Section = section;
  return e;
}
Entry SCurrent(const char *key, std::string Options::*field) {
  Entry e = S(key, field, "");
  e.KeepCurrent = true;
  return e;
}

// The keys with a plain encoding, grouped as the option file shows them. The window bounds,
// "Show words", "NoteVisible", "Note", "Probability", "RelativeFreq" and "Vertical lines" have
// rules of their own (below).
const std::vector<Entry> &PlainEntries() {
  static const std::vector<Entry> entries = {
      // Main window and dictionaries.
      B("Maximized", &Options::Maximized, false),
      B("Categorize", &Options::SubstitutionActive, true),
      SCurrent("Category List", &Options::ChangeL),
      I("Level", &Options::IncludeLevel, 1),
      BCurrent("Exclusion", &Options::ExclusionActive),
      SCurrent("Exclusion List", &Options::ExclusionL),
      B("Full path", &Options::Collapse, false),
      B("Last Category", &Options::CatOnly, true),
      B("Overlap", &Options::Overlap, false),
      B("Exclude Category Names", &Options::ExcludeCName, true),
      I("Minimum frequency", &Options::MinStat, 0),
      B("MinStatF", &Options::MinStatF, true),
      BCurrent("Add frequent words", &Options::ForceInclude),
      I("MinFreq2", &Options::MinStat2, 5),
      B("MinStat2", &Options::MinStatF2, false),
      BCurrent("Remove words", &Options::ForceExclude),
      // Text processing and working space.
      B("InBraces", &Options::InBraces, false),
      B("InBracket", &Options::InBracket, false),
      B("Ignore Brackets", &Options::IgnoreBracket, false),
      BCurrent("Process Numeric", &Options::ProcessNumeric),
      S("Characters", &Options::ValidChar2, "_-'"),
      B("Case sensitive", &Options::CaseSensitive, false),
      BCurrent("Sample Only", &Options::SampleOnly),
      ICurrent("Nb Records to skip", &Options::SkipSize),
      B("Disable crosstab", &Options::CrossInfo, false),
      B("Use Disk", &Options::WorkOnDisk, false),
      B("Disable Thesaurus", &Options::NoThesaurus, false),
      B("Show Record", &Options::ShowRecord, false),
      I("Record window", &Options::RecordWindow, 200),
      B("Custom Colors", &Options::CustomColors, false),
      // Word count, crosstab and KWIC pages.
      ICurrent("Sort words by", &Options::SortWordList),
      ICurrent("Tabulate", &Options::Kelvanor),
      ICurrent("Display", &Options::DisplayStat),
      ICurrent("Sort by", &Options::SortTableList),
      ICurrent("Keyword List", &Options::KWICList),
      ICurrent("Keyword Sort", &Options::KWICSort),
      S("User Keyword", &Options::KwicUserWord, ""),
      I("KWIC delimitor", &Options::ContextDelimitor, 0),
      I("KWIC Window", &Options::NbWords, 5),
      B("KWIC Sentence", &Options::WithinSentence, false),
      // Dendrogram and maps window.
      ICurrent("Dendrogram", &Options::WidthDendrogram),
      ICurrent("Dendrogram font", &Options::FontSize),
      I("Occurence", &Options::OccIndicator, 0),
      I("WindowNWord", &Options::WindowWord, 5),
      I("MDS Tolerance", &Options::ToleranceValue, 6),
      I("MDS Iterations", &Options::MaxIterations, 500),
      B("MDS Animation", &Options::Animation, false),
      B("MDS Metric", &Options::Classic, true),
      // Save dialog.
      B("Save Words", &Options::SaveWord, true),
      B("Append to file", &Options::AppendTo, false),
      I("Type of data", &Options::TypeOfData, 0),
      B("Use prefix", &Options::UsePrefix, true),
      S("Variable prefix", &Options::VarPrefix, "WORD"),
      B("Save KWIC", &Options::SaveKwic, true),
      B("KWIC all", &Options::AllWords, false),
      // Speller.
      B("American", &Options::EnglishDict, true, Spelling),
      B("British", &Options::BritishDict, false, Spelling),
      B("French", &Options::FrenchDict, false, Spelling),
      B("Italian", &Options::ItalianDict, false, Spelling),
      B("Spanish", &Options::SpanishDict, false, Spelling),
      B("German", &Options::GermanDict, false, Spelling),
      B("Dutch", &Options::DutchDict, false, Spelling),
      B("Legal", &Options::LegalDict, false, Spelling),
      B("Medical", &Options::MedicalDict, false, Spelling),
      B("User", &Options::UserDict, true, Spelling),
      B("Confirm Add", &Options::ConfirmAdd, true, Spelling),
      B("Ignore Words with numbers", &Options::IgnoreNumbers, true, Spelling),
      B("Ignore Words in Uppercase", &Options::IgnoreUppercase, true, Spelling),
      SIn(Spelling, "Dictionary address", &Options::DictionaryAddress,
          "https://packages.debian.org/stable/%s"),
  };
  return entries;
}

void Read(const core::IniFile &ini, const Entry &e, Options &options) {
  switch (e.Type) {
    case Entry::Kind::Bool: {
      bool &field = options.*e.BoolField;
      field = ini.ReadBool(e.Section, e.Key, e.KeepCurrent ? field : e.IntDefault != 0);
      break;
    }
    case Entry::Kind::Int: {
      int &field = options.*e.IntField;
      field = ini.ReadInteger(e.Section, e.Key, e.KeepCurrent ? field : e.IntDefault);
      break;
    }
    case Entry::Kind::Text: {
      std::string &field = options.*e.TextField;
      field = ini.ReadString(e.Section, e.Key, e.KeepCurrent ? field : e.TextDefault);
      break;
    }
  }
}

void Write(core::IniFile &ini, const Entry &e, const Options &options) {
  switch (e.Type) {
    case Entry::Kind::Bool:
      ini.WriteBool(e.Section, e.Key, options.*e.BoolField);
      break;
    case Entry::Kind::Int:
      ini.WriteInteger(e.Section, e.Key, options.*e.IntField);
      break;
    case Entry::Kind::Text:
      ini.WriteString(e.Section, e.Key, options.*e.TextField);
      break;
  }
}

// "Note" selects the note field it names (item texts compare without regard to case, as the
// combo's own search does); a name that is not an item leaves the selection as it is.
void ReadNote(const core::IniFile &ini, const std::vector<std::string> &items, Options &options) {
  const std::string note = ini.ReadString(Main, "Note", "");
  auto found = std::find_if(items.begin(), items.end(), [&](const std::string &item) {
    return core::CompareTextNoCase(item, note) == 0;
  });
  if (found != items.end()) options.NoteFields = *found;
}

}  // namespace

std::string ProgramSettingsFile(const std::string &windowsFolder) {
  return ResolveFileName(windowsFolder + ProgramSettingsName);
}

std::string OptionFileOf(const std::string &dataFile) {
  return ResolveFileName(ChangeFileExt(dataFile, ".OPT"));
}

OptionsView LoadOptions(Options &options, bool programFile, const SettingsFiles &files,
                        const LoadContext &context) {
  const bool useProgramFile = programFile || !FileExists(files.OptionFile);
  const core::IniFile ini(useProgramFile ? files.ProgramFile : files.OptionFile);

  options.Width = ini.ReadInteger(Main, "Width", options.Width);
  options.Height = ini.ReadInteger(Main, "Height", options.Height);
  options.Top = ini.ReadInteger(Main, "Top", options.Top);
  options.Left = ini.ReadInteger(Main, "Left", options.Left);
  for (const Entry &e : PlainEntries()) Read(ini, e, options);
  // "Show words" is never read: the Word count list always starts on "Included".
  options.NoteVisible = ini.ReadBool(Main, "NoteVisible", true);
  ReadNote(ini, context.NoteFieldItems, options);
  options.TwoTails = ini.ReadInteger(Main, "Probability", 1) != 1;
  options.RelFreq = ini.ReadInteger(Main, "RelativeFreq", 1) == 1;
  options.Leaves = ini.ReadInteger(Main, "Vertical Lines", 0);
  return ApplyLoadedOptions(options, context.Sizes);
}

void SaveOptions(const Options &options, const std::string &fileName) {
  core::IniFile ini(fileName);
  if (!options.Maximized) {
    ini.WriteInteger(Main, "Width", options.Width);
    ini.WriteInteger(Main, "Height", options.Height);
    ini.WriteInteger(Main, "Top", options.Top);
    ini.WriteInteger(Main, "Left", options.Left);
  }
  for (const Entry &e : PlainEntries()) Write(ini, e, options);
  ini.WriteInteger(Main, "Show words", 1);
  ini.WriteString(Main, "Note", options.NoteFields);
  ini.WriteInteger(Main, "Probability", 1 + (options.TwoTails ? 1 : 0));
  ini.WriteInteger(Main, "RelativeFreq", options.RelFreq ? 1 : 0);
  ini.WriteInteger(Main, "Vertical lines", options.Leaves);
  ini.UpdateFile();
}

void ReadWindowBounds(const std::string &programFile, Options &options, int screenWidth,
                      int screenHeight) {
  const core::IniFile ini(programFile);
  options.Width = ini.ReadInteger(Main, "Width", options.Width);
  options.Height = ini.ReadInteger(Main, "Height", options.Height);
  options.Top = ini.ReadInteger(Main, "Top", (screenHeight - options.Height) / 2);
  options.Left = ini.ReadInteger(Main, "Left", (screenWidth - options.Width) / 2);
}

void SaveItemColours(const std::string &optionFile, const std::vector<ItemColours> &items) {
  core::IniFile ini(optionFile);
  for (const ItemColours &item : items) {
    if (item.Background == NoBackground)
      ini.DeleteKey(Background, item.Item);
    else
      ini.WriteInteger(Background, item.Item, item.Background);
    if (item.Text == 0)
      ini.DeleteKey(TextColour, item.Item);
    else
      ini.WriteInteger(TextColour, item.Item, item.Text);
  }
  ini.UpdateFile();
}

void LoadItemColours(const std::string &optionFile, std::vector<ItemColours> &items,
                     int windowColour) {
  const core::IniFile ini(optionFile);
  for (ItemColours &item : items) {
    item.Background = ini.ReadInteger(Background, item.Item, windowColour);
    item.Text = ini.ReadInteger(TextColour, item.Item, 0);
  }
}

void SaveItemColours(const std::string &optionFile, const core::TS_StringList &includedWords) {
  std::vector<ItemColours> items;
  items.reserve(static_cast<size_t>(includedWords.Count()));
  for (int i = 0; i < includedWords.Count(); ++i)
    items.push_back({includedWords.Strings(i), includedWords.GetValue(i, core::LastRecordSlot),
                     includedWords.GetValue(i, core::InsertionOrderSlot)});
  SaveItemColours(optionFile, items);
}

void LoadItemColours(const std::string &optionFile, core::TS_StringList &includedWords,
                     int windowColour) {
  std::vector<ItemColours> items;
  items.reserve(static_cast<size_t>(includedWords.Count()));
  for (int i = 0; i < includedWords.Count(); ++i) items.push_back({includedWords.Strings(i), 0, 0});
  LoadItemColours(optionFile, items, windowColour);
  for (int i = 0; i < includedWords.Count(); ++i) {
    includedWords.SetValue(i, core::LastRecordSlot, items[i].Background);
    includedWords.SetValue(i, core::InsertionOrderSlot, items[i].Text);
  }
}

}  // namespace kelvanor::app

// The model built straight from the files (batch mode) against the model built through the
// viewers (the window): every list, every flag and every lookup must be the same.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/scripted_user_interface.h"
#include "dict/dictionary_files.h"
#include "dict/dictionary_model.h"
#include "dict/lookup.h"
#include "dict_test_util.h"

namespace kelvanor::dict {
namespace {

using namespace testing;
using Lines = std::vector<std::string>;

// Every entry of a list with its record, one line each.
std::string Dump(const core::TS_StringList &list) {
  std::ostringstream out;
  for (int i = 0; i < list.Count(); ++i) {
    out << list[i] << '|' << list.GetData(i);
    for (int slot = 1; slot <= 5; ++slot) out << '|' << list.GetValue(i, slot);
    out << '\n';
  }
  return out.str();
}

// Every word of the text looked up in both lists (with the look-ahead phrases need): the entry
// found, the words it took, the further equal entries; then the texts coded through patterns.
std::string Lookups(DictionaryModel &model, engine::TextScanner &scanner, const std::string &raw) {
  std::ostringstream out;
  const std::string text = scanner.PrepareText(raw);
  engine::TextBuffer buffer(text);
  while (!buffer.Empty()) {
    const std::string_view word = scanner.NextWord(buffer);
    if (word.empty()) continue;
    const engine::LookAhead ahead = scanner.StartLookAhead(buffer);
    for (DictionaryList list : {DictionaryList::Exclusion, DictionaryList::Inclusion}) {
      model.OverlapHits.clear();
      const int r = Lookup(model, list, word, scanner, &ahead);
      out << word << ' ' << r << ' ' << model.PhraseLength;
      if (r >= 0)
        for (int hit : model.OverlapHits) out << ' ' << hit;
      out << '\n';
    }
  }
  out << Dump(model.PatternMatches);
  return out.str();
}

// A text that reaches every kind of entry: a sample of the inclusion entries, each once as its
// words and once joined by "_", and words that only patterns can code.
std::string SampleText(const core::TS_StringList &dict) {
  std::string text = "unhappy xylophone singing the blues of the day the day of the end. ";
  for (int i = 0; i < dict.Count(); i += 37) {
    std::string words = dict[i];
    text += words + ' ';
    for (char &c : words)
      if (c == '_' || c == '*' || c == '?') c = ' ';
    text += words + ". ";
  }
  return text;
}

struct Setting {
  const char *Name;
  const char *Inclusion;
  int Level;
  bool CatOnly = true;
  bool Collapse = false;
  bool ExcludeCName = true;
  bool Overlap = true;
};

class LeanModelBuild : public ::testing::TestWithParam<Setting> {};

TEST_P(LeanModelBuild, GivesTheModelAndLookupsOfTheViewerBuild) {
  const Setting &setting = GetParam();
  const std::string folder = FreshFolder();
  DictionaryOptions options;
  options.ChangeL = folder + "/" + setting.Inclusion;
  options.ExclusionL = folder + "/STOPWORDS.EXC";
  std::filesystem::copy_file(TestDataPath(std::string("dictionaries/") + setting.Inclusion),
                             options.ChangeL);
  // The exclusion list with phrases and wildcards besides its words.
  WriteAll(options.ExclusionL,
           ReadAll(TestDataPath("dictionaries/STOPWORDS.EXC")) +
               CrLf({"OF_THE", "THE_DAY_OF", "UN*", "?YLOPHONE", "*ING_THE", "*_BLUES", "THE_*"}));
  options.IncludeLevel = setting.Level;
  options.CatOnly = setting.CatOnly;
  options.Collapse = setting.Collapse;
  options.ExcludeCName = setting.ExcludeCName;
  options.Overlap = setting.Overlap;

  // The window: the viewers hold their files, as the Dictionaries page leaves them.
  DictionaryOutlines outlines;
  outlines.ListBox.LoadFromFile(options.ChangeL);
  outlines.EListBox.LoadFromFile(options.ExclusionL);
  DictionaryOptions windowOptions = options;
  DictionaryModel window;
  engine::TextScanner windowScanner;
  app::ScriptedUserInterface ui;
  const BuildResult windowResult =
      BuildDictionaryModel(window, outlines, windowOptions, windowScanner, ui);

  DictionaryOptions leanOptions = options;
  DictionaryModel lean;
  engine::TextScanner leanScanner;
  const BuildResult leanResult = BuildDictionaryModelFromFiles(lean, leanOptions, leanScanner, ui);

  EXPECT_EQ(leanResult.Overlaps, windowResult.Overlaps);
  EXPECT_EQ(leanOptions.Overlap, windowOptions.Overlap);
  ASSERT_GT(lean.InclusionDict.Count(), 0);
  EXPECT_EQ(Dump(lean.InclusionDict), Dump(window.InclusionDict));
  EXPECT_EQ(Dump(lean.IncludedWords), Dump(window.IncludedWords));
  EXPECT_EQ(Dump(lean.ExclusionWords), Dump(window.ExclusionWords));
  EXPECT_EQ(lean.HasInclusionWildcards, window.HasInclusionWildcards);
  EXPECT_EQ(lean.HasInclusionPhrases, window.HasInclusionPhrases);
  EXPECT_TRUE(lean.HasExclusionWildcards && lean.HasExclusionPhrases);
  EXPECT_EQ(lean.AllowOverlaps, window.AllowOverlaps);
  const std::string text = SampleText(lean.InclusionDict);
  EXPECT_EQ(Lookups(lean, leanScanner, text), Lookups(window, windowScanner, text));
  // The lean build leaves the viewers' files as they were.
  EXPECT_EQ(ReadAll(options.ChangeL),
            ReadAll(TestDataPath(std::string("dictionaries/") + setting.Inclusion)));
}

INSTANTIATE_TEST_SUITE_P(
    FixtureDictionaries, LeanModelBuild,
    ::testing::Values(Setting{"WordNetLevel1", "WORDNET.CAT", 1},
                      Setting{"WordNetLevel2", "WORDNET.CAT", 2},
                      Setting{"WordNetLevel2CategoryNamesCounted", "WORDNET.CAT", 2, true, false,
                              false, false},
                      Setting{"WordNetLevel3FullPaths", "WORDNET.CAT", 3, false, true},
                      Setting{"Sentiment", "SENTIMENT.CAT", 1},
                      Setting{"SentimentLevel2", "SENTIMENT.CAT", 2, true, false, false}),
    [](const ::testing::TestParamInfo<Setting> &info) { return info.param.Name; });

// A file as a person may leave it: empty lines and lines of TABs only (which the viewer drops),
// phrases, wildcards, weights to round, an entry under two categories.
TEST(LeanModelBuildFile, ReadsTheFileAsTheViewerHoldsIt) {
  const std::string folder = FreshFolder();
  DictionaryOptions options;
  options.ChangeL = folder + "/FOOD.CAT";
  options.ExclusionActive = false;
  options.IncludeLevel = 2;
  options.Overlap = true;
  WriteAll(options.ChangeL, CrLf({"FOOD", "", "\tFRUIT", "\t\t", "\t\tAPPLE (2.5)",
                                  "\t\tBANANA_SPLIT (1)", "\t\t*BERRY (3)", "\tDRINK",
                                  "\t\tMILK (1)", "\t\tAPPLE (-1)", "", "SPORT", "\tRUN* (1)"}));
  DictionaryOutlines outlines;
  outlines.ListBox.LoadFromFile(options.ChangeL);
  DictionaryOptions windowOptions = options;
  DictionaryModel window;
  engine::TextScanner scanner;
  app::ScriptedUserInterface ui;
  BuildDictionaryModel(window, outlines, windowOptions, scanner, ui);
  DictionaryModel lean;
  BuildDictionaryModelFromFiles(lean, options, scanner, ui);
  EXPECT_EQ(Dump(lean.InclusionDict), Dump(window.InclusionDict));
  EXPECT_EQ(Dump(lean.IncludedWords), Dump(window.IncludedWords));
  // Equal texts in file order; 2.5 rounded half to even; an entry at level 2 codes to its
  // nearest category.
  EXPECT_EQ(Dump(lean.InclusionDict),
            "*BERRY|FRUIT|3|0|0|0|0\nAPPLE|FRUIT|2|0|0|0|0\nAPPLE|DRINK|-1|0|0|0|0\n"
            "BANANA_SPLIT|FRUIT|1|0|0|0|0\nMILK|DRINK|1|0|0|0|0\nRUN*|SPORT|1|0|0|0|0\n");
  const std::string text = "apple banana split strawberry runner milk";
  EXPECT_EQ(Lookups(lean, scanner, text), Lookups(window, scanner, text));
}

// What the viewer refuses to load, the lean build refuses with the same message, and the model
// is left empty.
TEST(LeanModelBuildFile, RefusesWhatTheViewerRefuses) {
  const std::string folder = FreshFolder();
  DictionaryOptions options;
  options.ChangeL = folder + "/BAD.CAT";
  options.ExclusionActive = false;
  const std::vector<Lines> bad = {
      {"FOOD", "\t\tAPPLE (1)"},
      {"A", "\tB", "\t\tC", "\t\t\tD", "\t\t\t\tE", "\t\t\t\t\tF", "\t\t\t\t\t\tG",
       "\t\t\t\t\t\t\tH", "\t\t\t\t\t\t\t\tI", "\t\t\t\t\t\t\t\t\tJ", "\t\t\t\t\t\t\t\t\t\tK (1)"},
      {"FOOD", "\tAPPLE (many)"}};
  for (const Lines &lines : bad) {
    WriteAll(options.ChangeL, CrLf(lines));
    std::string windowError, leanError;
    DictionaryOutlines outlines;
    DictionaryModel window, lean;
    engine::TextScanner scanner;
    app::ScriptedUserInterface ui;
    try {
      DictionaryOptions o = options;
      BuildDictionaryModel(window, outlines, o, scanner, ui);
    } catch (const DictionaryError &e) {
      windowError = e.what();
    }
    try {
      DictionaryOptions o = options;
      BuildDictionaryModelFromFiles(lean, o, scanner, ui);
    } catch (const DictionaryError &e) {
      leanError = e.what();
    }
    EXPECT_FALSE(leanError.empty()) << lines.back();
    EXPECT_EQ(leanError, windowError);
    EXPECT_EQ(lean.InclusionDict.Count(), 0);
    EXPECT_EQ(lean.IncludedWords.Count(), 0);
  }
}

}  // namespace
}  // namespace kelvanor::dict

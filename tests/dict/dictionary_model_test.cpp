#include "dict/dictionary_model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/scripted_user_interface.h"
#include "core/text.h"
#include "dict/dictionary_files.h"
#include "dict/lookup.h"
#include "dict_test_util.h"

namespace kelvanor::dict {
namespace {

using namespace testing;
using app::Answer;
using Lines = std::vector<std::string>;

// A dictionary folder with an inclusion file, options pointing at it, and the model built.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = FreshFolder();
    Options.ChangeL = Folder + "/FOOD.CAT";
    Options.ExclusionL = Folder + "/STOP.EXC";
  }

  BuildResult Build(const Lines &inclusion, int level = 1) {
    WriteAll(Options.ChangeL, CrLf(inclusion));
    Outlines.ListBox.Clear();
    Outlines.ListBox.FileName.clear();
    Options.IncludeLevel = level;
    return BuildDictionaryModel(Model, Outlines, Options, Scanner, Ui);
  }

  // The category a one-word text codes to, or "" when the word is not coded.
  std::string CategoryFor(const std::string &raw) {
    const std::string text = Scanner.PrepareText(raw);
    TextBuffer buffer(text);
    const std::string_view word = Scanner.NextWord(buffer);
    const engine::LookAhead ahead = Scanner.StartLookAhead(buffer);
    const int r = Lookup(Model, DictionaryList::Inclusion, word, Scanner, &ahead);
    return r < 0 ? "" : Model.InclusionDict.GetData(r);
  }

  using TextBuffer = engine::TextBuffer;
  std::string Folder;
  DictionaryOptions Options;
  DictionaryOutlines Outlines;
  DictionaryModel Model;
  engine::TextScanner Scanner;
  app::ScriptedUserInterface Ui;
};

TEST_F(ModelTest, CodesTheExampleTreeAtLevelTwo) {
  struct Case {
    const char *name;
    bool catOnly;
    bool collapse;
    std::vector<std::pair<std::string, std::string>> expected;  // text word -> category
  };
  const std::vector<Case> cases = {
      {"categories only",
       true,
       false,
       {{"apples", "FRUIT"}, {"orange", "FRUIT"}, {"bread", "FOOD"}, {"ice_cream", "FOOD"}}},
      {"words as categories",
       false,
       false,
       {{"apple", "FRUIT"}, {"orange", "FRUIT"}, {"bread", "BREAD"}, {"ice_cream", "ICE_CREAM"}}},
      {"full path", true, true, {{"orange", "FOOD/FRUIT"}, {"bread", "FOOD/BREAD"}, {"pear", ""}}},
  };
  for (const Case &c : cases) {
    Options.CatOnly = c.catOnly;
    Options.Collapse = c.collapse;
    Build(ExampleTree(), 2);
    for (const auto &[word, category] : c.expected)
      EXPECT_EQ(CategoryFor(word), category) << c.name << ": " << word;
  }
  // Level 1 codes everything to FOOD; the categories keep their order of first appearance.
  Options.CatOnly = true;
  Options.Collapse = false;
  Build({"B", "\tX (1)", "A", "\tY (1)"}, 1);
  EXPECT_EQ(Model.IncludedWords.ToVector(), (Lines{"A", "B"}));
  EXPECT_EQ(Model.IncludedWords.GetValue(0, core::DictionaryOrderSlot), 1);
  EXPECT_EQ(Model.IncludedWords.GetValue(1, core::DictionaryOrderSlot), 0);
}

TEST_F(ModelTest, WeightsAreRoundedHalfToEvenAndBadWeightsStopTheBuild) {
  Build({"W", "\tA (2)", "\tB (2.5)", "\tC (3.5)", "\tD (-0.5)", "\tE ( 7 )", "\tF (1e1)",
         "\tG (+3)", "\tH (007)", "\tI (999999999)", "\tJ (2147483647)", "\tK (-2147483648)"});
  const std::vector<std::pair<std::string, int>> expected = {{"A", 2},
                                                             {"B", 2},
                                                             {"C", 4},
                                                             {"D", 0},
                                                             {"E", 7},
                                                             {"F", 10},
                                                             {"G", 3},
                                                             {"H", 7},
                                                             {"I", 999999999},
                                                             {"J", 2147483647},
                                                             {"K", -2147483647 - 1}};
  for (const auto &[entry, weight] : expected)
    EXPECT_EQ(Model.InclusionDict.GetValue(Model.InclusionDict.IndexOf(entry), 1), weight) << entry;

  for (const std::string bad :
       {"\tX (two)", "\tX ()", "\tX (1x)", "\tX (9999999999)", "\tX (2147483648)", "\tX (1 2)"}) {
    try {
      Build({"W", "\tA (1)", bad});
      FAIL() << bad;
    } catch (const DictionaryError &e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("line 3"), std::string::npos) << message;
      EXPECT_NE(message.find("FOOD.CAT"), std::string::npos) << message;
      EXPECT_NE(message.find(bad.substr(1)), std::string::npos) << message;
    }
    EXPECT_EQ(Model.InclusionDict.Count(), 0);
  }
}

// The build sorts the entries by keys of their first characters; the list must still be in the
// list's own order (ties, shared beginnings longer than the keys, accents, case, prefixes), with
// equal texts in file order, and the exact index must give each text's run.
TEST_F(ModelTest, EntriesStandInTheListOrderWithEqualTextsInFileOrder) {
  Options.Text.CaseSensitive = true;
  Options.Overlap = true;
  const Lines words = {"apple",
                       "Apple",
                       "APPLE",
                       "\xE9t\xE9",
                       "ete",
                       "\xC9t\xE9",
                       "\xC9T\xC9",
                       "a",
                       "a_b",
                       "ab",
                       "a-b",
                       "A",
                       "abcdefghijklmnopqrst1",
                       "abcdefghijklmnopqrst0",
                       "abcdefghijklmnopQrst",
                       "abcdefghijklmnop",
                       "abcdefgh",
                       "abcdefghi",
                       "abcdefg\xE9",
                       "zz",
                       "Zz",
                       "1abc",
                       "10",
                       "9",
                       "~x",
                       "!bang",
                       "x y",
                       "\xFF",
                       "\x80",
                       "\xC6ther",
                       "aether",
                       "oe",
                       "\x9C"};
  const Lines again = {"apple", "ete", "a_b", "abcdefghijklmnopqrst1", "\xFF"};
  Lines file = {"ONE"};
  std::vector<std::pair<std::string, std::string>> expected;  // (text, category), file order
  for (const std::string &word : words) {
    file.push_back("\t" + word + " (1)");
    expected.emplace_back(word, "ONE");
  }
  file.push_back("TWO");
  for (const std::string &word : again) {
    file.push_back("\t" + word + " (2)");
    expected.emplace_back(word, "TWO");
  }
  Build(file);
  std::stable_sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) {
    return core::CompareText(a.first, b.first) < 0;
  });
  ASSERT_EQ(Model.InclusionDict.Count(), static_cast<int>(expected.size()));
  for (int i = 0; i < Model.InclusionDict.Count(); ++i) {
    const auto &[text, category] = expected[static_cast<std::size_t>(i)];
    EXPECT_EQ(Model.InclusionDict[i], text) << i;
    EXPECT_EQ(Model.InclusionDict.GetData(i), category) << i;
    const WordIndex::Entry *run = Model.InclusionIndex.Words.Find(text);
    ASSERT_NE(run, nullptr) << text;
    EXPECT_LE(run->First, i) << text;
    EXPECT_GT(run->First + run->Count, i) << text;
    EXPECT_EQ(run->Count, std::count_if(expected.begin(), expected.end(),
                                        [&](const auto &e) { return e.first == text; }))
        << text;
  }
}

TEST_F(ModelTest, LongCategoryNamesKeepTheirEnd) {
  const std::vector<std::pair<std::size_t, std::string>> cases = {
      {80, std::string(80, 'C')},
      {81, "..." + std::string(81, 'C')},
      {83, "..." + std::string(83, 'C')},
      {100, "..." + std::string(84, 'C')},
  };
  for (const auto &[length, expected] : cases) {
    Build({std::string(length, 'C'), "\tW (1)"});
    EXPECT_EQ(Model.InclusionDict.GetData(0), expected) << length;
  }
}

TEST_F(ModelTest, CategoryNamesBecomeEntriesWhenNotKeptApart) {
  Options.ExcludeCName = false;
  Build(ExampleTree(), 2);
  EXPECT_EQ(CategoryFor("food"), "FOOD");
  EXPECT_EQ(CategoryFor("fruit"), "FRUIT");
  Options.Collapse = true;
  Build(ExampleTree(), 2);
  EXPECT_EQ(CategoryFor("food"), "FOOD");
  EXPECT_EQ(CategoryFor("fruit"), "FOOD/FRUIT");
  Options.ExcludeCName = true;
  Build(ExampleTree(), 2);
  EXPECT_EQ(CategoryFor("food"), "");
}

TEST_F(ModelTest, PhrasesMatchSeveralTextWordsAndOneJoinedWord) {
  Build(ExampleTree(), 2);
  EXPECT_TRUE(Model.HasInclusionPhrases);
  const std::string text = "ICE CREAM ICE_CREAM ICE WATER";
  engine::TextBuffer buffer(text);
  std::vector<std::pair<std::string, int>> coded;  // category, words consumed
  while (!buffer.Empty()) {
    const std::string_view word = Scanner.NextWord(buffer);
    if (word.empty()) continue;
    const engine::LookAhead ahead = Scanner.StartLookAhead(buffer);
    const int r = Lookup(Model, DictionaryList::Inclusion, word, Scanner, &ahead);
    coded.emplace_back(r < 0 ? "-" : Model.InclusionDict.GetData(r), Model.PhraseLength);
    for (int skip = 1; skip < Model.PhraseLength;)
      if (!Scanner.NextWord(buffer).empty()) ++skip;
  }
  EXPECT_EQ(coded, (std::vector<std::pair<std::string, int>>{
                       {"FOOD", 2}, {"FOOD", 1}, {"-", 1}, {"-", 1}}));
  EXPECT_EQ(Model.PatternMatches.ToVector(), (Lines{"ICE_CREAM"}));
  // A later build (the text editor builds before it marks words) keeps what the run found.
  BuildDictionaryModel(Model, Outlines, Options, Scanner, Ui);
  EXPECT_EQ(Model.PatternMatches.ToVector(), (Lines{"ICE_CREAM"}));
}

TEST_F(ModelTest, OverlapsCountEverywhereWhenAllowed) {
  const Lines tree = {"FRUIT", "\tAPPLE (1)", "\tPEAR (1)", "DESSERT", "\tAPPLE (3)", "\tPEAR (1)"};
  Options.Overlap = true;
  Build(tree);
  EXPECT_TRUE(Ui.Log.empty());
  const int r = Lookup(Model, DictionaryList::Inclusion, "APPLE", Scanner);
  ASSERT_GE(r, 0);
  EXPECT_EQ(Model.InclusionDict.GetData(r), "FRUIT");
  ASSERT_EQ(Model.OverlapHits, std::vector<int>{r + 1});
  EXPECT_EQ(Model.InclusionDict.GetData(r + 1), "DESSERT");
  EXPECT_EQ(Model.InclusionDict.GetValue(r + 1, 1), 3);

  // Off: the question, and each answer.
  Options.Overlap = false;
  Ui.Answers = {Answer::Ignore};
  BuildResult result = Build(tree);
  EXPECT_EQ(result.Overlaps, 2);
  ASSERT_EQ(Ui.Log.size(), 1u);
  EXPECT_EQ(Ui.Log[0], "ask: 2 overlap(s) in dictionary.\r\rDo you want to enable overlaps?");
  EXPECT_FALSE(Options.Overlap);
  Model.OverlapHits.clear();
  EXPECT_EQ(Model.InclusionDict.GetData(Lookup(Model, DictionaryList::Inclusion, "APPLE", Scanner)),
            "FRUIT");
  EXPECT_TRUE(Model.OverlapHits.empty());

  Ui.Log.clear();
  Ui.Answers = {Answer::Abort};
  result = Build(tree);
  EXPECT_TRUE(result.Aborted);
  EXPECT_TRUE(Ui.StopRequested);
  ASSERT_EQ(Ui.Log.size(), 2u);
  EXPECT_EQ(Ui.Log[1],
            "message: OVERLAPS:\r\r\n   APPLE -> FRUIT DESSERT\r\n   PEAR -> FRUIT DESSERT");

  Ui.Answers = {Answer::Yes};
  Ui.StopRequested = false;
  result = Build(tree);
  EXPECT_FALSE(result.Aborted);
  EXPECT_TRUE(Options.Overlap);
  EXPECT_TRUE(Model.AllowOverlaps);
}

TEST_F(ModelTest, TheOverlapListingStopsAtThirtyWords) {
  Lines tree = {"A"};
  Lines words;
  for (int i = 0; i < 35; ++i) words.push_back("\tW" + std::to_string(100 + i) + " (1)");
  tree.insert(tree.end(), words.begin(), words.end());
  tree.push_back("B");
  tree.insert(tree.end(), words.begin(), words.end());
  Ui.Answers = {Answer::Abort};
  Build(tree);
  ASSERT_EQ(Ui.Log.size(), 2u);
  const std::string &message = Ui.Log[1];
  EXPECT_EQ(message.rfind("message: OVERLAPS: (first 30 words)\r\r\n   W100 -> A B", 0), 0u);
  EXPECT_NE(message.find("W129 -> A B"), std::string::npos);
  EXPECT_EQ(message.find("W130"), std::string::npos);
}

TEST_F(ModelTest, SelectItemsLeavesUncheckedWordsOut) {
  WriteAll(Options.ChangeL, CrLf(ExampleTree()));
  Outlines.ListBox.LoadFromFile(Options.ChangeL);
  Outline::SetChecked(Outlines.ListBox.FindByPath("FOOD\\FRUIT\\ORANGE (2)"), false);
  Options.CanSelect = true;
  Options.IncludeLevel = 2;
  BuildDictionaryModel(Model, Outlines, Options, Scanner, Ui);
  EXPECT_EQ(CategoryFor("orange"), "");
  EXPECT_EQ(CategoryFor("apple"), "FRUIT");
  // The file keeps every entry; the check state is not stored.
  EXPECT_EQ(ReadAll(Options.ChangeL), CrLf(ExampleTree()));
  Options.CanSelect = false;
  BuildDictionaryModel(Model, Outlines, Options, Scanner, Ui);
  EXPECT_EQ(CategoryFor("orange"), "FRUIT");
}

TEST_F(ModelTest, TheViewersAreWrittenBackAndTheExclusionListLoaded) {
  WriteAll(Options.ChangeL, CrLf(ExampleTree()));
  WriteAll(Options.ExclusionL, "the\nA*\n\nof_the\n");
  Outlines.ListBox.LoadFromFile(Options.ChangeL);
  Outlines.ListBox.AddChild(Outlines.ListBox.FindByPath("FOOD"), "MILK (1)");
  BuildDictionaryModel(Model, Outlines, Options, Scanner, Ui);
  EXPECT_EQ(ReadAll(Options.ChangeL).find("\tMILK (1)\r\n") != std::string::npos, true);
  EXPECT_EQ(Model.ExclusionWords.ToVector(), (Lines{"A*", "OF_THE", "THE"}));
  EXPECT_TRUE(Model.HasExclusionWildcards);
  EXPECT_TRUE(Model.HasExclusionPhrases);
  // The exclusion viewer held no file, so it was loaded rather than written; once it holds the
  // file, the next build writes it back.
  EXPECT_EQ(ReadAll(Options.ExclusionL), "the\nA*\n\nof_the\n");
  BuildDictionaryModel(Model, Outlines, Options, Scanner, Ui);
  EXPECT_EQ(ReadAll(Options.ExclusionL), CrLf({"the", "A*", "of_the"}));

  // Inactive or missing lists stay empty.
  Options.ExclusionActive = false;
  Options.SubstitutionActive = false;
  BuildDictionaryModel(Model, Outlines, Options, Scanner, Ui);
  EXPECT_EQ(Model.ExclusionWords.Count(), 0);
  EXPECT_EQ(Model.InclusionDict.Count(), 0);
  EXPECT_EQ(Model.IncludedWords.Count(), 0);
}

TEST(OrderPatterns, KeepsLeadingWildcardsAndReversesTheRest) {
  const std::vector<std::pair<Lines, Lines>> cases = {
      {{}, {}},
      {{"*A", "?B", "A*", "AB*", "B_C"}, {"*A", "?B", "B_C", "AB*", "A*"}},
      {{"*A", "*B"}, {"*A", "*B"}},
      {{"A*", "*B"}, {"*B", "A*"}},
  };
  for (auto [input, expected] : cases) {
    OrderPatterns(input);
    EXPECT_EQ(input, expected);
  }
}

TEST(GlobMatch, MatchesWholeTexts) {
  struct Case {
    const char *pattern;
    const char *text;
    bool match;
  };
  const std::vector<Case> cases = {
      {"APPLE*", "APPLE", true},  {"APPLE*", "APPLES", true}, {"APPLE*", "APPL", false},
      {"A?C", "ABC", true},       {"A?C", "AC", false},       {"*", "", true},
      {"*A*B", "XAYAB", true},    {"*A*B", "XAYABX", false},  {"abc", "ABC", false},
      {"A**", "A", true},         {"?", "", false},           {"", "", true},
      {"A*B*C", "AXBXBXC", true}, {"A*B*C", "AXBXBX", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GlobMatch(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
}

TEST_F(ModelTest, LookupTriesPatternsInTheirListOrder) {
  Options.CatOnly = false;
  Build({"W", "\tA* (1)", "\tAB* (1)", "\t*C (1)", "\tABC_D* (1)", "\tABC_DE (1)"}, 2);
  // Sorted "*C", "A*", "AB*", "ABC_D*", "ABC_DE"; the leading "*C" stays in front, the rest
  // reversed.
  EXPECT_EQ(Model.InclusionPatterns.Entries,
            (Lines{"*C", "ABC_DE", "ABC_D*", "ABC_D*", "AB*", "A*"}));
  EXPECT_EQ(CategoryFor("abc"), "*C");
  EXPECT_EQ(CategoryFor("abx"), "AB*");
  EXPECT_EQ(CategoryFor("ax"), "A*");
  EXPECT_EQ(CategoryFor("abc de"), "ABC_DE");
  EXPECT_EQ(CategoryFor("abc dx"), "ABC_D*");
  EXPECT_EQ(CategoryFor("abc"), "*C");
  EXPECT_EQ(Lookup(Model, DictionaryList::Inclusion, "ZZ", Scanner), -1);
  // Exclusion lookups leave PatternMatches alone.
  Model.PatternMatches.Clear();
  WriteAll(Options.ExclusionL, "Q*\n");
  LoadExclusionWords(Model, Options.ExclusionL, Scanner);
  EXPECT_EQ(Lookup(Model, DictionaryList::Exclusion, "QUITE", Scanner), 0);
  EXPECT_EQ(Model.PatternMatches.Count(), 0);
}

}  // namespace
}  // namespace kelvanor::dict

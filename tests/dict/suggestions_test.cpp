/*
 * Tests the run that proposes new entries for an inclusion dictionary: synonyms from a thesaurus,
 * and word forms from a speller lookup that share a stem with a dictionary word, grouped by the
 * category path of the word they came from. Each test writes a dictionary as CRLF lines to a fresh
 * TEST.CAT, rebuilds the dictionary model and outlines from that file, then calls RunSuggestions.
 * The thesaurus comes from small.ths and is opened in SetUp, so it must be open before Run is
 * called. The prefix lookup is FakeWordsWithPrefix over a fixed word list. Shown flattens the
 * result groups into lines so whole pages compare as one list, and the scripted user interface
 * records every status text the run shows.
 */
#include "dict/suggestions.h"

#include <gtest/gtest.h>

#include "app/scripted_user_interface.h"
#include "dict_test_util.h"

namespace kelvanor::dict {
namespace {

using testing::CrLf;
using testing::FreshFolder;
using testing::TestDataPath;
using testing::WriteAll;
using Lines = std::vector<std::string>;

// The speller's main dictionary as Hunspell gives it: lower case, in its own order.
const Lines SpellerWords = {
    "loose",       "loosed",     "looser",  "happy",      "happy-go-lucky", "happy hour",
    "glad",        "gladden",    "gladly",  "cheerful",   "cheery",         "sad",
    "sadder",      "sadly",      "compute", "computed",   "computer",       "computers",
    "computation", "computing",  "auto",    "automobile", "autos",          "car",
    "cars",        "career",     "mass",    "masses",     "massive",        "nation",
    "national",    "nationality"};

// Scans SpellerWords in list order and keeps words whose start matches `prefix` ignoring case,
// stopping at `n` kept words. For example, "COMPUT" with a large `n` gives compute, computed,
// computer, computers, computation, computing. An empty prefix matches every word up to `n`, and a
// prefix longer than a word never matches it.
std::vector<std::string> FakeWordsWithPrefix(const std::string &prefix, int n) {
  std::vector<std::string> out;
  for (const std::string &w : SpellerWords)
    if (static_cast<int>(out.size()) < n && w.size() >= prefix.size() &&
        std::equal(prefix.begin(), prefix.end(), w.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      out.push_back(w);
  return out;
}

// A dictionary whose category TECH is split by its sub-category DEVICE, with a word at the top
// level, a wildcard entry and two words of SOCIAL sharing a synonym.
const Lines Dictionary = {"LOOSE (1)",       "EMOTION",        "\tPOSITIVE",   "\t\tHAPPY (1)",
                          "\t\tGLAD (1)",    "\t\tCHEER* (1)", "\tNEGATIVE",   "\t\tSAD (1)",
                          "SOCIAL",          "\tMASS (1)",     "\tNATION (1)", "TECH",
                          "\tCOMPUTERS (1)", "\tCOMPUTER (1)", "\tDEVICE",     "\t\tAUTO (1)",
                          "\tCAR (1)"};

class SuggestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder, and Run writes the dictionary under test to this path before
    // the model is built from it.
    Options.ChangeL = FreshFolder() + "/TEST.CAT";
    ASSERT_TRUE(Ths.OpenThesaurus(TestDataPath("thesaurus/small.ths")));
  }
  SuggestionPages Run(const Lines &dictionary, bool withThesaurus = true) {
    WriteAll(Options.ChangeL, CrLf(dictionary));
    // The list box and its file name are cleared before each build, so each Run starts from an
    // empty outline.
    Outlines.ListBox.Clear();
    Outlines.ListBox.FileName.clear();
    BuildDictionaryModel(Model, Outlines, Options, Scanner, Ui);
    // Passing nullptr instead of the thesaurus is how a run without synonyms is asked for (see
    // WithoutThesaurusOnlyInflectedForms).
    return RunSuggestions(Outlines.ListBox, Model, Scanner, withThesaurus ? &Ths : nullptr,
                          FakeWordsWithPrefix, Ui);
  }
  // Puts each group's category path on its own line, with that group's proposals below it indented
  // by one tab, in the order given. `withCount` chooses whether each proposal shows its "(n)"
  // count.
  static Lines Shown(const std::vector<ProposalGroup> &groups, bool withCount) {
    Lines lines;
    for (const ProposalGroup &g : groups) {
      lines.push_back(g.Category);
      for (const Proposal &p : g.Words) lines.push_back("\t" + p.Shown(withCount));
    }
    return lines;
  }
  DictionaryOptions Options;
  DictionaryOutlines Outlines;
  DictionaryModel Model;
  engine::TextScanner Scanner;
  app::ScriptedUserInterface Ui;
  Thesaurus Ths;
};

TEST_F(SuggestionsTest, BothPagesGroupedByCategoryWithoutWhatTheDictionaryCodes) {
  const SuggestionPages pages = Run(Dictionary);
  // CHEERFUL is coded by CHEER*, GLAD and HAPPY exactly; PEOPLE comes from MASS and NATION;
  // CAR, the last word, joins TECH's group although DEVICE stands between.
  EXPECT_EQ(Shown(pages.Synonyms, true), (Lines{"EMOTION\\POSITIVE",
                                                "\tBEAMING (1)",
                                                "\tCONTENT (1)",
                                                "\tFELICITOUS (1)",
                                                "\tJOYFUL (1)",
                                                "\tWELL-CHOSEN (1)",
                                                "EMOTION\\NEGATIVE",
                                                "\tDEPLORABLE (1)",
                                                "\tDOWNCAST (1)",
                                                "\tLAMENTABLE (1)",
                                                "\tPITIFUL (1)",
                                                "\tSORRY (1)",
                                                "\tUNHAPPY (1)",
                                                "SOCIAL",
                                                "\tPEOPLE (2)",
                                                "\tBULK (1)",
                                                "\tCOMMONWEALTH (1)",
                                                "\tCOUNTRY (1)",
                                                "\tHEAP (1)",
                                                "\tLAND (1)",
                                                "\tMULTITUDE (1)",
                                                "\tNATIONALITY (1)",
                                                "\tPILE (1)",
                                                "\tSTATE (1)",
                                                "TECH",
                                                "\tAUTOMOBILE (1)",
                                                "\tCALCULATOR (1)",
                                                "\tESTIMATOR (1)",
                                                "\tMACHINE (1)",
                                                "\tMOTORCAR (1)",
                                                "TECH\\DEVICE",
                                                "\tAUTOMOBILE (1)"}));
  // Stems: LOOSE and HAPPY whole (5 letters), COMPUTERS -> COMPUTE, COMPUTER -> COMPUT,
  // NATION -> NATIO; forms with a blank or without the stem are left out, and each form is
  // listed once per group.
  EXPECT_EQ(
      Shown(pages.InflectedForms, false),
      (Lines{"<ROOT>",    "\tLOOSED",  "\tLOOSER",          "EMOTION\\POSITIVE", "\tHAPPY-GO-LUCKY",
             "\tGLADDEN", "\tGLADLY",  "EMOTION\\NEGATIVE", "\tSADDER",          "\tSADLY",
             "SOCIAL",    "\tMASSES",  "\tMASSIVE",         "\tNATIONAL",        "\tNATIONALITY",
             "TECH",      "\tCOMPUTE", "\tCOMPUTED",        "\tCOMPUTATION",     "\tCOMPUTING",
             "\tCARS",    "\tCAREER",  "TECH\\DEVICE",      "\tAUTOMOBILE",      "\tAUTOS"}));
  // Every word processed is shown as a status, so the statuses include COMPUTERS, a TECH word.
  EXPECT_FALSE(pages.Stopped);
  EXPECT_NE(std::find(Ui.Statuses.begin(), Ui.Statuses.end(), "COMPUTERS"), Ui.Statuses.end());
}

// The pairs fix how stems shrink with word length: 5 letters (HAPPY) stay whole, 6 (NATION) lose
// one, 8 and 9 (COMPUTER, COMPUTERS) lose two, and 10 and 11 (CONTINENTS, CONTINENTAL) both come
// down to 8. A single letter stays as it is.
TEST_F(SuggestionsTest, StemsFollowTheWordLength) {
  const std::pair<const char *, const char *> cases[] = {{"HAPPY", "HAPPY"},
                                                         {"NATION", "NATIO"},
                                                         {"COMPUTER", "COMPUT"},
                                                         {"COMPUTERS", "COMPUTE"},
                                                         {"CONTINENTS", "CONTINEN"},
                                                         {"CONTINENTAL", "CONTINEN"},
                                                         {"A", "A"}};
  for (const auto &[word, stem] : cases) EXPECT_EQ(SuggestionStem(word), stem) << word;
}

TEST_F(SuggestionsTest, WithoutThesaurusOnlyInflectedForms) {
  const SuggestionPages pages = Run(Dictionary, false);
  EXPECT_TRUE(pages.Synonyms.empty());
  // These six groups are the same as on the inflected-forms page above: <ROOT>, EMOTION\POSITIVE,
  // EMOTION\NEGATIVE, SOCIAL, TECH and TECH\DEVICE.
  EXPECT_EQ(pages.InflectedForms.size(), 6u);
}

TEST_F(SuggestionsTest, EmptyDictionaryProposesNothingAndSaysSo) {
  const SuggestionPages pages = Run({});
  EXPECT_TRUE(pages.Synonyms.empty());
  EXPECT_TRUE(pages.InflectedForms.empty());
  ASSERT_FALSE(Ui.Statuses.empty());
  // The last status shown tells the user that the dictionary is empty.
  EXPECT_NE(Ui.Statuses.back().find("empty"), std::string::npos);
}

TEST_F(SuggestionsTest, AStopEndsTheRunAfterTheCurrentWordKeepingWhatWasFound) {
  // The hook runs whenever the run lets pending messages through. Setting the stop flag while SAD
  // is the current status lets SAD finish, so the synonyms keep EMOTION\POSITIVE and
  // EMOTION\NEGATIVE and nothing from SOCIAL or TECH.
  Ui.OnPendingMessages = [](app::ScriptedUserInterface &ui) {
    if (ui.Statuses.back() == "SAD") ui.StopRequested = true;
  };
  const SuggestionPages pages = Run(Dictionary);
  EXPECT_TRUE(pages.Stopped);
  ASSERT_EQ(pages.Synonyms.size(), 2u);
  EXPECT_EQ(pages.Synonyms[1].Category, "EMOTION\\NEGATIVE");
}

}  // namespace
}  // namespace kelvanor::dict

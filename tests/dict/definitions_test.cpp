/*
 * Tests the definitions look-up by writing a small database in the WordNet file layout into a
 * fresh folder, opening it with DefinitionsDatabase and checking the sense lines returned for
 * inflected words. WriteDatabase builds the index, data and exception files for each part of
 * speech from the Fixture table. Lines turns the returned senses into their printed form with
 * SenseLine, so that whole lists compare at once. OpenDatabase must succeed before LookUpWord
 * gives anything; after a failed open, MissingText tells what was missing and look-ups return
 * nothing. The last test runs only where a system WordNet installation is found.
 */
#include "dict/definitions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dict/dict_test_util.h"

namespace kelvanor::dict {
namespace {

using testing::FreshFolder;
using testing::WriteAll;

// A WordNet-format database written by hand: per part of speech the lemmas with their glosses
// (one synset each, in this order) and the exception lines. Data offsets are those of the
// written lines, as in the real files; a licence line opens each file as there.
struct PosFiles {
  // Name is the file suffix (index.noun, data.noun, noun.exc) and Letter is the part-of-speech
  // letter written into every data and index line.
  const char *Name, *Letter;
  // Each lemma gets one data line per gloss, in the given order, so its first gloss is its first
  // sense.
  std::vector<std::pair<std::string, std::vector<std::string>>> Lemmas;
  std::string Exceptions;
};

// Returns the folder, which holds index.NAME, data.NAME and NAME.exc for each part.
std::string WriteDatabase(const std::vector<PosFiles> &parts) {
  const std::string folder = FreshFolder();
  for (const PosFiles &part : parts) {
    // The licence line is 49 bytes, so the first data line starts at offset 00000049 rather than
    // at 0.
    std::string data = "  1 This software and database is being provided\n";
    std::string index = "  1 This software and database is being provided\n";
    // A std::map keeps the index lines sorted by lemma whatever the Fixture order, as in WordNet
    // index files; for example "box" is written before "car".
    std::map<std::string, std::string> lines;
    for (const auto &[lemma, glosses] : part.Lemmas) {
      std::string offsets;
      for (const std::string &gloss : glosses) {
        char offset[16];
        // data.size() before appending is where the new line will start; %08zu zero-pads it to the
        // eight digits WordNet offsets use.
        std::snprintf(offset, sizeof offset, "%08zu", data.size());
        // Offset, lexicographer file 03, the part-of-speech letter, one word (01), the lemma with
        // lex id 0, no pointers (000), then the gloss after "|".
        data += std::string(offset) + " 03 " + part.Letter + " 01 " + lemma + " 0 000 | " + gloss +
                "  \n";
        offsets += " " + std::string(offset);
      }
      // Lemma, part of speech, synset count, one pointer symbol "@", sense count, 0 tagged senses,
      // then the offsets; "car" gives "car n 2 1 @ 2 0" followed by its two offsets.
      lines[lemma] = lemma + " " + part.Letter + " " + std::to_string(glosses.size()) + " 1 @ " +
                     std::to_string(glosses.size()) + " 0" + offsets + "  \n";
    }
    for (const auto &[lemma, line] : lines) index += line;
    WriteAll(folder + "/index." + part.Name, index);
    WriteAll(folder + "/data." + part.Name, data);
    // The exception file is written even when it is empty (adv), so every part has all three
    // files.
    WriteAll(folder + "/" + part.Name + ".exc", part.Exceptions);
  }
  return folder;
}

// The words cover the endings the detachment rules remove (-s, -es, -ies, -ed, -ing, -er) and the
// exception lines for axes, mice, saw and bigger; "axes" can reach axis, axe and ax.
const std::vector<PosFiles> Fixture = {
    {"noun",
     "n",
     {{"car", {"a motor vehicle", "a cabin for elevator passengers"}},
      {"glass", {"a brittle material"}},
      {"box", {"a container"}},
      {"waltz", {"a ballroom dance"}},
      {"church", {"a place of worship"}},
      {"bush", {"a low woody plant"}},
      {"woman", {"an adult female person"}},
      {"fly", {"two-winged insect"}},
      {"mouse", {"a small rodent"}},
      {"saw", {"hand tool for cutting"}},
      {"axis", {"a straight line"}},
      {"axe", {"an edge tool"}},
      {"ax", {"an edge tool (US)"}},
      {"ice_cream", {"frozen dessert"}}},
     "axes axis\nmice mouse\n"},
    {"verb",
     "v",
     {{"fly", {"travel through the air"}},
      {"saw", {"cut with a saw"}},
      {"see", {"perceive by sight", "understand"}},
      {"hope", {"expect and wish"}},
      {"walk", {"use one's feet to advance"}},
      {"try", {"make an effort"}},
      {"wash", {"clean with water"}}},
     "saw see\n"},
    {"adj",
     "a",
     {{"happy", {"enjoying well-being"}},
      {"glad", {"showing joy"}},
      {"large", {"above average in size"}},
      {"big", {"above average in size or number"}},
      {"fast", {"acting with speed"}}},
     "bigger big\n"},
    {"adv", "r", {{"fast", {"quickly"}}}, ""},
};

// Printed lines rather than Sense values, so a failure shows readable text.
std::vector<std::string> Lines(const std::vector<Sense> &senses) {
  std::vector<std::string> lines;
  for (const Sense &s : senses) lines.push_back(SenseLine(s));
  return lines;
}

TEST(Definitions, BaseFormsFollowExceptionsThenDetachmentRulesInPartOfSpeechOrder) {
  DefinitionsDatabase db;
  // MissingText is printed only when the open fails, naming what could not be found.
  ASSERT_TRUE(db.OpenDatabase(WriteDatabase(Fixture))) << db.MissingText();
  using L = std::vector<std::string>;
  const struct {
    const char *Word;
    L Expected;
  } cases[] = {
      {"cars", {"CAR (noun)  - a motor vehicle", "CAR (noun)  - a cabin for elevator passengers"}},
      {"Glasses", {"GLASS (noun)  - a brittle material"}},
      {"boxes", {"BOX (noun)  - a container"}},
      {"waltzes", {"WALTZ (noun)  - a ballroom dance"}},
      {"churches", {"CHURCH (noun)  - a place of worship"}},
      {"bushes", {"BUSH (noun)  - a low woody plant"}},
      {"women", {"WOMAN (noun)  - an adult female person"}},
      {"mice", {"MOUSE (noun)  - a small rodent"}},
      // several base forms: the exception first, then the rules' results in rule order
      {"axes",
       {"AXIS (noun)  - a straight line", "AXE (noun)  - an edge tool",
        "AX (noun)  - an edge tool (US)"}},
      // noun and verb; the word itself before the exception
      {"saw",
       {"SAW (noun)  - hand tool for cutting", "SAW (verb)  - cut with a saw",
        "SEE (verb)  - perceive by sight", "SEE (verb)  - understand"}},
      {"flies", {"FLY (noun)  - two-winged insect", "FLY (verb)  - travel through the air"}},
      {"hopes", {"HOPE (verb)  - expect and wish"}},
      {"tries", {"TRY (verb)  - make an effort"}},
      {"washes", {"WASH (verb)  - clean with water"}},
      {"hoped", {"HOPE (verb)  - expect and wish"}},
      {"walked", {"WALK (verb)  - use one's feet to advance"}},
      {"hoping", {"HOPE (verb)  - expect and wish"}},
      {"walking", {"WALK (verb)  - use one's feet to advance"}},
      {"larger", {"LARGE (adjective)  - above average in size"}},
      {"bigger", {"BIG (adjective)  - above average in size or number"}},
      {"glad", {"GLAD (adjective)  - showing joy"}},
      {"fast", {"FAST (adjective)  - acting with speed", "FAST (adverb)  - quickly"}},
      // a collocation: blanks become "_" for the look-up and show as blanks
      {"Ice Cream", {"ICE CREAM (noun)  - frozen dessert"}},
      {"unknown", {}},
      {"", {}},
  };
  // An unknown word and the empty text both give no senses.
  for (const auto &c : cases) EXPECT_EQ(Lines(db.LookUpWord(c.Word)), c.Expected) << c.Word;
}

// One missing exception file is enough for the whole open to fail.
TEST(Definitions, AMissingDatabaseSaysWhatWasLookedForAndWhere) {
  const std::string folder = WriteDatabase(Fixture);
  std::filesystem::remove(folder + "/verb.exc");
  DefinitionsDatabase db;
  EXPECT_FALSE(db.OpenDatabase(folder));
  EXPECT_NE(db.MissingText().find("verb.exc"), std::string::npos);
  EXPECT_NE(db.MissingText().find("wordnet-base"), std::string::npos);
  // After the failed open, look-ups return nothing even for a word the files hold.
  EXPECT_TRUE(db.LookUpWord("car").empty());

  // With several folders, the message names each folder tried when all of them fail.
  EXPECT_FALSE(db.OpenDatabase(std::vector<std::string>{folder, folder + "/none"}));
  EXPECT_NE(db.MissingText().find(folder + "/none"), std::string::npos);
  EXPECT_NE(db.MissingText().find("WordNet 3.0"), std::string::npos);
}

TEST(Definitions, LookUpTextIsThePartBeforeTheWeightOrAPrefixList) {
  std::string asked;
  // The callback records the prefix and count it was asked for, so the test can tell whether the
  // prefix search ran.
  const auto prefix = [&](const std::string &p, int n) {
    asked = p + "/" + std::to_string(n);
    return std::vector<std::string>{"COMPUTE", "COMPUTER"};
  };
  // A plain entry loses its leading blanks and its " (1)" weight, and the callback is not called.
  EXPECT_EQ(DefinitionLookupWords("  HAPPY (1)", prefix), std::vector<std::string>{"HAPPY"});
  EXPECT_EQ(asked, "");
  // A wildcard entry asks for the words starting with the part before the first "*", with a count
  // of 50, and returns what the callback gives.
  EXPECT_EQ(DefinitionLookupWords("COMPUT*? * (2)", prefix),
            (std::vector<std::string>{"COMPUTE", "COMPUTER"}));
  EXPECT_EQ(asked, "COMPUT/50");
}

// Debian's wordnet-base, when installed.
TEST(Definitions, DebianWordNet) {
  DefinitionsDatabase db;
  // Skipped rather than failed where no WordNet folder is found.
  if (!db.OpenDatabase(DefaultWordNetFolders)) GTEST_SKIP() << db.MissingText();
  const std::vector<Sense> cars = db.LookUpWord("cars");
  ASSERT_EQ(cars.size(), 5u);
  for (const Sense &s : cars) EXPECT_EQ(s.Word + "/" + std::to_string(s.PartOfSpeech), "car/0");
  EXPECT_EQ(cars[0].Gloss.substr(0, 31), "a motor vehicle with four wheel");
  std::vector<std::string> saw;
  // Consecutive senses with the same word and part of speech collapse into one item, so the list
  // shows the order of the base forms.
  for (const Sense &s : db.LookUpWord("saw"))
    if (saw.empty() || saw.back() != s.Word + std::to_string(s.PartOfSpeech))
      saw.push_back(s.Word + std::to_string(s.PartOfSpeech));
  EXPECT_EQ(saw, (std::vector<std::string>{"saw0", "saw1", "see1"}));
}

}  // namespace
}  // namespace kelvanor::dict

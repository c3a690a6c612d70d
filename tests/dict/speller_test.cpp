#include "dict/speller.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/options.h"
#include "app/scripted_user_interface.h"
#include "dict_test_util.h"

namespace kelvanor::dict {
namespace {

using namespace testing;
namespace fs = std::filesystem;

class SpellerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = FreshFolder() + "/";
    fs::create_directories(Folder + "PROOF");
    for (const char *name : {"en_US.aff", "en_US.dic", "fr_FR.aff", "fr_FR.dic", "en_med_glut.dic"})
      fs::copy_file(TestDataPath(std::string("speller/") + name), Folder + "PROOF/" + name);
    Settings.Languages.assign(SpellerLanguages.size(), false);
  }
  void Tick(const std::string &box) {
    for (std::size_t i = 0; i < SpellerLanguages.size(); ++i)
      if (SpellerLanguages[i].Box == box) Settings.Languages[i] = true;
  }
  std::vector<std::string> Missing() {
    std::vector<std::string> boxes;
    for (const MissingDictionary &m : Speller.SetDictionaryOptions(Settings, Folder))
      boxes.push_back(m.Language->Box);
    return boxes;
  }

  std::string Folder;
  SpellerSettings Settings;
  dict::Speller Speller{{}};  // no system folder: only the hand-made dictionaries
  app::ScriptedUserInterface Ui;
};

TEST_F(SpellerTest, LanguagesAffixesEncodingsAndTheMedicalList) {
  Tick("American");
  Tick("French");
  Tick("Medical (English)");
  ASSERT_TRUE(Missing().empty());
  EXPECT_TRUE(Speller.OptionsSet());
  struct Case {
    const char *Word;
    bool Right;
  } cases[] = {
      {"cats", true},     {"unhappy", true}, {"isn't", true},
      {"na\xEFve", true}, {"caf\xE9", true},  // a UTF-8 dictionary asked in code page 1252
      {"tibias", true},                       // the medical list with the English affixes
      {"femur", true},    {"dgo", false},    {"cafe", false},
      {"unchat", false},  {"ca\x80", false},  // the euro sign has no place in ISO 8859-1: not
                                              // accepted, no failure
  };
  for (const Case &c : cases) EXPECT_EQ(Speller.IsCorrect(c.Word), c.Right) << c.Word;
  EXPECT_EQ(Speller.HunspellCalls, std::size(cases));
  Speller.IsCorrect("cats");
  EXPECT_EQ(Speller.HunspellCalls, std::size(cases)) << "each distinct word is asked once";

  const std::vector<std::string> dog = Speller.Suggest("dgo");
  ASSERT_FALSE(dog.empty());
  EXPECT_EQ(dog.front(), "dog");
  const std::vector<std::string> cafe = Speller.Suggest("cafe");
  EXPECT_NE(std::find(cafe.begin(), cafe.end(), "caf\xE9"), cafe.end());
}

TEST_F(SpellerTest, MissingDictionariesAreNamedWithTheirPackageAndTheCheckGoesOn) {
  Tick("American");
  Tick("British");
  Tick("Legal (English)");
  EXPECT_EQ(Missing(), (std::vector<std::string>{"British", "Legal (English)"}));
  EXPECT_FALSE(Speller.OptionsSet());
  EXPECT_TRUE(Speller.HasDictionary());
  EXPECT_TRUE(Speller.IsCorrect("dogs"));

  const std::vector<MissingDictionary> missing = Speller.SetDictionaryOptions(Settings, Folder);
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].Message(Folder),
            "en_GB.dic dictionary file not found!\nThe British dictionary comes with the Debian "
            "package hunspell-en-gb (or put en_GB.dic and its .aff file in " +
                Folder + "PROOF/).");
  EXPECT_EQ(missing[0].Address("https://packages.debian.org/stable/%s"),
            "https://packages.debian.org/stable/hunspell-en-gb");
  EXPECT_EQ(missing[1].Message(Folder).rfind("en_US_legal.dic dictionary file not found!\nNo "
                                             "Debian package provides",
                                             0),
            0u);
  EXPECT_EQ(missing[1].Address("https://packages.debian.org/stable/%s"), "");

  Settings.Languages.assign(SpellerLanguages.size(), false);
  Tick("German");
  EXPECT_EQ(Missing(), (std::vector<std::string>{"German"}));
  EXPECT_FALSE(Speller.HasDictionary());
}

TEST_F(SpellerTest, UserDictionaryAddsWordsWithAndWithoutConfirmation) {
  Tick("American");
  fs::remove_all(Folder + "PROOF/CUSTOM.DIC");
  Missing();
  EXPECT_FALSE(Speller.IsCorrect("Kelvanor"));
  Ui.Answers.push_back(app::Answer::No);
  EXPECT_FALSE(Speller.AddToUserDictionary("Kelvanor", Ui));
  EXPECT_FALSE(fs::exists(Folder + "PROOF/CUSTOM.DIC"));
  Ui.Answers.push_back(app::Answer::Yes);
  EXPECT_TRUE(Speller.AddToUserDictionary("Kelvanor", Ui));
  EXPECT_TRUE(Speller.IsCorrect("Kelvanor"));
  EXPECT_EQ(Ui.Log.size(), 2u);

  Settings.ConfirmAdd = false;
  Missing();
  EXPECT_TRUE(Speller.IsCorrect("Kelvanor")) << "loaded from CUSTOM.DIC";
  EXPECT_TRUE(Speller.AddToUserDictionary("Dor\xE9vel", Ui));
  EXPECT_EQ(Ui.Log.size(), 2u) << "no question without Confirm Add";
  EXPECT_EQ(ReadAll(Folder + "PROOF/CUSTOM.DIC"), "Kelvanor\r\nDor\xE9vel\r\n");

  // Unticked: the words are not used, but adding keeps the file's words.
  Settings.UserDict = false;
  Missing();
  EXPECT_FALSE(Speller.IsCorrect("Kelvanor"));
  EXPECT_TRUE(Speller.AddToUserDictionary("Zorp", Ui));
  EXPECT_EQ(ReadAll(Folder + "PROOF/CUSTOM.DIC"), "Kelvanor\r\nDor\xE9vel\r\nZorp\r\n");

  // The folder is created when missing.
  fs::remove_all(Folder + "PROOF");
  EXPECT_TRUE(Speller.AddToUserDictionary("Again", Ui));
  EXPECT_EQ(ReadAll(Folder + "PROOF/CUSTOM.DIC"), "Again\r\n");
}

TEST(SpellWords, ApostrophesBelongOnlyBetweenLetters) {
  const std::string text = "isn't 'quoted' rock'n'roll o' x42y 'tis na\xEFve--ok";
  std::vector<std::string> words;
  for (SpellWord w = NextSpellWord(text, 0); w.Length > 0;
       w = NextSpellWord(text, w.Offset + w.Length))
    words.push_back(text.substr(w.Offset, w.Length));
  EXPECT_EQ(words, (std::vector<std::string>{"isn't", "quoted", "rock'n'roll", "o", "x42y", "tis",
                                             "na\xEFve", "ok"}));
}

TEST_F(SpellerTest, IgnoreOptions) {
  Tick("American");
  struct Case {
    const char *Word;
    bool IgnoreUpper, IgnoreNumbers, Skipped;
  } cases[] = {
      {"NATO", true, false, true},  {"NATO", false, false, false}, {"B52", true, false, true},
      {"b52", false, true, true},   {"b52", false, false, false},  {"1999", false, false, false},
      {"1999", true, false, false},  // no letters: not an upper-case word
      {"Nato", true, false, false},
  };
  for (const Case &c : cases) {
    Settings.IgnoreUppercase = c.IgnoreUpper;
    Settings.IgnoreNumbers = c.IgnoreNumbers;
    Missing();
    EXPECT_EQ(Speller.Skips(c.Word), c.Skipped) << c.Word << c.IgnoreUpper << c.IgnoreNumbers;
  }
}

// Debian's own dictionary: contractions are words, quotation marks stay outside them.
TEST(DebianEnglish, ContractionsAreAcceptedAndQuotesStayOutside) {
  if (!fs::exists("/usr/share/hunspell/en_US.dic")) GTEST_SKIP() << "hunspell-en-us missing";
  const std::string folder = FreshFolder() + "/";
  dict::Speller speller;
  SpellerSettings settings;
  settings.Languages.assign(SpellerLanguages.size(), false);
  settings.Languages[0] = true;
  ASSERT_TRUE(speller.SetDictionaryOptions(settings, folder).empty());
  const std::string text = "It isn't so; 'doesn't' we've couldn't, \"teh\" she'd";
  std::vector<std::string> unknown;
  for (SpellWord w = NextSpellWord(text, 0); w.Length > 0;
       w = NextSpellWord(text, w.Offset + w.Length)) {
    const std::string word = text.substr(w.Offset, w.Length);
    if (!speller.IsCorrect(word)) unknown.push_back(word);
  }
  EXPECT_EQ(unknown, (std::vector<std::string>{"teh"}));
}

}  // namespace
}  // namespace kelvanor::dict

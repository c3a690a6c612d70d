#include "dict/speller_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>

#include "core/text.h"
#include "dict/speller.h"
#include "dict_test_util.h"

namespace kelvanor::dict {
namespace {

using namespace testing;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// One small dictionary written with each kind of flag: the rules and stems are the same, so every
// kind must list the same words. `@x` in the templates stands for the flag named x.
const char *AffixTemplate =
    "SET %ENC%\n"
    "%FLAG%"
    "NOSUGGEST @!\n"
    "ONLYINCOMPOUND @c\n"
    "FORBIDDENWORD @f\n"
    "NEEDAFFIX @n\n"
    "\n"
    "PFX @U Y 1\n"
    "PFX @U 0 un .\n"
    "\n"
    "PFX @R N 1\n"
    "PFX @R 0 re .\n"
    "\n"
    "SFX @S Y 3\n"
    "SFX @S y ies [^aeiou]y\n"
    "SFX @S 0 s [aeiou]y\n"
    "SFX @S 0 s [^y]\n"
    "\n"
    "SFX @E Y 4\n"
    "SFX @E 0 d e\n"
    "SFX @E y ied [^aeiou]y\n"
    "SFX @E 0 ed [^ey]\n"
    "SFX @E 0 ed [aeiou]y\n"
    "\n"
    "SFX @G N 2\n"
    "SFX @G e ing e\n"
    "SFX @G 0 ing [^e]\n";

const char *WordTemplate =
    "11\n"
    "happy/@U\n"
    "try/@S@E@R\n"
    "play/@S@E@U\n"
    "compute/@E@G@R\n"
    "Tryon\n"
    "secret/@!@S\n"  // NOSUGGEST: none of its forms
    "xth/@c\n"       // only in compounds
    "tryst/@f\n"     // forbidden
    "trek/@n@S\n"    // needs an affix: left out as a stem flagged so
    "%NAIVE%/@S\n"
    "e\\/mail/@S\n";  // an escaped slash belongs to the word

struct FlagKind {
  const char *Name;
  const char *FlagLine;
  std::map<char, std::string> Flags;
  bool Utf8;
};

std::string Fill(std::string text, const FlagKind &kind) {
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) {
    std::string flag = kind.Flags.at(text[at + 1]);
    // Numeric flags are separated by commas within one stem's list.
    if (kind.Flags.at('U') == "1" && at > 0 && text[at - 1] != ' ' && text[at - 1] != '/')
      flag = "," + flag;
    text.replace(at, 2, flag);
  }
  auto replace = [&](const std::string &key, const std::string &value) {
    if (const std::size_t at = text.find(key); at != std::string::npos)
      text.replace(at, key.size(), value);
  };
  replace("%ENC%", kind.Utf8 ? "UTF-8" : "ISO8859-1");
  replace("%FLAG%", kind.FlagLine);
  replace("%NAIVE%", kind.Utf8 ? "na\xC3\xAFve" : "na\xEFve");
  return text;
}

TEST(DictionaryWordsTest, EveryFlagKindListsTheSameWords) {
  const std::vector<FlagKind> kinds = {
      {"char",
       "",
       {{'!', "!"},
        {'c', "c"},
        {'f', "f"},
        {'n', "n"},
        {'U', "U"},
        {'R', "R"},
        {'S', "S"},
        {'E', "E"},
        {'G', "G"}},
       false},
      {"long",
       "FLAG long\n",
       {{'!', "!!"},
        {'c', "Cc"},
        {'f', "Ff"},
        {'n', "Nn"},
        {'U', "Un"},
        {'R', "Re"},
        {'S', "Ss"},
        {'E', "Ed"},
        {'G', "Ng"}},
       false},
      {"num",
       "FLAG num\n",
       {{'!', "900"},
        {'c', "901"},
        {'f', "902"},
        {'n', "903"},
        {'U', "1"},
        {'R', "2"},
        {'S', "30"},
        {'E', "4"},
        {'G', "5"}},
       false},
      {"UTF-8",
       "FLAG UTF-8\n",
       {{'!', "\xE2\x80\xA0"},
        {'c', "\xC3\xA7"},
        {'f', "\xC6\x92"},
        {'n', "\xC3\xB1"},
        {'U', "\xC3\x9C"},
        {'R', "\xC2\xAE"},
        {'S', "\xC3\x9F"},
        {'E', "\xC3\xA9"},
        {'G', "\xC4\x9F"}},
       true},
  };
  struct Case {
    const char *Prefix;
    std::size_t Limit;
    Words Expected;
  } cases[] = {
      // A suffix that strips letters cuts into the prefix ("try" + "ies").
      {"tri", 50, {"tried", "tries"}},
      // A suffix that strips nothing carries the form past the stem's end, also after a prefix.
      {"plays", 50, {"plays"}},
      {"unplaye", 50, {"unplayed"}},
      // Case is ignored in the comparison, kept in the words; list order puts "try" first.
      {"TRY", 50, {"try", "Tryon"}},
      // A cross product: the prefix "un" on the suffixed forms, and the condition [aeiou]y.
      {"unp", 50, {"unplay", "unplayed", "unplays"}},
      // "re" allows no cross product: "recompute" and "retry", not "recomputed".
      {"re", 50, {"recompute", "retry"}},
      // The rule e -> ing strips the final e; the limit keeps the first words of the list order.
      {"comput", 50, {"compute", "computed", "computing"}},
      {"comput", 2, {"compute", "computed"}},
      {"unh", 50, {"unhappy"}},
      {"ha", 50, {"happy"}},  // [^y] keeps "happys" out, and "happy" has no S
      // Flagged stems give nothing.
      {"sec", 50, {}},
      {"xt", 50, {}},
      {"trys", 50, {}},
      {"tre", 50, {}},
      {"NA\xCF", 50, {"na\xEFve", "na\xEFves"}},  // read in the file's encoding, given in 1252
      {"e/", 50, {"e/mail", "e/mails"}},
      {"zz", 50, {}},
  };
  const std::string folder = FreshFolder() + "/";
  for (const FlagKind &kind : kinds) {
    SCOPED_TRACE(kind.Name);
    WriteAll(folder + "t.aff", Fill(AffixTemplate, kind));
    WriteAll(folder + "t.dic", Fill(WordTemplate, kind));
    const DictionaryWords words(folder + "t.aff", {folder + "t.dic"});
    for (const Case &c : cases)
      EXPECT_EQ(words.WordsWithPrefix(c.Prefix, c.Limit), c.Expected) << c.Prefix;
  }
}

TEST(DictionaryWordsTest, SpellerAsksItsMainDictionaryWithTheWordListsAddedToIt) {
  const std::string folder = FreshFolder() + "/";
  fs::create_directories(folder + "PROOF");
  for (const char *name : {"en_US.aff", "en_US.dic", "en_med_glut.dic"})
    fs::copy_file(TestDataPath(std::string("speller/") + name), folder + "PROOF/" + name);
  Speller speller{{}};
  EXPECT_TRUE(speller.WordsWithPrefix("ca", 50).empty());  // no dictionary loaded
  SpellerSettings settings;
  settings.Languages.assign(SpellerLanguages.size(), false);
  settings.Languages[0] = true;  // American
  settings.Languages[4] = true;  // Medical, added to the American dictionary
  ASSERT_TRUE(speller.SetDictionaryOptions(settings, folder).empty());
  EXPECT_EQ(speller.WordsWithPrefix("ca", 50), (Words{"cat", "cats"}));
  EXPECT_EQ(speller.WordsWithPrefix("tib", 50), (Words{"tibia", "tibias"}));
  EXPECT_EQ(speller.WordsWithPrefix("UN", 50), (Words{"unhappy"}));
}

TEST(DictionaryWordsTest, DebiansAmericanDictionaryGivesTheFormsThatStripLetters) {
  if (!fs::exists("/usr/share/hunspell/en_US.dic")) GTEST_SKIP() << "hunspell-en-us not installed";
  const DictionaryWords words("/usr/share/hunspell/en_US.aff", {"/usr/share/hunspell/en_US.dic"});
  const Words comput = words.WordsWithPrefix("comput", 50);
  for (const char *form : {"compute", "computed", "computes", "computing", "computer", "computers"})
    EXPECT_NE(std::find(comput.begin(), comput.end(), form), comput.end()) << form;
  const Words happi = words.WordsWithPrefix("happi", 50);  // happy -> happier, happiness...
  for (const char *form : {"happier", "happiest", "happily", "happiness"})
    EXPECT_NE(std::find(happi.begin(), happi.end(), form), happi.end()) << form;
  EXPECT_TRUE(std::is_sorted(comput.begin(), comput.end(), [](const auto &a, const auto &b) {
    return core::CompareText(a, b) < 0;
  }));
}

// Debian's en_US against Hunspell's own expansion: the lists in tests/data/dict/en_US_prefixes.txt
// are unmunch's forms less those of the flagged stems (make_unmunch_reference.py). Asked through
// the speller, as the suggestions and the definitions window ask.
TEST(DictionaryWordsTest, DebiansAmericanDictionaryListsWhatUnmunchLists) {
  const std::string reference = ReadAll(TestDataPath("dict/en_US_prefixes.txt"));
  ASSERT_FALSE(reference.empty());
  // The header names the sha256 of the .dic, then of the .aff, the reference was made from.
  const std::string dic = "/usr/share/hunspell/en_US.dic", aff = "/usr/share/hunspell/en_US.aff";
  if (!fs::exists(dic) || !fs::exists(aff)) GTEST_SKIP() << "hunspell-en-us not installed";
  const std::size_t second = reference.find("\n# ") + 3, third = reference.find("\n# ", second) + 3;
  if (Sha256(dic) != reference.substr(second, 64) || Sha256(aff) != reference.substr(third, 64))
    GTEST_SKIP() << "the installed en_US is not the one the unmunch reference was made from";

  std::vector<std::pair<std::string, Words>> lists;  // prefix, forms
  std::istringstream in(reference);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[')
      lists.push_back({line.substr(1, line.find(']') - 1), {}});
    else
      lists.back().second.push_back(core::Utf8ToCp1252(line));
  }
  ASSERT_EQ(lists.size(), 13u);

  Speller speller;
  SpellerSettings settings;
  settings.Languages.assign(SpellerLanguages.size(), false);
  settings.Languages[0] = true;  // American
  ASSERT_TRUE(speller.SetDictionaryOptions(settings, FreshFolder()).empty());
  const auto before = [](const std::string &a, const std::string &b) {
    return core::CompareText(a, b) < 0;
  };
  for (auto &[prefix, expected] : lists) {
    SCOPED_TRACE(prefix);
    std::sort(expected.begin(), expected.end(), before);
    const Words got = speller.WordsWithPrefix(prefix, 1000000);
    Words missing, extra;
    std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(),
                        std::back_inserter(missing), before);
    std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra), before);
    EXPECT_EQ(missing, Words{}) << "unmunch lists these, the program does not";
    EXPECT_EQ(extra, Words{}) << "the program lists these, unmunch does not";
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "same words, another order";
    // The limit keeps the first words of that order.
    const Words first = speller.WordsWithPrefix(prefix, 7);
    EXPECT_EQ(first, Words(expected.begin(),
                           expected.begin() + std::min<std::size_t>(7, expected.size())));
  }
}

TEST(DictionaryWordsTest, UnreadableFilesThrow) {
  EXPECT_THROW(DictionaryWords("/nonexistent/x.aff", {"/nonexistent/x.dic"}), std::runtime_error);
}

}  // namespace
}  // namespace kelvanor::dict

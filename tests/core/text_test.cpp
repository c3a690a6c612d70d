#include "core/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelvanor::core {
namespace {

// Test texts are written in UTF-8 and turned into code page 1252 here.
std::string A(std::string_view utf8) {
  return Utf8ToCp1252(utf8);
}

// The collation rules, each as a pair that must sort in the order given.
TEST(CollationTest, RulesTable) {
  struct Case {
    const char *first;
    const char *second;
    const char *rule;
  };
  const Case cases[] = {
      {"the", "The", "lower case before upper case for the same letters"},
      {"a", "A", "lower case before upper case"},
      {"A", "b", "letters by alphabet before case"},
      {"Ab", "ac", "the letters decide before case"},
      {"e", "é", "unaccented before accented"},
      {"é", "f", "accented letter beside its base letter"},
      {"éa", "eb", "base letters decide before accents"},
      {"é", "É", "lower before upper for an accented letter"},
      {"É", "ê", "accent decides before case"},
      {"!", "0", "\"!\" before digits"},
      {"!", "a", "\"!\" before letters"},
      {"!", "_", "\"!\" before \"_\""},
      {"9", "a", "digits before letters"},
      {"_", "0", "\"_\" before digits"},
      {"0", "1", "digits in order"},
      {"10", "2", "digits compare as text, not as numbers"},
      {"", "a", "empty text first"},
      {"ab", "abc", "a prefix before its longer text"},
      {"z", "þ", "thorn after z"},
      {"s", "ß", "sharp s beside s"},
      {"ß", "t", "sharp s before t"},
      {"o", "œ", "oe ligature beside o"},
      {"y", "ÿ", "y diaeresis beside y"},
      {"ÿ", "Ÿ", "lower before upper for y diaeresis"},
      {"\x01", " ", "control characters before everything"},
      {" ", "!", "blank before \"!\""},
  };
  for (const Case &c : cases) {
    const std::string a = A(c.first), b = A(c.second);
    EXPECT_LT(CompareText(a, b), 0) << c.rule << ": " << c.first << " < " << c.second;
    EXPECT_GT(CompareText(b, a), 0) << c.rule << ": " << c.second << " > " << c.first;
  }
}

TEST(CollationTest, TotalOrderOverAllSingleBytesAndPairs) {
  std::vector<std::string> texts;
  for (int b = 1; b < 256; ++b) {
    texts.emplace_back(1, static_cast<char>(b));
    texts.push_back(std::string(1, static_cast<char>(b)) + "a");
  }
  for (const auto &x : texts) {
    EXPECT_EQ(CompareText(x, x), 0);
    for (const auto &y : texts) {
      if (x == y) continue;
      const int xy = CompareText(x, y), yx = CompareText(y, x);
      ASSERT_NE(xy, 0) << "different texts compare equal";
      ASSERT_EQ(xy<0, yx> 0) << "antisymmetry";
    }
  }
  // Transitivity shows as a sort that agrees with every pairwise comparison.
  std::sort(texts.begin(), texts.end(),
            [](const std::string &x, const std::string &y) { return CompareText(x, y) < 0; });
  for (size_t i = 1; i < texts.size(); ++i) {
    ASSERT_LT(CompareText(texts[i - 1], texts[i]), 0);
  }
}

TEST(CollationTest, NoCaseVariant) {
  EXPECT_EQ(CompareTextNoCase("the", "THE"), 0);
  EXPECT_EQ(CompareTextNoCase(A("Élan"), A("éLAN")), 0);
  EXPECT_LT(CompareTextNoCase(A("elan"), A("élan")), 0);  // accents still count
  EXPECT_LT(CompareTextNoCase("Apple", "banana"), 0);
  EXPECT_GT(CompareTextNoCase("b", "A"), 0);
}

TEST(TextCaseTest, UpperAndLowerCase) {
  const struct {
    const char *lower, *upper;
  } pairs[] = {{"abcxyz", "ABCXYZ"}, {"é", "É"}, {"ÿ", "Ÿ"}, {"œ", "Œ"},
               {"š", "Š"},           {"ž", "Ž"}, {"ñ", "Ñ"}, {"þ", "Þ"}};
  for (const auto &p : pairs) {
    EXPECT_EQ(UpperCase(A(p.lower)), A(p.upper)) << p.lower;
    EXPECT_EQ(LowerCase(A(p.upper)), A(p.lower)) << p.upper;
  }
  // Characters without a case partner stay as they are.
  for (const char *same : {"ß", "µ", "ª", "º", "ƒ", "÷", "×", "123 !_"}) {
    EXPECT_EQ(UpperCase(A(same)), A(same)) << same;
    EXPECT_EQ(LowerCase(A(same)), A(same)) << same;
  }
  EXPECT_EQ(UpperChar('q'), 'Q');
  EXPECT_EQ(LowerChar('Q'), 'q');
}

// Whole texts are upper-cased a block at a time: every character, in every position of a block
// of plain ASCII or of one holding characters from 0x80 up, agrees with the one-character mapping.
TEST(TextCaseTest, WholeTextsAgreeWithTheCharacterMapping) {
  std::string ascii, all;
  for (int c = 0; c < 128; ++c) ascii += static_cast<char>(c);
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (std::size_t offset = 0; offset <= 16; ++offset) {
    const std::string text = std::string(offset, 'm') + ascii + all + ascii + "tail";
    std::string expected = text;
    for (char &c : expected) c = UpperChar(c);
    EXPECT_EQ(UpperCase(text), expected) << offset;
    std::string inPlace = text;
    UpperCaseInPlace(inPlace);
    EXPECT_EQ(inPlace, expected) << offset;
  }
}

TEST(TextCaseTest, LetterTest) {
  for (const char *letters : {"aZ", "éÉÿŸœŒšžßªºƒµþÞðÐæ"}) {
    for (char c : A(letters)) EXPECT_TRUE(IsLetter(c)) << static_cast<int>(c);
  }
  for (const char *others : {"09 !_-'.", "×÷¹²³¼€©®°±«»"}) {
    for (char c : A(others)) EXPECT_FALSE(IsLetter(c)) << static_cast<int>(c);
  }
}

TEST(TextConversionTest, Cp1252AndUtf8) {
  EXPECT_EQ(Cp1252ToUtf8("\x80\x9C\xE9\xFF"), "€œéÿ");
  EXPECT_EQ(Utf8ToCp1252("€œéÿ plain"), "\x80\x9C\xE9\xFF plain");
  // Every byte survives the round trip, the five undefined ones included.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
  // Characters outside the code page and malformed UTF-8 become "?".
  EXPECT_EQ(Utf8ToCp1252("α→x"), "??x");
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");          // truncated sequence at the end
  EXPECT_EQ(Utf8ToCp1252("\x80z"), "?z");          // stray continuation byte
  EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "??");       // overlong form
  EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80"), "???");  // surrogate
}

TEST(TextConversionTest, Oem437AndCp1252) {
  // The characters a text tree is drawn with turn into readable ASCII.
  EXPECT_EQ(OemToAnsi("\xC4\xB3\xBF\xD9\xB4\xC3\xC5\xDA\xC2"), "-|+++++++");
  EXPECT_EQ(OemToAnsi("word \xC4\xC4\xC4\xBF"), "word ---+");
  // Letters move between the two code pages.
  EXPECT_EQ(OemToAnsi("\x82\x81\x8A\xE1\xA4"), A("éüèßñ"));
  EXPECT_EQ(AnsiToOem(A("éüèßñ plain")), "\x82\x81\x8A\xE1\xA4 plain");
  EXPECT_EQ(OemToAnsi(AnsiToOem(A("Kelvanor à l'été"))), A("Kelvanor à l'été"));
  // No equivalent in OEM 437.
  EXPECT_EQ(AnsiToOem(A("€")), "?");
}

}  // namespace
}  // namespace kelvanor::core

#include "kwic/context_cuts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kelvanor::kwic {
namespace {

engine::TextScanner ScannerWith(bool braces = false, bool ignoreBrackets = false,
                                bool onlyBrackets = false) {
  engine::ScannerOptions options;
  options.InBraces = braces;
  options.IgnoreBracket = ignoreBrackets;
  options.InBracket = onlyBrackets;
  return engine::TextScanner(options);
}

TEST(ContextCutsTest, ExamplesOfTheRules) {
  const engine::TextScanner scanner = ScannerWith();
  const WindowScan scan{scanner};
  // The period after "Mr" ends a sentence (a capital follows); the one after the initial "J"
  // does not.
  EXPECT_EQ(CutAfterLastBoundary("Mr. J. Smith went", SentenceRule, true), "J. Smith went");
  EXPECT_EQ(CutBeforeFirstBoundary(" went home. Then", SentenceRule, true), "went home.");
  // A period followed by a lower-case word is no sentence end while case is folded.
  EXPECT_EQ(CutAfterLastBoundary("etc. and so", SentenceRule, true), "etc. and so");
  EXPECT_EQ(CutAfterLastBoundary("etc. and so", SentenceRule, false), "and so");
  // In the after text a sentence mark followed by a line break is not a boundary; the before
  // text has its line breaks marked first, so there the mark is followed by a blank.
  EXPECT_EQ(CutBeforeFirstBoundary(" home.\r\nNext. Then", SentenceRule, true), "home.\r\nNext.");
  EXPECT_EQ(CutAfterLastBoundary(MarkLineBreaks("End.\r\nNext"), SentenceRule, true), "\xB6 Next");
  // The window of two words keeps the character beside it.
  EXPECT_EQ(KeepLastWords("a, b, c", 2, scan), "b, c");
  EXPECT_EQ(KeepFirstWords(" d, e, f", 2, scan), "d, e,");
  EXPECT_EQ(KeepFirstWords(" d", 2, scan), "d");
  EXPECT_EQ(MarkLineBreaks("a\r\nb\rc\nd"), "a \xB6 b\rc\nd");
  EXPECT_EQ(CutBeforeFirstBoundary(" one/two", SectionRule, true), "one");
  EXPECT_EQ(CutBeforeFirstBoundary(" one\r\ntwo", ParagraphRuleAfter, true), "one");
}

TEST(ContextCutsTest, WindowBeforeTheKeywordSkipsBracesLikeTheForwardScan) {
  // With braces skipped, the words inside braces stay out of the window and the words before an
  // opening brace come in, as a forward scan would see them.
  const engine::TextScanner scanner = ScannerWith(true);
  const WindowScan scan{scanner};
  EXPECT_EQ(KeepLastWords("one two {hidden words} three", 3, scan), "one two {hidden words} three");
  EXPECT_EQ(KeepLastWords("zero one two {hidden words} three", 2, scan),
            "two {hidden words} three");
  EXPECT_EQ(KeepFirstWords(" {hidden words} one two three", 2, scan), "{hidden words} one two");
}

TEST(ContextCutsTest, LongContextsKeepTheirEnds) {
  const engine::TextScanner scanner = ScannerWith();
  const WindowScan scan{scanner};
  std::string text(5000, 'x');
  text += " KEY ";
  text += std::string(5000, 'y');
  ContextSettings settings;
  const std::string before = BeforeCell(text, 5001, settings, true, scan);
  const std::string after = AfterCell(text, 5004, settings, true, scan);
  EXPECT_EQ(before, std::string(2000, 'x'));
  EXPECT_EQ(after, std::string(2000, 'y'));
}

// Random texts of the characters the cuts care about, against the rules applied to the whole
// before and after texts.
std::string RandomText(std::mt19937 &random, std::size_t length) {
  static const std::vector<std::string> pieces = {
      "word", "Word", "a", "J",  " ",    "  ",  "   ",       ".",  ". ",
      ". a",  ". B",  "!", "? ", "/",    ",",   "\r\n",      "\r", "\n",
      "{",    "}",    "[", "]",  "'tis", "x-y", "\xE9t\xE9", "42", "       "};
  std::string text;
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  while (text.size() < length) text += pieces[pick(random)];
  return text;
}

TEST(ContextCutsTest, CellsNearTheOccurrenceEqualTheRulesOnWholeTexts) {
  std::mt19937 random(20261215);
  const std::vector<engine::TextScanner> scanners = {
      ScannerWith(), ScannerWith(true), ScannerWith(false, true), ScannerWith(true, false, true)};
  int checked = 0;
  for (int round = 0; round < 160; ++round) {
    const std::size_t length = round % 8 == 0 ? 5000 + random() % 4000 : 1 + random() % 400;
    const std::string text = RandomText(random, length);
    const std::size_t start = random() % (text.size() + 1);
    const std::size_t end = std::min(text.size(), start + random() % 6);
    const engine::TextScanner &scanner = scanners[static_cast<std::size_t>(round) % 4];
    const WindowScan scan{scanner, round % 3 == 0, round % 5 == 0};
    for (int delimiter = 0; delimiter <= 4; ++delimiter)
      for (bool memo : {true, false})
        for (int window : {1, 2, 5, 50})
          for (bool within : {false, true}) {
            if (delimiter != DelimiterWindow && (window != 5 || within)) continue;
            ContextSettings settings{delimiter, window, within, round % 2 == 0};
            SCOPED_TRACE("round " + std::to_string(round) + " delimiter " +
                         std::to_string(delimiter) + " window " + std::to_string(window));
            ASSERT_EQ(BeforeCell(text, start, settings, memo, scan),
                      BeforeCellOfWholeText(std::string_view(text).substr(0, start), settings, memo,
                                            scan));
            ASSERT_EQ(
                AfterCell(text, end, settings, memo, scan),
                AfterCellOfWholeText(std::string_view(text).substr(end), settings, memo, scan));
            ++checked;
          }
  }
  EXPECT_GT(checked, 1000);
}

TEST(ContextCutsTest, ShortenedCellsArePrefixesAndSuffixesOfTheCells) {
  std::mt19937 random(7);
  const engine::TextScanner scanner = ScannerWith();
  const WindowScan scan{scanner};
  for (int round = 0; round < 60; ++round) {
    const std::string text = RandomText(random, 3000);
    const std::size_t at = random() % text.size();
    for (int delimiter = 0; delimiter <= 4; ++delimiter) {
      const ContextSettings settings{delimiter, 50, false, true};
      const std::string after = AfterCell(text, at, settings, true, scan);
      EXPECT_EQ(AfterCell(text, at, settings, true, scan, 100), after.substr(0, 100));
      const std::string before = BeforeCell(text, at, settings, true, scan);
      EXPECT_EQ(BeforeCell(text, at, settings, true, scan, 231),
                before.substr(before.size() > 231 ? before.size() - 231 : 0));
    }
  }
}

}  // namespace
}  // namespace kelvanor::kwic

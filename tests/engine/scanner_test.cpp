#include "engine/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvanor::engine {
namespace {

// Scans the fields of one record the way the counting run does: prepared text, state reset once
// per record, empty words skipped.
std::vector<std::string> ScanRecord(TextScanner &scanner, const std::vector<std::string> &fields) {
  std::vector<std::string> words;
  scanner.ResetState();
  for (const std::string &field : fields) {
    const std::string text = scanner.PrepareText(field);
    TextBuffer buffer(text);
    while (!buffer.Empty()) {
      const std::string_view word = scanner.NextWord(buffer);
      if (!word.empty()) {
        ++scanner.State.WordNo;
        words.emplace_back(word);
      }
    }
  }
  return words;
}

std::vector<std::string> Scan(const ScannerOptions &options, const std::string &text) {
  TextScanner scanner(options);
  return ScanRecord(scanner, {text});
}

using Words = std::vector<std::string>;

ScannerOptions With(void (*change)(ScannerOptions &)) {
  ScannerOptions options;
  change(options);
  return options;
}

struct WordCase {
  const char *name;
  ScannerOptions options;
  std::string text;
  Words expected;
};

TEST(TextScanner, WordsFollowTheCharacterClassesAndSpanOptions) {
  const ScannerOptions defaults;
  const ScannerOptions numeric = With([](ScannerOptions &o) { o.ProcessNumeric = true; });
  const ScannerOptions braces = With([](ScannerOptions &o) { o.InBraces = true; });
  const ScannerOptions only = With([](ScannerOptions &o) { o.InBracket = true; });
  const ScannerOptions ignore = With([](ScannerOptions &o) { o.IgnoreBracket = true; });
  const ScannerOptions exact = With([](ScannerOptions &o) { o.CaseSensitive = true; });
  const std::vector<WordCase> cases = {
      {"defaults",
       defaults,
       "It's a well-known fact: 42 cats.",
       {"IT'S", "A", "WELL-KNOWN", "FACT", "CATS"}},
      {"numeric",
       numeric,
       "It's a well-known fact: 42 cats.",
       {"IT'S", "A", "WELL-KNOWN", "FACT", "42", "CATS"}},
      {"leading apostrophe", defaults, "'tis", {"TIS"}},
      {"leading hyphen", defaults, "-ABC", {"ABC"}},
      {"trailing hyphen", defaults, "ABC-", {"ABC-"}},
      {"digits separate", defaults, "abc123def", {"ABC", "DEF"}},
      {"case kept", exact, "Mixed Case", {"Mixed", "Case"}},
      {"accented letters", defaults, "caf\xe9 \xe9t\xe9", {"CAF\xc9", "\xc9T\xc9"}},
      {"braces skipped", braces, "{note} word", {"WORD"}},
      {"braces read", defaults, "{note} word", {"NOTE", "WORD"}},
      {"brace then inner char", braces, "{x}-abc", {"ABC"}},
      {"only brackets", only, "a [b c] d", {"B", "C"}},
      {"only brackets, no bracket", only, "a b c", {}},
      {"only brackets, several spans", only, "a [b] c [d] e", {"B", "D"}},
      {"only brackets, braces inside", only, "[x {y} z]", {"X", "Z"}},
      {"only brackets and braces skipped",
       With([](ScannerOptions &o) {
         o.InBracket = true;
         o.InBraces = true;
       }),
       "[x {y} z] w",
       {"X", "Z"}},
      {"brackets ignored", ignore, "a [b c] d", {"A", "D"}},
      {"unclosed bracket ignored to the end", ignore, "a [b c d", {"A"}},
      {"valid character inside a word",
       With([](ScannerOptions &o) { o.ValidChar2 = "."; }),
       "e.g. x",
       {"E.G.", "X"}},
  };
  for (const WordCase &c : cases) EXPECT_EQ(Scan(c.options, c.text), c.expected) << c.name;
}

struct CounterCase {
  const char *name;
  std::string text;
  int paragraphs;
  int sentences;
  int sections;
};

TEST(TextScanner, CountersMoveOnlyOnSkippedCharacters) {
  const std::vector<CounterCase> cases = {
      {"stop and blank", "End. Next", 1, 2, 1},
      {"stop without blank", "End.Next", 1, 1, 1},
      {"stop before a line end", "End.\r\nNext", 2, 1, 1},
      {"stop ends the text", "End.", 1, 2, 1},
      {"question and exclamation", "Why? Now! Yes", 1, 3, 1},
      {"sections", "a / b / c", 1, 1, 3},
      {"line feed alone is no paragraph", "a\nb", 1, 1, 1},
  };
  for (const CounterCase &c : cases) {
    TextScanner scanner;
    ScanRecord(scanner, {c.text});
    EXPECT_EQ(scanner.State.ParagraphNo, c.paragraphs) << c.name;
    EXPECT_EQ(scanner.State.SentenceNo, c.sentences) << c.name;
    EXPECT_EQ(scanner.State.SectionNo, c.sections) << c.name;
  }
  // A "." that belongs to a word (listed among the valid characters) ends no sentence.
  ScannerOptions dot;
  dot.ValidChar2 = ".";
  TextScanner scanner(dot);
  ScanRecord(scanner, {"End. Next."});
  EXPECT_EQ(scanner.State.SentenceNo, 1);
}

TEST(TextScanner, StateSpansTheFieldsOfARecordAndResetsPerRecord) {
  ScannerOptions options;
  options.InBraces = true;
  TextScanner scanner(options);
  // A brace opened in one field hides the next field of the same record...
  EXPECT_EQ(ScanRecord(scanner, {"one {two", "three } four"}), (Words{"ONE", "FOUR"}));
  // ...but a brace never closed hides the rest of its record only.
  EXPECT_EQ(ScanRecord(scanner, {"a {b c"}), (Words{"A"}));
  EXPECT_EQ(ScanRecord(scanner, {"d e"}), (Words{"D", "E"}));
  EXPECT_EQ(scanner.State.WordNo, 2);
}

TEST(TextScanner, PeekLeavesTheMainScanUntouched) {
  ScannerOptions options;
  options.InBraces = true;
  TextScanner scanner(options);
  const std::string text = "ICE {x} CREAM. [Y]";
  TextBuffer buffer(text);
  EXPECT_EQ(scanner.NextWord(buffer), "ICE");
  LookAhead ahead = scanner.StartLookAhead(buffer);
  EXPECT_EQ(scanner.PeekNonEmptyWord(ahead), "CREAM");
  EXPECT_EQ(scanner.PeekNonEmptyWord(ahead), "Y");
  EXPECT_EQ(scanner.PeekNonEmptyWord(ahead), "");
  EXPECT_TRUE(ahead.Buffer.Empty());
  EXPECT_FALSE(scanner.State.InBraceSpan);
  EXPECT_FALSE(scanner.State.InBracketSpan);
  EXPECT_EQ(scanner.State.SentenceNo, 1);
  EXPECT_EQ(buffer.Rest(), " {x} CREAM. [Y]");
  std::vector<std::string> rest;
  while (!buffer.Empty())
    if (auto w = scanner.NextWord(buffer); !w.empty()) rest.emplace_back(w);
  EXPECT_EQ(rest, (Words{"CREAM", "Y"}));
  EXPECT_EQ(scanner.State.SentenceNo, 2);
}

TEST(TextScanner, ScansAWholeLargeTextAcrossFarSkips) {
  ScannerOptions options;
  options.InBracket = true;
  TextScanner scanner(options);
  // The next bracket lies megabytes away: the skip looks through the whole text.
  std::string text(3'000'000, 'x');
  text += " [found] ";
  text += std::string(1'000'000, ' ');
  text += "[last]";
  EXPECT_EQ(ScanRecord(scanner, {text}), (Words{"FOUND", "LAST"}));
}

}  // namespace
}  // namespace kelvanor::engine

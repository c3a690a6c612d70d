// The scanner against a plain character-by-character walker of the same rules, over generated
// texts and every option: the same words at the same positions, the same read position and the
// same state after every call, for the main scan and for look-aheads.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "engine/scanner.h"

namespace kelvanor::engine {
namespace {

// The rules written out one character at a time.
class Walker {
 public:
  // Start and Continue cover all 256 byte values: a word starts on a letter, or on a digit when
  // ProcessNumeric is set, and goes on through those or any ValidChar2 character other than space,
  // so with "_'-" the text "word-x" is one word and with "" it is two.
  explicit Walker(const ScannerOptions &o) : Options(o) {
    for (int i = 0; i < 256; ++i) {
      const char c = static_cast<char>(i);
      const bool digit = c >= '0' && c <= '9';
      Start[i] = core::IsLetter(c) || (digit && o.ProcessNumeric);
      Continue[i] = Start[i];
    }
    for (char c : o.ValidChar2)
      if (c != ' ') Continue[static_cast<unsigned char>(c)] = true;
    // In bracket-only mode words count only inside [...], and IgnoreBracket turns that mode off.
    OnlyBrackets = o.InBracket && !o.IgnoreBracket;
  }

  // Case folding is done up front on a copy, so Scan compares already upper-cased text unless
  // CaseSensitive is set.
  std::string Prepare(std::string_view text) const {
    std::string out(text);
    if (!Options.CaseSensitive)
      for (char &c : out) c = core::UpperChar(c);
    return out;
  }

  // One call of the main scan (`counters` set) or of the look-ahead (brackets before braces).
  std::string_view Scan(std::string_view text, std::size_t &pos, bool &bracket, bool &brace,
                        ScannerState *counters) const {
    // Outside a bracket the bracket-only mode first jumps past the next '['; with none left, pos
    // ends at the text's end and no word follows.
    if (OnlyBrackets && !bracket && SkipPast(text, pos, '[')) bracket = true;
    // Separators are skipped while the span flags are tracked; counters change only in the main
    // scan, and '.', '!' or '?' counts a sentence only before a space or at the end, so "a. b"
    // counts one and "a.b" none.
    while (pos < text.size() && !IsStart(text[pos])) {
      switch (text[pos]) {
        case '[':
          bracket = true;
          break;
        case ']':
          bracket = false;
          break;
        case '{':
          brace = true;
          break;
        case '}':
          brace = false;
          break;
        case '\r':
          if (counters) ++counters->ParagraphNo;
          break;
        case '/':
          if (counters) ++counters->SectionNo;
          break;
        case '.':
        case '!':
        case '?':
          // The check before text[pos + 1] keeps the read inside the text.
          if (counters && (pos + 1 == text.size() || text[pos + 1] == ' ')) ++counters->SentenceNo;
          break;
        default:
          break;
      }
      ++pos;
    }
    // Inside braces with InBraces set, everything up to and including the next '}' is skipped.
    const auto braces = [&] {
      if (Options.InBraces && brace && SkipPast(text, pos, '}')) brace = false;
    };
    // Inside a bracket with IgnoreBracket set, everything up to and including the next ']' is
    // skipped.
    const auto brackets = [&] {
      if (Options.IgnoreBracket && bracket && SkipPast(text, pos, ']')) bracket = false;
    };
    // The order differs between the scans: with both options, "{[x}] y" leaves the main scan just
    // after ']', while the look-ahead skips to ']' first, finds no '}' after it and runs to the
    // end with the brace still open.
    if (counters) {
      braces();
      brackets();
    } else {
      brackets();
      braces();
    }
    // After a skip, a non-start character or the end gives an empty result with pos already moved;
    // the caller simply calls again.
    if (pos >= text.size() || !IsStart(text[pos])) return {};
    const std::size_t start = pos++;
    while (pos < text.size() && Continue[static_cast<unsigned char>(text[pos])]) ++pos;
    // In bracket-only mode a word outside a bracket, or inside a brace, is still read past but not
    // returned.
    if (OnlyBrackets && !(bracket && !brace)) return {};
    return text.substr(start, pos - start);
  }

 private:
  bool IsStart(char c) const { return Start[static_cast<unsigned char>(c)]; }
  // With no closing character left, pos stays at the end and the result is false, so the span flag
  // stays set.
  static bool SkipPast(std::string_view text, std::size_t &pos, char close) {
    while (pos < text.size() && text[pos] != close) ++pos;
    if (pos == text.size()) return false;
    ++pos;
    return true;
  }

  ScannerOptions Options;
  // Both tables are indexed by the unsigned byte value, so bytes above 0x7F do not give negative
  // indices.
  std::array<bool, 256> Start{};
  std::array<bool, 256> Continue{};
  bool OnlyBrackets = false;
};

// Texts built from pieces that touch every rule, with runs long enough to cross the scanner's
// blocks, and lengths around the block sizes.
std::string RandomText(std::mt19937 &random) {
  // The pieces include accented and control bytes, a NUL, long runs of spaces and letters, and
  // every bracket, brace and sentence mark the rules know.
  static const std::vector<std::string> pieces = {
      "a",
      "Z",
      "word",
      "Mixed",
      " ",
      "  ",
      "\r\n",
      "\r",
      "\n",
      "\t",
      ".",
      "!",
      "?",
      ". ",
      "? ",
      "/",
      "[",
      "]",
      "{",
      "}",
      "_",
      "'",
      "-",
      "--",
      ",",
      ";",
      "0",
      "42",
      "x9",
      "\xe9",
      "\xc9",
      "caf\xe9",
      "\xff",
      "\x9c",
      "\x8a",
      "\x9f",
      "\x80",
      "\x81",
      "\xa0",
      "\xd7",
      "\xdf",
      "\xaa",
      "\x01",
      std::string(1, '\0'),
      "@",
      "`",
      "^",
      std::string(70, ' '),
      std::string(90, 'q') + "-" + std::string(40, 'R'),
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklm",
      "\xe0\xe9\xee\xf6\xfc\xe7\xe8\xeb\xef\xf4\xf9\xfb\xe2\xe4\xea\xf1\xf3\xfa"};
  // Between 0 and 40 pieces, so empty texts come up as well.
  std::uniform_int_distribution<int> length(0, 40), piece(0, static_cast<int>(pieces.size()) - 1);
  const int count = length(random);
  std::string text;
  for (int k = 0; k < count; ++k) text += pieces[static_cast<std::size_t>(piece(random))];
  return text;
}

// All five state fields are compared, the span flags as well as the three counters.
void ExpectSameState(const ScannerState &got, const ScannerState &want, const std::string &where) {
  EXPECT_EQ(got.InBracketSpan, want.InBracketSpan) << where;
  EXPECT_EQ(got.InBraceSpan, want.InBraceSpan) << where;
  EXPECT_EQ(got.ParagraphNo, want.ParagraphNo) << where;
  EXPECT_EQ(got.SentenceNo, want.SentenceNo) << where;
  EXPECT_EQ(got.SectionNo, want.SectionNo) << where;
}

// 2 × 2 × 2 × 4 × 5 = 160 sets; bit 0 of brackets sets IgnoreBracket and bit 1 sets InBracket, so
// all four combinations occur.
std::vector<ScannerOptions> EveryOptionSet() {
  std::vector<ScannerOptions> sets;
  for (int numeric = 0; numeric < 2; ++numeric)
    for (int exact = 0; exact < 2; ++exact)
      for (int braces = 0; braces < 2; ++braces)
        for (int brackets = 0; brackets < 4; ++brackets)
          for (const char *valid : {"_'-", "", ".[{/", "0123456789", "\xe9-!"}) {
            ScannerOptions o;
            o.ProcessNumeric = numeric != 0;
            o.CaseSensitive = exact != 0;
            o.InBraces = braces != 0;
            o.IgnoreBracket = (brackets & 1) != 0;
            o.InBracket = (brackets & 2) != 0;
            o.ValidChar2 = valid;
            sets.push_back(o);
          }
  return sets;
}

TEST(TextScannerEquivalence, WordsPositionsAndCountersMatchTheWalker) {
  // The fixed seed makes every generated text and look-ahead choice the same on each run.
  std::mt19937 random(1234);
  long words = 0;
  for (const ScannerOptions &options : EveryOptionSet()) {
    TextScanner scanner(options);
    const Walker walker(options);
    for (int record = 0; record < 60; ++record) {
      // State is reset per record only, so counters and span flags carry across its one to three
      // fields.
      scanner.ResetState();
      ScannerState want;
      const int fields = 1 + record % 3;
      for (int f = 0; f < fields; ++f) {
        const std::string raw = RandomText(random);
        const std::string text = scanner.PrepareText(raw);
        // PrepareText must match the walker, and PrepareInPlace must give the same bytes.
        ASSERT_EQ(text, walker.Prepare(raw));
        std::string inPlace = raw;
        scanner.PrepareInPlace(inPlace);
        ASSERT_EQ(inPlace, text);
        TextBuffer buffer(text);
        std::size_t pos = 0;
        while (!buffer.Empty()) {
          const std::string where = "record " + std::to_string(record) + " at " +
                                    std::to_string(pos) + " of \"" + text + "\"";
          // Now and then a look-ahead runs to the end first and must leave the scan as it was.
          if (random() % 4 == 0) {
            // The look-ahead works on its own copy of the buffer, and the walker follows it from
            // copies of the position and span flags, with no counters.
            LookAhead ahead = scanner.StartLookAhead(buffer);
            std::size_t peekPos = pos;
            bool bracket = want.InBracketSpan, brace = want.InBraceSpan;
            while (!ahead.Buffer.Empty()) {
              const std::string_view got = scanner.PeekWord(ahead);
              const std::string_view expected = walker.Scan(text, peekPos, bracket, brace, nullptr);
              ASSERT_EQ(got, expected) << "peek " << where;
              // Comparing offsets into the text checks that the same span was found, not just
              // equal characters.
              ASSERT_EQ(got.data() - text.data(), expected.data() - text.data())
                  << "peek " << where;
              ASSERT_EQ(ahead.Buffer.Position(), peekPos) << "peek " << where;
              ASSERT_EQ(ahead.InBracketSpan, bracket) << "peek " << where;
              ASSERT_EQ(ahead.InBraceSpan, brace) << "peek " << where;
            }
            // After the look-ahead the main scan's state and position must be unchanged.
            ExpectSameState(scanner.State, want, where);
            ASSERT_EQ(buffer.Position(), pos) << where;
          }
          const std::string_view got = scanner.NextWord(buffer);
          const std::string_view expected =
              walker.Scan(text, pos, want.InBracketSpan, want.InBraceSpan, &want);
          ASSERT_EQ(got, expected) << where;
          // An empty result only means separators were consumed; the offset is checked only when a
          // word came back.
          if (!got.empty()) {
            ASSERT_EQ(got.data() - text.data(), expected.data() - text.data()) << where;
            ++words;
          }
          ASSERT_EQ(buffer.Position(), pos) << where;
          ExpectSameState(scanner.State, want, where);
          // The test stops at the first failure so one mismatch does not repeat across the
          // remaining texts.
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
  // The count shows that the generated texts really produced words for the scanner.
  EXPECT_GT(words, 50000);
}

// A word or a separator at the very end of texts whose lengths lie around the block sizes.
TEST(TextScannerEquivalence, TextEndsAroundBlockSizes) {
  for (const ScannerOptions &options : EveryOptionSet()) {
    TextScanner scanner(options);
    const Walker walker(options);
    // The sizes sit just below, at and just above 16, 64 and 128.
    for (std::size_t size : {0, 1, 15, 16, 17, 63, 64, 65, 127, 128, 129}) {
      for (const char *last : {"", "x", "x.", "x-", "x9", "x\xe9", "x ", ".", "\r"}) {
        std::string text(size, 'W');
        // Spaces at 5, 12, 19 and so on split the W's into words of five and six letters, so words
        // also meet the block edges.
        for (std::size_t k = 5; k < size; k += 7) text[k] = ' ';
        text += last;
        scanner.ResetState();
        ScannerState want;
        TextBuffer buffer(text);
        std::size_t pos = 0;
        while (!buffer.Empty()) {
          const std::string_view got = scanner.NextWord(buffer);
          const std::string_view expected =
              walker.Scan(text, pos, want.InBracketSpan, want.InBraceSpan, &want);
          ASSERT_EQ(got, expected) << size << " + \"" << last << "\"";
          ASSERT_EQ(buffer.Position(), pos) << size << " + \"" << last << "\"";
        }
        // The counters and span flags must match once the whole text has been read.
        ExpectSameState(scanner.State, want, std::to_string(size) + " + " + last);
      }
    }
  }
}

}  // namespace
}  // namespace kelvanor::engine

#include "engine/scanner.h"

#include "core/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvanor::engine {

void TextScanner::Configure(const ScannerOptions &options) {
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    const bool ascii = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    StartSet[i] = ascii || core::IsLetter(c) || (digit && options.ProcessNumeric);
    ContinueSet[i] = StartSet[i];
  }
  // A blank in the valid characters would glue words together; the box never accepts one.
  for (char c : options.ValidChar2)
    if (c != ' ') ContinueSet[static_cast<unsigned char>(c)] = true;
  bool digitsContinue = true;
  for (char c = '0'; c <= '9'; ++c)
    digitsContinue = digitsContinue && ContinueSet[static_cast<unsigned char>(c)];
  DigitsContinueBits = digitsContinue ? ~std::uint64_t{0} : 0;
  for (int i = 0; i < 256; ++i) {
    SkipAction action = Plain;
    switch (static_cast<char>(i)) {
      case '[':
        action = OpenBracket;
        break;
      case ']':
        action = CloseBracket;
        break;
      case '{':
        action = OpenBrace;
        break;
      case '}':
        action = CloseBrace;
        break;
      case '\r':
        action = NewParagraph;
        break;
      case '/':
        action = NewSection;
        break;
      case '.':
      case '!':
      case '?':
        action = SentenceMark;
        break;
      default:
        break;
    }
    if (StartSet[i]) action = StartsWord;
    SkipMain[i] = action;
    // The look-ahead keeps the spans but no counters.
    SkipPeek[i] = action == NewParagraph || action == NewSection || action == SentenceMark
                      ? static_cast<unsigned char>(Plain)
                      : static_cast<unsigned char>(action);
  }
  FoldCase = !options.CaseSensitive;
  IgnoreBraces = options.InBraces;
  IgnoreBrackets = options.IgnoreBracket;
  // The two bracket options exclude each other; ignoring wins should both arrive set.
  OnlyBrackets = options.InBracket && !options.IgnoreBracket;
  SpanOptions = IgnoreBraces || IgnoreBrackets || OnlyBrackets;
}

std::string TextScanner::PrepareText(std::string_view text) const {
  return FoldCase ? core::UpperCase(text) : std::string(text);
}

void TextScanner::PrepareInPlace(std::string &text) const {
  if (FoldCase) core::UpperCaseInPlace(text);
}

namespace {

// One bit per character of the 64 at `at` for the letters A-Z, a-z and for the digits.
void Classify64(const char *at, CharacterBits &bits) {
#if defined(__SSE2__)
  std::uint64_t letters = 0, digits = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 16 * k));
    // A letter with the case bit set lies in a-z; each range test is one signed comparison after
    // moving the range's start to the lowest value.
    const __m128i letter =
        _mm_cmplt_epi8(_mm_add_epi8(_mm_or_si128(block, _mm_set1_epi8(0x20)),
                                    _mm_set1_epi8(static_cast<char>(0x80 - 'a'))),
                       _mm_set1_epi8(static_cast<char>(-128 + 26)));
    const __m128i digit =
        _mm_cmplt_epi8(_mm_add_epi8(block, _mm_set1_epi8(static_cast<char>(0x80 - '0'))),
                       _mm_set1_epi8(static_cast<char>(-128 + 10)));
    letters |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(letter))} << (16 * k);
    digits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(digit))} << (16 * k);
  }
  bits = {letters, digits};
#else
  bits = {};
  for (int k = 0; k < 64; ++k) {
    const char c = at[k];
    const std::uint64_t bit = std::uint64_t{1} << k;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) bits.Letters |= bit;
    if (c >= '0' && c <= '9') bits.Digits |= bit;
  }
#endif
}

// Removes characters up to and including the next `close`; returns whether it was found. Without
// it, the rest of the text goes.
bool SkipPast(std::string_view text, std::size_t &pos, char close) {
  const std::size_t at = text.find(close, pos);
  if (at == std::string_view::npos) {
    pos = text.size();
    return false;
  }
  pos = at + 1;
  return true;
}

}  // namespace

void TextScanner::LoadBlock(TextBuffer &buffer, std::size_t pos) {
  const std::string_view text = buffer.Text;
  if (text.size() - pos >= 64) {
    Classify64(text.data() + pos, buffer.Block);
  } else {
    // The end of the text: its characters copied beside zeros, which are neither letters nor
    // digits.
    std::array<char, 64> tail{};
    text.copy(tail.data(), text.size() - pos, pos);
    Classify64(tail.data(), buffer.Block);
  }
  buffer.BlockEnd = pos + 64;
}

std::string_view TextScanner::ScanWithSpans(TextBuffer &buffer, bool &inBracket, bool &inBrace,
                                            ScannerState *counters) const {
  const std::string_view text = buffer.Text;
  // 1. Only bracketed text is read: jump to the next opening bracket.
  if (OnlyBrackets && !inBracket) {
    if (SkipPast(text, buffer.Pos, '[')) inBracket = true;
  }
  // 2. Separators, updating the state.
  buffer.Pos = counters != nullptr
                   ? SkipSeparators<true>(text, buffer.Pos, inBracket, inBrace, counters)
                   : SkipSeparators<false>(text, buffer.Pos, inBracket, inBrace, nullptr);
  // 3 and 4. Skipped spans (the look-ahead handles brackets before braces).
  auto skipBraces = [&] {
    if (IgnoreBraces && inBrace && SkipPast(text, buffer.Pos, '}')) inBrace = false;
  };
  auto skipBrackets = [&] {
    if (IgnoreBrackets && inBracket && SkipPast(text, buffer.Pos, ']')) inBracket = false;
  };
  if (counters == nullptr) {
    skipBrackets();
    skipBraces();
  } else {
    skipBraces();
    skipBrackets();
  }
  // After a skipped span the text may go on with a separator, or with a character that may only
  // continue a word ("{x}-abc"): no word here; the next call skips it, so a word always begins
  // with a character that may start one.
  if (buffer.Pos >= text.size() || !CanStart(text[buffer.Pos])) return {};
  // 5. The word: the longest run of characters that may continue a word.
  const std::size_t start = buffer.Pos;
  buffer.Pos = WordEnd(buffer, start + 1);
  const std::string_view word = text.substr(start, buffer.Pos - start);
  // 6. Inside brackets but within braces, with only bracketed text read: consumed, not counted.
  if (OnlyBrackets && !(inBracket && !inBrace)) return {};
  return word;
}

}  // namespace kelvanor::engine

#include "engine/scanner.h"

#include "core/text.h"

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
  FoldCase = !options.CaseSensitive;
  IgnoreBraces = options.InBraces;
  IgnoreBrackets = options.IgnoreBracket;
  // The two bracket options exclude each other; ignoring wins should both arrive set.
  OnlyBrackets = options.InBracket && !options.IgnoreBracket;
}

std::string TextScanner::PrepareText(std::string_view text) const {
  return FoldCase ? core::UpperCase(text) : std::string(text);
}

void TextScanner::PrepareInPlace(std::string &text) const {
  if (FoldCase) core::UpperCaseInPlace(text);
}

namespace {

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

void TextScanner::SkipSeparators(TextBuffer &buffer, Spans spans, ScannerState *counters) const {
  const std::string_view text = buffer.Text;
  std::size_t pos = buffer.Pos;
  while (pos < text.size() && !CanStart(text[pos])) {
    const char c = text[pos];
    switch (c) {
      case '[':
        spans.InBracketSpan = true;
        break;
      case ']':
        spans.InBracketSpan = false;
        break;
      case '{':
        spans.InBraceSpan = true;
        break;
      case '}':
        spans.InBraceSpan = false;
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
        // A sentence ends at a mark followed by a blank or at the very end of the text.
        if (counters && (pos + 1 == text.size() || text[pos + 1] == ' ')) ++counters->SentenceNo;
        break;
      default:
        break;
    }
    ++pos;
  }
  buffer.Pos = pos;
}

std::string_view TextScanner::Scan(TextBuffer &buffer, Spans spans, ScannerState *counters,
                                   bool bracketsFirst) const {
  const std::string_view text = buffer.Text;
  // 1. Only bracketed text is read: jump to the next opening bracket.
  if (OnlyBrackets && !spans.InBracketSpan) {
    if (SkipPast(text, buffer.Pos, '[')) spans.InBracketSpan = true;
  }
  // 2. Separators, updating the state.
  SkipSeparators(buffer, spans, counters);
  // 3 and 4. Skipped spans (the look-ahead handles brackets before braces).
  auto skipBraces = [&] {
    if (IgnoreBraces && spans.InBraceSpan && SkipPast(text, buffer.Pos, '}'))
      spans.InBraceSpan = false;
  };
  auto skipBrackets = [&] {
    if (IgnoreBrackets && spans.InBracketSpan && SkipPast(text, buffer.Pos, ']'))
      spans.InBracketSpan = false;
  };
  if (bracketsFirst) {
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
  std::size_t end = buffer.Pos + 1;
  while (end < text.size() && CanContinue(text[end])) ++end;
  const std::string_view word = text.substr(buffer.Pos, end - buffer.Pos);
  buffer.Pos = end;
  // 6. Inside brackets but within braces, with only bracketed text read: consumed, not counted.
  if (OnlyBrackets && !(spans.InBracketSpan && !spans.InBraceSpan)) return {};
  return word;
}

std::string_view TextScanner::NextWord(TextBuffer &buffer) {
  return Scan(buffer, Spans{State.InBracketSpan, State.InBraceSpan}, &State, false);
}

std::string_view TextScanner::PeekWord(LookAhead &ahead) const {
  return Scan(ahead.Buffer, Spans{ahead.InBracketSpan, ahead.InBraceSpan}, nullptr, true);
}

std::string_view TextScanner::PeekNonEmptyWord(LookAhead &ahead) const {
  while (!ahead.Buffer.Empty()) {
    const std::string_view word = PeekWord(ahead);
    if (!word.empty()) return word;
  }
  return {};
}

}  // namespace kelvanor::engine

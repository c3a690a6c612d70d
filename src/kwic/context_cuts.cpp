#include "kwic/context_cuts.h"

#include <algorithm>
#include <optional>

#include "core/text.h"

namespace kelvanor::kwic {

std::string TrimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

std::string MarkLineBreaks(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 16);
  // The text between carriage returns is copied as it stands.
  for (std::size_t from = 0; from < s.size();) {
    std::size_t cr = s.find('\r', from);
    if (cr == std::string_view::npos) cr = s.size();
    out.append(s.substr(from, cr - from));
    if (cr == s.size()) break;
    if (cr + 1 < s.size() && s[cr + 1] == '\n') {
      out += ' ';
      out += Pilcrow;
      out += ' ';
      from = cr + 2;
    } else {
      out += '\r';
      from = cr + 1;
    }
  }
  return out;
}

bool IsFalseBoundary(std::string_view s, std::size_t p, bool upperCase) {
  const auto at = [&](std::size_t i) { return i < s.size() ? s[i] : ' '; };
  if (at(p) != '.') return false;
  // An initial: a single letter before the period.
  if (p >= 1 && core::IsLetter(s[p - 1]) && (p < 2 || !core::IsLetter(s[p - 2]))) return true;
  // A period followed by a blank and a lower-case letter does not end a sentence.
  if (upperCase && at(p + 1) == ' ') {
    const char next = at(p + 2);
    return core::UpperChar(next) != next;
  }
  return false;
}

bool IsBoundary(std::string_view s, std::size_t p, const BoundaryRule &rule, bool upperCase) {
  if (p >= s.size() || rule.Set.find(s[p]) == std::string_view::npos) return false;
  if (s.substr(p + 1, rule.Follow.size()) != rule.Follow) return false;
  return !IsFalseBoundary(s, p, upperCase);
}

std::string CutAfterLastBoundary(std::string_view s, const BoundaryRule &rule, bool upperCase) {
  std::string padded(s);
  padded += ' ';
  for (std::size_t p = padded.size(); p-- > 0;)
    if (IsBoundary(padded, p, rule, upperCase))
      return TrimBlanks(std::string_view(padded).substr(p + 1));
  return TrimBlanks(padded);
}

std::string CutBeforeFirstBoundary(std::string_view s, const BoundaryRule &rule, bool upperCase) {
  for (std::size_t p = 0; p + 1 < s.size(); ++p)
    if (IsBoundary(s, p, rule, upperCase))
      return TrimBlanks(s.substr(0, rule.Follow.empty() ? p : p + 1));
  return TrimBlanks(s);
}

namespace {

std::string ReversedMirrored(std::string_view s) {
  std::string r(s.rbegin(), s.rend());
  for (char &c : r) {
    switch (c) {
      case '[':
        c = ']';
        break;
      case ']':
        c = '[';
        break;
      case '{':
        c = '}';
        break;
      case '}':
        c = '{';
        break;
      default:
        break;
    }
  }
  return r;
}

// Takes n words from the front of s; the characters consumed, or npos when s holds fewer.
std::size_t ScanWords(std::string_view s, int n, const WindowScan &scan) {
  engine::TextScanner scanner = scan.Scanner;
  scanner.State = engine::ScannerState{};
  scanner.State.InBracketSpan = scan.InBracketSpan;
  scanner.State.InBraceSpan = scan.InBraceSpan;
  engine::TextBuffer buffer(s);
  int taken = 0;
  while (taken < n && !buffer.Empty())
    if (!scanner.NextWord(buffer).empty()) ++taken;
  return taken < n ? std::string_view::npos : buffer.Position();
}

std::string LastChars(std::string s, std::size_t keep) {
  if (s.size() > keep) s.erase(0, s.size() - keep);
  return s;
}

std::string FirstChars(std::string s, std::size_t keep) {
  if (s.size() > keep) s.resize(keep);
  return s;
}

int EffectiveDelimiter(const ContextSettings &settings, bool memo) {
  const int d = settings.Delimiter;
  if (d < DelimiterNone || d > DelimiterWindow) return DelimiterNone;
  // "Paragraph" is defined by the line breaks of memo texts; other fields get no cut.
  if (d == DelimiterParagraph && !memo) return DelimiterNone;
  return d;
}

const BoundaryRule &RuleOf(int delimiter, bool before) {
  switch (delimiter) {
    case DelimiterParagraph:
      return before ? ParagraphRuleBefore : ParagraphRuleAfter;
    case DelimiterSentences:
      return SentenceRule;
    default:
      return SectionRule;
  }
}

// Boundaries that look at the two characters before them (the false-boundary rules of periods)
// can only be trusted that far into a window.
std::size_t LookBack(const BoundaryRule &rule) {
  return rule.Set.find('.') != std::string_view::npos ? 2 : 0;
}

// The before cell from the window raw = the before text's last characters (trailing blanks
// already removed); `complete` when raw reaches back to the first non-blank of the text.
// nullopt when the window cannot settle the cell.
std::optional<std::string> BeforeFromWindow(std::string_view raw, bool complete, int delimiter,
                                            const ContextSettings &settings, const WindowScan &scan,
                                            std::size_t keep) {
  if (delimiter == DelimiterNone) {
    std::string s = MarkLineBreaks(raw);
    if (!complete && s.size() < keep) return std::nullopt;
    return LastChars(std::move(s), keep);
  }
  if (delimiter == DelimiterWindow) {
    const std::string s = MarkLineBreaks(raw);
    std::size_t consumed = 0;
    std::string cell = KeepLastWords(s, settings.WindowSize, scan, &consumed);
    if (!complete && consumed >= s.size()) return std::nullopt;
    if (settings.WithinSentence)
      cell = CutAfterLastBoundary(cell, SentenceRule, settings.UpperCase);
    return LastChars(std::move(cell), keep);
  }
  const BoundaryRule &rule = RuleOf(delimiter, true);
  std::string s = delimiter == DelimiterParagraph ? std::string(raw) : MarkLineBreaks(raw);
  s += ' ';
  const std::size_t trusted = complete ? 0 : LookBack(rule);
  for (std::size_t p = s.size(); p-- > trusted;)
    if (IsBoundary(s, p, rule, settings.UpperCase))
      return LastChars(TrimBlanks(std::string_view(s).substr(p + 1)), keep);
  if (!complete) {
    // No boundary near: the cell is the window's end, provided the text it keeps does not
    // begin inside the window's leading blanks.
    const std::size_t last = s.find_last_not_of(' ');
    if (last == std::string::npos || last + 1 < keep) return std::nullopt;
    const std::size_t firstKept = last + 1 - keep;
    const std::size_t firstText = s.find_first_not_of(' ', trusted);
    if (firstText > firstKept) return std::nullopt;
  }
  return LastChars(TrimBlanks(s), keep);
}

// The after cell from the window raw = the after text's first characters; `complete` when raw
// reaches the end of the text.
std::optional<std::string> AfterFromWindow(std::string_view raw, bool complete, int delimiter,
                                           const ContextSettings &settings, const WindowScan &scan,
                                           std::size_t keep) {
  if (delimiter == DelimiterNone) {
    const std::size_t lead = std::min(raw.find_first_not_of(' '), raw.size());
    std::string_view rest = raw.substr(lead);
    if (complete) {
      const std::size_t last = rest.find_last_not_of(' ');
      rest = rest.substr(0, last == std::string_view::npos ? 0 : last + 1);
    } else {
      // The text the cell keeps must not end in blanks that the end of the text would trim.
      const std::size_t last = rest.find_last_not_of(' ');
      if (last == std::string_view::npos || last + 1 < keep) return std::nullopt;
    }
    // Each character gives at least one, so the first `keep` characters of the cell come from
    // the first `keep` + 1 of the text (a CR LF pair at the end is not split).
    return FirstChars(MarkLineBreaks(rest.substr(0, keep + 1)), keep);
  }
  if (delimiter == DelimiterWindow) {
    std::size_t consumed = 0;
    std::string cell = KeepFirstWords(raw, settings.WindowSize, scan, &consumed);
    if (!complete && consumed >= raw.size()) return std::nullopt;
    if (settings.WithinSentence)
      cell = CutBeforeFirstBoundary(cell, SentenceRule, settings.UpperCase);
    return FirstChars(std::move(cell), keep);
  }
  const BoundaryRule &rule = RuleOf(delimiter, false);
  // The last character of the text is never a boundary; inside a window a boundary needs the
  // two characters after it.
  const std::size_t stop =
      complete ? (raw.empty() ? 0 : raw.size() - 1) : (raw.size() >= 2 ? raw.size() - 2 : 0);
  for (std::size_t p = 0; p < stop; ++p)
    if (IsBoundary(raw, p, rule, settings.UpperCase))
      return FirstChars(TrimBlanks(raw.substr(0, rule.Follow.empty() ? p : p + 1)), keep);
  if (!complete) {
    // No boundary near: the cell is the window's start, provided the text goes on past it
    // before the blanks that a later boundary would trim.
    const std::size_t lead = raw.find_first_not_of(' ');
    if (lead == std::string_view::npos) return std::nullopt;
    const std::size_t last = raw.substr(0, stop).find_last_not_of(' ');
    if (last == std::string_view::npos || last + 1 < lead + keep) return std::nullopt;
    return std::string(raw.substr(lead, keep));
  }
  return FirstChars(TrimBlanks(raw), keep);
}

}  // namespace

std::string KeepFirstWords(std::string_view s, int n, const WindowScan &scan,
                           std::size_t *consumed) {
  const std::size_t c = ScanWords(s, n, scan);
  if (c == std::string_view::npos) {
    if (consumed) *consumed = s.size() + 1;
    return TrimBlanks(s);
  }
  if (consumed) *consumed = c;
  return TrimBlanks(s.substr(0, std::min(c + 1, s.size())));
}

std::string KeepLastWords(std::string_view s, int n, const WindowScan &scan,
                          std::size_t *consumed) {
  const std::string reversed = ReversedMirrored(s);
  const std::size_t c = ScanWords(reversed, n, scan);
  if (c == std::string_view::npos) {
    if (consumed) *consumed = s.size() + 1;
    return TrimBlanks(s);
  }
  if (consumed) *consumed = c;
  const std::size_t from = s.size() > c + 1 ? s.size() - c - 1 : 0;
  return TrimBlanks(s.substr(from));
}

std::string BeforeCell(std::string_view text, std::size_t start, const ContextSettings &settings,
                       bool memo, const WindowScan &scan, std::size_t keep) {
  const int delimiter = EffectiveDelimiter(settings, memo);
  std::size_t end = std::min(start, text.size());
  while (end > 0 && text[end - 1] == ' ') --end;
  std::size_t first = 0;
  while (first < end && text[first] == ' ') ++first;
  for (std::size_t window = keep + 64;; window *= 2) {
    std::size_t from = end - first > window ? end - window : first;
    // A CR LF pair is never split: it becomes one mark.
    if (from > first && text[from] == '\n' && text[from - 1] == '\r') --from;
    const bool complete = from == first;
    if (auto cell = BeforeFromWindow(text.substr(from, end - from), complete, delimiter, settings,
                                     scan, keep))
      return *cell;
  }
}

std::string AfterCell(std::string_view text, std::size_t end, const ContextSettings &settings,
                      bool memo, const WindowScan &scan, std::size_t keep) {
  const int delimiter = EffectiveDelimiter(settings, memo);
  end = std::min(end, text.size());
  std::size_t from = end;
  // The trimmed "None" cell starts after the blanks; the cuts read the text as it stands.
  if (delimiter == DelimiterNone)
    while (from < text.size() && text[from] == ' ') ++from;
  for (std::size_t window = keep + 64;; window *= 2) {
    std::size_t to = text.size() - from > window ? from + window : text.size();
    if (to < text.size() && text[to - 1] == '\r' && text[to] == '\n') ++to;
    const bool complete = to == text.size();
    if (auto cell = AfterFromWindow(text.substr(from, to - from), complete, delimiter, settings,
                                    scan, keep))
      return *cell;
  }
}

std::string BeforeCellOfWholeText(std::string_view before, const ContextSettings &settings,
                                  bool memo, const WindowScan &scan) {
  const bool up = settings.UpperCase;
  std::string cell;
  switch (EffectiveDelimiter(settings, memo)) {
    case DelimiterNone:
      cell = MarkLineBreaks(TrimBlanks(before));
      break;
    case DelimiterParagraph:
      cell = CutAfterLastBoundary(TrimBlanks(before), ParagraphRuleBefore, up);
      break;
    case DelimiterSentences:
      cell = CutAfterLastBoundary(MarkLineBreaks(TrimBlanks(before)), SentenceRule, up);
      break;
    case DelimiterUserDefined:
      cell = CutAfterLastBoundary(MarkLineBreaks(TrimBlanks(before)), SectionRule, up);
      break;
    default:
      cell = KeepLastWords(MarkLineBreaks(TrimBlanks(before)), settings.WindowSize, scan);
      if (settings.WithinSentence) cell = CutAfterLastBoundary(cell, SentenceRule, up);
      break;
  }
  return LastChars(std::move(cell), ContextCellLimit);
}

std::string AfterCellOfWholeText(std::string_view after, const ContextSettings &settings, bool memo,
                                 const WindowScan &scan) {
  const bool up = settings.UpperCase;
  std::string cell;
  switch (EffectiveDelimiter(settings, memo)) {
    case DelimiterNone:
      cell = MarkLineBreaks(TrimBlanks(after));
      break;
    case DelimiterParagraph:
      cell = CutBeforeFirstBoundary(after, ParagraphRuleAfter, up);
      break;
    case DelimiterSentences:
      cell = CutBeforeFirstBoundary(after, SentenceRule, up);
      break;
    case DelimiterUserDefined:
      cell = CutBeforeFirstBoundary(after, SectionRule, up);
      break;
    default:
      cell = KeepFirstWords(after, settings.WindowSize, scan);
      if (settings.WithinSentence) cell = CutBeforeFirstBoundary(cell, SentenceRule, up);
      break;
  }
  return FirstChars(std::move(cell), ContextCellLimit);
}

}  // namespace kelvanor::kwic

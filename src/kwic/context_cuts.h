#pragma once

// The context cuts of the keyword-in-context list: how the text before and after an occurrence
// becomes the "before" and "after" cells under each context delimiter.
//
// The string functions are the rules themselves, applied to whole strings. BeforeCell and
// AfterCell give the same cells byte for byte, but look only at the text near the occurrence
// (back or forward to the nearest boundary, or a little more than the characters they keep),
// so that a row costs what it keeps rather than the length of its memo.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/scanner.h"

namespace kelvanor::kwic {

// The delimiters of the context list, in the order of its items.
enum ContextDelimiter {
  DelimiterNone = 0,
  DelimiterParagraph = 1,
  DelimiterSentences = 2,
  DelimiterUserDefined = 3,
  DelimiterWindow = 4
};

// At most this many characters of a context cell are kept (the last ones before the keyword,
// the first ones after it).
inline constexpr std::size_t ContextCellLimit = 2000;

// The pilcrow of code page 1252 that stands for a line break in a context cell.
inline constexpr char Pilcrow = '\xB6';

// Removes leading and trailing blanks (" " only).
std::string TrimBlanks(std::string_view s);
// Every CR LF pair becomes " \xB6 ".
std::string MarkLineBreaks(std::string_view s);

// A boundary of a delimiter set: a character of `set`, followed by `follow`, that is not a false
// boundary.
struct BoundaryRule {
  std::string_view Set;
  std::string_view Follow;
};
inline constexpr BoundaryRule ParagraphRuleBefore{"\n", ""};
inline constexpr BoundaryRule ParagraphRuleAfter{"\r", ""};
inline constexpr BoundaryRule SentenceRule{".?!", " "};
inline constexpr BoundaryRule SectionRule{"/", ""};

// A period at p (0-based) that ends an initial ("J.") or is followed by a blank and a character
// the word normalisation changes (a lower-case letter while case is folded: not a sentence end).
// The text is read as if padded with two blanks.
bool IsFalseBoundary(std::string_view s, std::size_t p, bool upperCase);
bool IsBoundary(std::string_view s, std::size_t p, const BoundaryRule &rule, bool upperCase);

// The text after the last boundary of s (with one blank appended), trimmed; all of s, trimmed,
// when there is none.
std::string CutAfterLastBoundary(std::string_view s, const BoundaryRule &rule, bool upperCase);
// The text up to the first boundary of s (the last character is never examined), the boundary
// kept when the rule has a follow text (a sentence mark stays) and dropped otherwise (a CR or
// "/" goes); trimmed. All of s, trimmed, when there is none.
std::string CutBeforeFirstBoundary(std::string_view s, const BoundaryRule &rule, bool upperCase);

// The window cuts take words by the scanner's word rules on their own copy of its bracket and
// brace state. `consumed` (when given) receives the characters the word scan went through, or
// s.size() + 1 when s held fewer than n words.
struct WindowScan {
  const engine::TextScanner &Scanner;
  bool InBracketSpan = false;
  bool InBraceSpan = false;
};
// The first n words of s and the one character after them, trimmed; all of s when fewer.
std::string KeepFirstWords(std::string_view s, int n, const WindowScan &scan,
                           std::size_t *consumed = nullptr);
// The last n words of s and the one character before them, trimmed; all of s when fewer. The
// words are taken from a reversed copy in which brackets and braces are mirrored, so that a span
// is still recognised from its opening character.
std::string KeepLastWords(std::string_view s, int n, const WindowScan &scan,
                          std::size_t *consumed = nullptr);

// What the cells depend on besides the text.
struct ContextSettings {
  int Delimiter = DelimiterNone;
  int WindowSize = 5;
  bool WithinSentence = false;
  bool UpperCase = true;
};

// The before cell of an occurrence starting at `start` in `text`, and the after cell of one
// ending at `end`. `memo`: the text is a memo field ("Paragraph" applies only there).
// `keep` is the number of characters kept (ContextCellLimit for the cell; fewer for a sort key,
// which then costs less).
std::string BeforeCell(std::string_view text, std::size_t start, const ContextSettings &settings,
                       bool memo, const WindowScan &scan, std::size_t keep = ContextCellLimit);
std::string AfterCell(std::string_view text, std::size_t end, const ContextSettings &settings,
                      bool memo, const WindowScan &scan, std::size_t keep = ContextCellLimit);

// The same cells from the whole before and after texts, exactly as the rules read (slow on long
// texts; the reference the windowed cells are checked against).
std::string BeforeCellOfWholeText(std::string_view before, const ContextSettings &settings,
                                  bool memo, const WindowScan &scan);
std::string AfterCellOfWholeText(std::string_view after, const ContextSettings &settings, bool memo,
                                 const WindowScan &scan);

}  // namespace kelvanor::kwic

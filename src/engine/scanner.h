#pragma once

// The text scanner: splits the text of a record's fields into words, folds case and keeps the
// position counters (paragraph, sentence, section, word) that co-occurrence units are built on.
//
// Text is code page 1252. A scan never copies the text it walks: a TextBuffer is a view of the
// caller's text with a read position, so "removing characters from the front" is moving that
// position, and a whole memo of several megabytes is scanned in one linear pass.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kelvanor::engine {

// The text-processing options, named after their controls on the Options page. The start-up code
// fills it from Options; the defaults are the controls' defaults.
struct ScannerOptions {
  // "Accept &numeric characters": digits may start and continue words.
  bool ProcessNumeric = false;
  // "&Valid characters:": characters that may continue (not start) a word. Shown and stored in
  // upper case, never holds the blank or the letters A-Z, a-z (such characters are ignored).
  std::string ValidChar2 = "_'-";
  // "Case sensitive": when off (the default), texts and dictionary entries are upper-cased.
  bool CaseSensitive = false;
  // "Don't process text within &braces": text between "{" and "}" is skipped.
  bool InBraces = false;
  // "Don't process text within brackets": text between "[" and "]" is skipped.
  bool IgnoreBracket = false;
  // "Process &only text within brackets": only text between "[" and "]" is read.
  bool InBracket = false;
};

// The scan state. It is program-wide per record: reset at the start of every record (not of every
// field), so a bracket left open at the end of one field still holds in the next field.
struct ScannerState {
  bool InBracketSpan = false;
  bool InBraceSpan = false;
  int ParagraphNo = 1;  // +1 for every carriage return skipped between words
  int SentenceNo =
      1;  // +1 for every ".", "!", "?" skipped that is followed by a blank or ends the text
  int SectionNo = 1;  // +1 for every "/" skipped
  int WordNo = 0;     // +1 for every word the counting run receives; kept by the caller
};

// A view of a text being scanned, with the read position. The viewed text must outlive the
// buffer and every word taken from it.
class TextBuffer {
 public:
  TextBuffer() = default;
  explicit TextBuffer(std::string_view text) : Text(text) {}

  bool Empty() const { return Pos >= Text.size(); }
  // The characters not yet removed.
  std::string_view Rest() const { return Text.substr(Pos); }
  std::size_t Position() const { return Pos; }

 private:
  friend class TextScanner;
  std::string_view Text;
  std::size_t Pos = 0;
};

// A look-ahead position for phrase matching: a copy of the remaining text (as a view, nothing is
// copied) and of the bracket and brace state, so that a failed look-ahead leaves the main scan
// exactly as it was.
struct LookAhead {
  TextBuffer Buffer;
  bool InBracketSpan = false;
  bool InBraceSpan = false;
};

class TextScanner {
 public:
  TextScanner() { Configure(ScannerOptions{}); }
  explicit TextScanner(const ScannerOptions &options) { Configure(options); }

  // Rebuilds the character sets and flags from the options (done at the start of every counting
  // run and every dictionary build). The state is left as it is.
  void Configure(const ScannerOptions &options);

  // Back to the start values of a record: no open bracket or brace, counters 1, WordNo 0.
  void ResetState() { State = ScannerState{}; }

  // The text upper-cased when case folding is on (the default), else unchanged.
  std::string PrepareText(std::string_view text) const;
  // The same in place: a memo of megabytes is upper-cased where it was read, never copied.
  void PrepareInPlace(std::string &text) const;

  // Removes from the front of the buffer the characters up to and including the next word and
  // returns that word (a view into the buffer's text). Returns an empty word when no word is to
  // be processed at this point; the buffer may then still hold characters, and the caller calls
  // again until the buffer is empty. WordNo is not changed here.
  std::string_view NextWord(TextBuffer &buffer);

  // The look-ahead variant: the same rules on the look-ahead's own text and bracket state, without
  // counters; brackets are handled before braces. Returns an empty word in the same cases as
  // NextWord.
  std::string_view PeekWord(LookAhead &ahead) const;

  // A look-ahead starting at the buffer's current position with the current bracket state.
  LookAhead StartLookAhead(const TextBuffer &buffer) const {
    return LookAhead{buffer, State.InBracketSpan, State.InBraceSpan};
  }

  // The next non-empty word of a look-ahead, or empty when its text holds no further word.
  std::string_view PeekNonEmptyWord(LookAhead &ahead) const;

  bool CanStart(char c) const { return StartSet[static_cast<unsigned char>(c)]; }
  bool CanContinue(char c) const { return ContinueSet[static_cast<unsigned char>(c)]; }
  bool UpperCase() const { return FoldCase; }

  ScannerState State;

 private:
  struct Spans {
    bool &InBracketSpan;
    bool &InBraceSpan;
  };
  std::string_view Scan(TextBuffer &buffer, Spans spans, ScannerState *counters,
                        bool bracketsFirst) const;
  void SkipSeparators(TextBuffer &buffer, Spans spans, ScannerState *counters) const;

  // Characters that may start a word (letters of the code page, plus digits when numeric
  // characters are accepted) and characters that may continue one (those plus "&Valid
  // characters:").
  std::array<bool, 256> StartSet{};
  std::array<bool, 256> ContinueSet{};
  bool FoldCase = true;
  bool IgnoreBraces = false;
  bool IgnoreBrackets = false;
  bool OnlyBrackets = false;
};

}  // namespace kelvanor::engine

#pragma once

// The text scanner: splits the text of a record's fields into words, folds case and keeps the
// position counters (paragraph, sentence, section, word) that co-occurrence units are built on.
//
// Text is code page 1252. A scan never copies the text it walks: a TextBuffer is a view of the
// caller's text with a read position, so "removing characters from the front" is moving that
// position, and a whole memo of several megabytes is scanned in one linear pass.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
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

// 64 characters of a text classified at once: one bit per character (bit 0 first) for the
// letters A-Z, a-z and for the digits.
struct CharacterBits {
  std::uint64_t Letters = 0;
  std::uint64_t Digits = 0;
};

// A view of a text being scanned, with the read position. The viewed text must outlive the
// buffer and every word taken from it, and must not change while it is scanned.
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
  // The 64 characters before BlockEnd, classified at once (bits past the text's end are clear).
  // The read position only moves forward, so the block holds while Pos < BlockEnd.
  std::size_t BlockEnd = 0;
  CharacterBits Block;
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
  std::string_view NextWord(TextBuffer &buffer) {
    if (SpanOptions) return ScanWithSpans(buffer, State.InBracketSpan, State.InBraceSpan, &State);
    return ScanPlain<true>(buffer, State.InBracketSpan, State.InBraceSpan, &State);
  }

  // The look-ahead variant: the same rules on the look-ahead's own text and bracket state, without
  // counters; brackets are handled before braces. Returns an empty word in the same cases as
  // NextWord.
  std::string_view PeekWord(LookAhead &ahead) const {
    if (SpanOptions)
      return ScanWithSpans(ahead.Buffer, ahead.InBracketSpan, ahead.InBraceSpan, nullptr);
    return ScanPlain<false>(ahead.Buffer, ahead.InBracketSpan, ahead.InBraceSpan, nullptr);
  }

  // A look-ahead starting at the buffer's current position with the current bracket state.
  LookAhead StartLookAhead(const TextBuffer &buffer) const {
    return LookAhead{buffer, State.InBracketSpan, State.InBraceSpan};
  }

  // The next non-empty word of a look-ahead, or empty when its text holds no further word.
  std::string_view PeekNonEmptyWord(LookAhead &ahead) const {
    while (!ahead.Buffer.Empty()) {
      const std::string_view word = PeekWord(ahead);
      if (!word.empty()) return word;
    }
    return {};
  }

  // Without the bracket and brace options the look-ahead yields exactly the words the main scan
  // yields from the same position (it only keeps no counters).
  bool PeekMatchesScan() const { return !SpanOptions; }

  bool CanStart(char c) const { return StartSet[static_cast<unsigned char>(c)]; }
  bool CanContinue(char c) const { return ContinueSet[static_cast<unsigned char>(c)]; }
  bool UpperCase() const { return FoldCase; }

  ScannerState State;

 private:
  // What a character does when it is skipped between words. A character that may start a word
  // ends the skip; a plain separator is only removed; the others change the bracket and brace
  // spans or, in the main scan only, a counter.
  enum SkipAction : unsigned char {
    StartsWord,
    Plain,
    OpenBracket,
    CloseBracket,
    OpenBrace,
    CloseBrace,
    NewParagraph,
    NewSection,
    SentenceMark,
  };

  // Skips separators from `pos`; returns the position of the first character that may start a
  // word, or the text's size. `counters` is null for the look-ahead.
  template <bool Counters>
  std::size_t SkipSeparators(std::string_view text, std::size_t pos, bool &inBracket, bool &inBrace,
                             ScannerState *counters) const {
    const std::array<unsigned char, 256> &actions = Counters ? SkipMain : SkipPeek;
    const std::size_t size = text.size();
    while (pos < size) {
      const unsigned char action = actions[static_cast<unsigned char>(text[pos])];
      if (action == StartsWord) break;
      if (action != Plain) [[unlikely]]
        Act(action, text, pos, inBracket, inBrace, counters);
      ++pos;
    }
    return pos;
  }
  static void Act(unsigned char action, std::string_view text, std::size_t pos, bool &inBracket,
                  bool &inBrace, ScannerState *counters) {
    switch (action) {
      case OpenBracket:
        inBracket = true;
        break;
      case CloseBracket:
        inBracket = false;
        break;
      case OpenBrace:
        inBrace = true;
        break;
      case CloseBrace:
        inBrace = false;
        break;
      case NewParagraph:
        ++counters->ParagraphNo;
        break;
      case NewSection:
        ++counters->SectionNo;
        break;
      case SentenceMark:
        // A sentence ends at a mark followed by a blank or at the very end of the text.
        if (pos + 1 == text.size() || text[pos + 1] == ' ') ++counters->SentenceNo;
        break;
      default:
        break;
    }
  }

  // Classifies the 64 characters from `pos` into the buffer's block.
  static void LoadBlock(TextBuffer &buffer, std::size_t pos);

  // The end of a word whose further characters begin at `pos`: the first position from there of
  // a character that may not continue a word, or the text's size. The letters A-Z, a-z (and the
  // digits when they continue words) are passed over 64 at a time; any other character is looked
  // up.
  std::size_t WordEnd(TextBuffer &buffer, std::size_t pos) const {
    const std::size_t size = buffer.Text.size();
    while (pos < size) {
      if (pos >= buffer.BlockEnd) LoadBlock(buffer, pos);
      const std::uint64_t others =
          ~(buffer.Block.Letters | (buffer.Block.Digits & DigitsContinueBits)) >>
          (pos - (buffer.BlockEnd - 64));
      if (others == 0) {
        pos = buffer.BlockEnd;
        continue;
      }
      pos += static_cast<std::size_t>(std::countr_zero(others));
      if (pos >= size || !ContinueSet[static_cast<unsigned char>(buffer.Text[pos])]) break;
      ++pos;
    }
    return pos < size ? pos : size;
  }

  // No span option is on: skip, then take the word.
  template <bool Counters>
  std::string_view ScanPlain(TextBuffer &buffer, bool &inBracket, bool &inBrace,
                             ScannerState *counters) const {
    const std::string_view text = buffer.Text;
    const std::size_t start =
        SkipSeparators<Counters>(text, buffer.Pos, inBracket, inBrace, counters);
    if (start >= text.size()) {
      buffer.Pos = text.size();
      return {};
    }
    const std::size_t end = WordEnd(buffer, start + 1);
    buffer.Pos = end;
    return text.substr(start, end - start);
  }

  // The rules with the bracket and brace options (`counters` is null for the look-ahead, which
  // handles brackets before braces).
  std::string_view ScanWithSpans(TextBuffer &buffer, bool &inBracket, bool &inBrace,
                                 ScannerState *counters) const;

  // Characters that may start a word (letters of the code page, plus digits when numeric
  // characters are accepted) and characters that may continue one (those plus "&Valid
  // characters:").
  std::array<bool, 256> StartSet{};
  std::array<bool, 256> ContinueSet{};
  // The skip actions of the main scan and of the look-ahead (which keeps no counters).
  std::array<unsigned char, 256> SkipMain{};
  std::array<unsigned char, 256> SkipPeek{};
  // All ones when digits continue words, else 0: the block tests take them with the letters.
  std::uint64_t DigitsContinueBits = 0;
  bool FoldCase = true;
  bool IgnoreBraces = false;
  bool IgnoreBrackets = false;
  bool OnlyBrackets = false;
  bool SpanOptions = false;
};

}  // namespace kelvanor::engine

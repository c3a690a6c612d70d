#pragma once

// What the readers and writers of the dictionary formats share: the format named by a file's
// extension, the outline lines every conversion passes through, the log of what a conversion
// could not carry over, and the rules that turn a pattern of another format into a ".CAT" entry
// and back.
//
// Every conversion goes through the ".CAT" outline: a reader turns its format into outline lines
// (depth, node text as a ".CAT" file holds it, and the line of the file it came from), a writer
// turns outline lines into the text of its format. Nothing is ever changed silently: what a
// target cannot hold is either dropped with a counted warning (weights) or left out and reported
// with the line it came from. Files of other programs are read as UTF-8 when they hold valid
// UTF-8 (or start with its byte-order mark) and as code page 1252 otherwise; they are written as
// UTF-8 without a byte-order mark.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::dict {

enum class DictionaryFormat {
  Outline,       // ".CAT"
  Substitution,  // ".SUB" (read only)
  Liwc,          // ".dic"
  Yaml,          // ".yaml", ".yml"
  Csv,           // ".csv"
  Unknown
};

// By extension, in any case.
DictionaryFormat FormatOfPath(const std::string &path);

// One node of an outline: Depth 0 is a top-level node; Text is the node as a ".CAT" line holds it
// ("FRUIT", "APPLE* (1)"); SourceLine is the line of the file it was read from (0 when none).
struct OutlineLine {
  int Depth = 0;
  std::string Text;
  int SourceLine = 0;
};

// A word node of an outline line: the entry and the weight text; nullopt for a category node
// (a text without " (").
struct WordNode {
  std::string Entry;
  std::string Weight;
};
std::optional<WordNode> WordNodeOf(const std::string &text);
// True when the weight text is a number (blanks around it and a leading "+" allowed).
bool IsWeightNumber(std::string_view weight);
// True when the weight is a number other than 1: the weight a target without weights loses.
bool WeightMatters(std::string_view weight);

// What a conversion could not carry over, in the order met. Messages name the file read
// ("FILE:LINE: text"); LeftOut counts the entries and categories left out.
class ConversionLog {
 public:
  explicit ConversionLog(std::string sourceName = {}) : SourceName(std::move(sourceName)) {}

  // An entry or category the target cannot express: reported and counted.
  void LeaveOut(int line, const std::string &what);
  // A change that loses nothing a count depends on, or a summary (line 0: no line).
  void Warn(int line, const std::string &what);

  std::string SourceName;
  std::vector<std::string> Messages;
  int LeftOut = 0;

 private:
  std::string Where(int line) const;
};

// The text encoding of a file of another program.
enum class TextEncoding { Utf8, Cp1252 };
// UTF-8 when the data starts with the UTF-8 byte-order mark or is valid UTF-8 holding a byte
// above 127; otherwise code page 1252. `data` loses its byte-order mark.
TextEncoding DetectEncoding(std::string &data);
// The text in code page 1252; nullopt when a character has no equivalent there (or the UTF-8 is
// broken).
std::optional<std::string> ToCp1252(std::string_view text, TextEncoding encoding);

// Text of a file for a message, in code page 1252 ("?" for what it lacks).
std::string ShownText(std::string_view text, TextEncoding encoding);

// A pattern of another format as a ".CAT" entry: upper-cased, the words of a phrase (separated
// by blanks or TABs) joined with "_". Empty when the pattern is blank.
std::string EntryFromPattern(std::string_view pattern);
// A ".CAT" entry as a pattern of another format: the words of a phrase separated by one blank.
// nullopt when reading the pattern back would not give the entry again (a leading, trailing or
// doubled "_", a blank inside the entry).
std::optional<std::string> PatternFromEntry(const std::string &entry);
// A category name of another format as a ".CAT" category: trimmed and upper-cased. A ".CAT"
// category cannot hold "(": a name with one (LIWC's "posemo (Positive Emotions)") keeps the part
// before it, and `cut` tells so.
std::string CategoryFromName(std::string_view name, bool &cut);

// The lines of a ".CAT" outline file with the numbers of the lines they came from. Throws
// DictionaryError for a file that cannot be read or is malformed.
std::vector<OutlineLine> ReadOutlineFile(const std::string &path);
// The outline lines of a loaded outline, numbered as the saved file would number them.
class Outline;
std::vector<OutlineLine> OutlineLinesOf(const Outline &outline);
// The outline lines an outline holds: a node deeper than its levels, or whose line would be
// longer than a ".CAT" line may be, is left out and reported, with the nodes under it.
std::vector<OutlineLine> WithinOutlineLimits(std::vector<OutlineLine> lines, ConversionLog &log);
// The ".CAT" text lines of outline lines (depth TABs and the text), within the outline's limits.
std::vector<std::string> OutlineTextOf(const std::vector<OutlineLine> &lines, ConversionLog &log);

// Walks outline lines in order for a writer of another format. Every format of another program
// files its words under categories, so a word entry outside every category, a node under a word
// entry and a word entry whose weight is not a number are left out and reported here. A Category
// callback that returns false leaves the category out with everything under it (it reports why).
struct OutlineVisitor {
  std::function<bool(const OutlineLine &line)> Category;
  std::function<void(const OutlineLine &line, const WordNode &word)> Word;
};
void VisitOutline(const std::vector<OutlineLine> &lines, ConversionLog &log,
                  const OutlineVisitor &visitor);

// The warning of a target without weights: how many entries lost a weight other than 1.
void WarnWeightsDropped(int count, const std::string &format, ConversionLog &log);

}  // namespace kelvanor::dict

/*
 * Converts between the text of a ".dic" dictionary and an outline of OutlineLine. Reading detects
 * the encoding, splits the text into lines and finds the header between the first two "%" lines.
 * It hands each header line and then each entry line to a LiwcReader, which builds a tree of
 * numbered categories with their entries and flattens it with Outline(). Header lines must all
 * come before entry lines, because an entry finds its categories through the numbers already read.
 * Writing walks the outline with an OutlineVisitor, numbering categories as they are accepted and
 * filing each entry under the number of the category one level above it, then prints the header
 * and the entries sorted and grouped.
 */
#include "dict/liwc_dictionary.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "core/text.h"
#include "dict/dictionary_files.h"
#include "dict/outline.h"

namespace kelvanor::dict {

namespace {

// Only space and TAB count as blanks; a trailing "\r" is already removed by SplitLines.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Strips blanks from both ends; an all-blank input gives an empty view into the same text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits on runs of blanks, so leading, trailing or repeated blanks make no empty fields: "  1\t
// food " gives "1" and "food". Each field is a view into s, which EntryLine relies on when it
// measures a pattern by pointer.
std::vector<std::string_view> Fields(std::string_view s) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) fields.push_back(s.substr(start, i - start));
  }
  return fields;
}

// A category number: digits only, small enough for an int.
bool IsNumber(std::string_view s) {
  // Nine digits at most keep the value below 1000000000, under the int limit of 2147483647, so
  // NumberOf cannot overflow.
  return !s.empty() && s.size() <= 9 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Precondition: IsNumber(s). Leading zeros are allowed: "042" gives 42.
int NumberOf(std::string_view s) {
  int n = 0;
  for (const char c : s) n = n * 10 + (c - '0');
  return n;
}

// Splits on LF and drops a CR before it, so "a\r\nb\n" gives "a" and "b". A final line without a
// newline is kept; a trailing newline adds no empty line. Empty lines inside are kept, so index k
// is line k + 1 of the file.
std::vector<std::string_view> SplitLines(std::string_view data) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? data.size() : end + 1;
    if (end == std::string_view::npos) end = data.size();
    if (end > start && data[end - 1] == '\r') --end;
    lines.push_back(data.substr(start, end - start));
    start = next;
  }
  return lines;
}

// The wildcard of a ".dic" pattern is a "*" ending a word; why a pattern cannot be carried over
// between the two formats, or empty when it can.
std::string WildcardProblem(std::string_view pattern) {
  // A "*" is a word-end wildcard when it ends the pattern or is followed by a blank or "_": "ice*
  // cream" and "ab*" pass, while "ab*c" is rejected.
  if (pattern.find('?') != std::string_view::npos)
    return "\"?\" is an ordinary character in a .dic dictionary but a wildcard in .CAT";
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] == '*' && i + 1 < pattern.size() && !IsBlank(pattern[i + 1]) &&
        pattern[i + 1] != '_')
      return "a \"*\" inside a word is an ordinary character in a .dic dictionary but a wildcard "
             "in .CAT";
  return {};
}

// Parent and the Children entries are indices into the reader's Categories, not category numbers.
// Children and Entries keep the order in which they were added.
struct HeaderCategory {
  int Number = 0;
  std::string Name;
  int Parent = -1;  // index into the categories; -1 for a top category
  int Line = 0;
  std::vector<int> Children;
  std::vector<OutlineLine> Entries;
};

// The parsed form of a header line's fields after its number: the name and the parent number
// (or -1). A last field that is a number names the parent when there is a name before it.
void NameAndParent(const std::vector<std::string_view> &fields, std::string &name, int &parent) {
  // fields[0] is the category number and is skipped. A parent is taken only with at least three
  // fields, so "5 12" names a category "12" with no parent, while "3 drink 1" gives "drink" under
  // 1. Name fields are joined by one space: "4 ice   cream" gives "ice cream".
  std::size_t end = fields.size();
  parent = -1;
  if (fields.size() >= 3 && IsNumber(fields.back())) {
    parent = NumberOf(fields.back());
    --end;
  }
  name.clear();
  for (std::size_t i = 1; i < end; ++i) {
    if (i > 1) name += ' ';
    name.append(fields[i]);
  }
}

// Categories holds every accepted header category in file order; ByNumber maps its number to that
// index. Tops lists the categories without a parent, and Open records, per level, the category
// that indentation nests under.
class LiwcReader {
 public:
  LiwcReader(ConversionLog &log, TextEncoding encoding) : Log(log), Encoding(encoding) {}

  void HeaderLine(std::string_view raw, int lineNo) {
    // Counts leading TABs only; a space before them ends the count, so " \t2 x" has depth 0.
    const std::size_t indent = raw.find_first_not_of('\t');
    const std::vector<std::string_view> fields = Fields(raw);
    if (fields.size() < 2 || !IsNumber(fields[0])) {
      Log.LeaveOut(lineNo,
                   "\"" + ShownText(Trim(raw), Encoding) + "\" is not a category number and name");
      return;
    }
    const int number = NumberOf(fields[0]);
    std::string rawName;
    int parentNumber = -1;
    NameAndParent(fields, rawName, parentNumber);
    const std::optional<std::string> name = ToCp1252(rawName, Encoding);
    if (!name) {
      Log.LeaveOut(lineNo, "the name of category " + std::to_string(number) +
                               " holds a character that code page 1252 lacks");
      return;
    }
    // A repeated number is left out, and the message names the line that first used it.
    if (ByNumber.count(number)) {
      Log.LeaveOut(lineNo, "category number " + std::to_string(number) +
                               " is already used by line " +
                               std::to_string(Categories[ByNumber[number]].Line));
      return;
    }
    bool cut = false;
    HeaderCategory category;
    category.Number = number;
    category.Name = CategoryFromName(*name, cut);
    category.Line = lineNo;
    if (category.Name.empty()) {
      Log.LeaveOut(lineNo, "category " + std::to_string(number) + " has no name");
      return;
    }
    if (cut)
      Log.Warn(lineNo, "category \"" + *name + "\" becomes " + category.Name +
                           ": a .CAT category name holds no \"(\"");
    const int depth = static_cast<int>(indent == std::string_view::npos ? 0 : indent);
    // An explicit parent number wins over indentation. It must come from an earlier line, because
    // ByNumber holds only categories already read.
    if (parentNumber >= 0) {
      const auto found = ByNumber.find(parentNumber);
      if (found == ByNumber.end()) {
        Log.LeaveOut(lineNo, "the parent " + std::to_string(parentNumber) + " of category " +
                                 std::to_string(number) + " is not a category above it");
        return;
      }
      category.Parent = found->second;
    } else if (depth > 0) {
      // Depth d nests under Open[d - 1]. After "1 food", Open has one element, so "\t\t2 x" (depth
      // 2) is rejected.
      if (depth > static_cast<int>(Open.size())) {
        Log.LeaveOut(lineNo, "category " + std::to_string(number) +
                                 " is indented more than one level below the category above it");
        return;
      }
      category.Parent = Open[static_cast<std::size_t>(depth) - 1];
    }
    // Nothing deeper than an outline holds: this also keeps a chain of parent numbers from
    // nesting without end.
    const int level = category.Parent < 0 ? 0 : LevelOf(category.Parent) + 1;
    if (level >= Outline::MaxLevel) {
      Log.LeaveOut(lineNo, "category " + std::to_string(number) + " lies deeper than " +
                               std::to_string(Outline::MaxLevel) + " levels");
      return;
    }
    const int index = static_cast<int>(Categories.size());
    if (category.Parent >= 0)
      Categories[static_cast<std::size_t>(category.Parent)].Children.push_back(index);
    else
      Tops.push_back(index);
    ByNumber[number] = index;
    Categories.push_back(std::move(category));
    // Indentation counts from the category's place in the tree, whichever way it was nested.
    Open.resize(static_cast<std::size_t>(level));
    Open.push_back(index);
  }

  void EntryLine(std::string_view raw, int lineNo) {
    const std::string_view line = Trim(raw);
    if (line.empty()) return;
    std::string_view pattern;
    std::vector<std::string_view> numbers;
    if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos) {
      pattern = Trim(line.substr(0, tab));
      numbers = Fields(line.substr(tab + 1));
    } else {
      // With no TAB, trailing numeric fields are categories, but the first field always stays in
      // the pattern: "ice cream 1 3" gives the pattern "ice cream" and the numbers 1 and 3. "42"
      // alone keeps "42" as its pattern and names no category.
      std::vector<std::string_view> fields = Fields(line);
      std::size_t first = fields.size();
      while (first > 1 && IsNumber(fields[first - 1])) --first;
      // The pattern runs from the line's start to the end of its last word field, so blanks
      // between its words stay as written.
      pattern = line.substr(0, static_cast<std::size_t>(fields[first - 1].data() +
                                                        fields[first - 1].size() - line.data()));
      numbers.assign(fields.begin() + static_cast<std::ptrdiff_t>(first), fields.end());
    }
    const std::string shown = ShownText(pattern, Encoding);
    if (numbers.empty()) {
      Log.LeaveOut(lineNo, "the entry \"" + shown + "\" names no category");
      return;
    }
    // Every number is checked before any entry is filed, so one bad number drops the whole line. A
    // valid number missing from the header skips only that category.
    for (const std::string_view number : numbers)
      if (!IsNumber(number)) {
        Log.LeaveOut(lineNo, "\"" + ShownText(number, Encoding) + "\" is not a category number");
        return;
      }
    const std::optional<std::string> converted = ToCp1252(pattern, Encoding);
    if (!converted) {
      Log.LeaveOut(lineNo,
                   "the entry \"" + shown + "\" holds a character that code page 1252 lacks");
      return;
    }
    if (const std::string problem = WildcardProblem(*converted); !problem.empty()) {
      Log.LeaveOut(lineNo, "the entry \"" + shown + "\": " + problem);
      return;
    }
    const std::string entry = EntryFromPattern(*converted);
    if (entry.empty()) {
      Log.LeaveOut(lineNo, "an entry without a pattern");
      return;
    }
    for (const std::string_view number : numbers) {
      const auto found = ByNumber.find(NumberOf(number));
      if (found == ByNumber.end()) {
        Log.LeaveOut(lineNo, "category " + std::string(number) + " of the entry \"" + shown +
                                 "\" is not in the header");
        continue;
      }
      // Each entry gets weight "(1)"; its depth of 0 is replaced in Emit.
      Categories[static_cast<std::size_t>(found->second)].Entries.push_back(
          {0, entry + " (1)", lineNo});
    }
  }

  // Categories in header order, each followed by its sub-categories and then its entries.
  std::vector<OutlineLine> Outline() const {
    std::vector<OutlineLine> lines;
    for (const int top : Tops) Emit(top, 0, lines);
    return lines;
  }

 private:
  // Counts the ancestors of a category: 0 for a top category.
  int LevelOf(int index) const {
    int level = 0;
    for (int i = Categories[static_cast<std::size_t>(index)].Parent; i >= 0;
         i = Categories[static_cast<std::size_t>(i)].Parent)
      ++level;
    return level;
  }

  // Writes the category at depth, then its sub-categories, recursively one level deeper, then its
  // own entries one level deeper.
  void Emit(int index, int depth, std::vector<OutlineLine> &lines) const {
    const HeaderCategory &category = Categories[static_cast<std::size_t>(index)];
    lines.push_back({depth, category.Name, category.Line});
    for (const int child : category.Children) Emit(child, depth + 1, lines);
    for (OutlineLine entry : category.Entries) {
      entry.Depth = depth + 1;
      lines.push_back(std::move(entry));
    }
  }

  ConversionLog &Log;
  TextEncoding Encoding;
  std::vector<HeaderCategory> Categories;
  std::vector<int> Tops;
  std::map<int, int> ByNumber;
  std::vector<int> Open;  // the category last opened at each level
};

bool IsPercentLine(std::string_view line) {
  return Trim(line) == "%";
}

}  // namespace

// Blank lines before the opening "%" are skipped. Blank header lines are skipped here; blank entry
// lines are skipped in EntryLine. Line numbers passed on are 1-based.
std::vector<OutlineLine> ReadLiwcDictionary(std::string data, ConversionLog &log) {
  const TextEncoding encoding = DetectEncoding(data);
  const std::vector<std::string_view> lines = SplitLines(data);
  std::size_t i = 0;
  while (i < lines.size() && Trim(lines[i]).empty()) ++i;
  if (i == lines.size() || !IsPercentLine(lines[i]))
    throw DictionaryError(log.SourceName +
                          " is not a .dic dictionary: it does not start with a line holding \"%\"");
  std::size_t close = i + 1;
  while (close < lines.size() && !IsPercentLine(lines[close])) ++close;
  if (close == lines.size())
    throw DictionaryError(
        log.SourceName + " is not a .dic dictionary: its header has no closing line holding \"%\"");
  LiwcReader reader(log, encoding);
  for (std::size_t k = i + 1; k < close; ++k)
    if (!Trim(lines[k]).empty()) reader.HeaderLine(lines[k], static_cast<int>(k + 1));
  for (std::size_t k = close + 1; k < lines.size(); ++k)
    reader.EntryLine(lines[k], static_cast<int>(k + 1));
  return reader.Outline();
}

std::vector<std::string> WriteLiwcDictionary(const std::vector<OutlineLine> &lines,
                                             ConversionLog &log) {
  std::vector<std::string> header;
  std::vector<int> numberAt;  // the number of the category open at each depth
  struct Filed {
    std::string Entry;
    std::string Pattern;
    int Category;
  };
  std::vector<Filed> entries;
  int weightsDropped = 0;
  OutlineVisitor visitor;
  // The text is parsed as the reader would parse a header line ("0 " stands in for the number). A
  // name is rejected if it holds a TAB, if its last word is a number that would be read as a
  // parent, or if it would not read back equal to its upper-cased form. Returning false reports
  // the rejection to VisitOutline.
  visitor.Category = [&](const OutlineLine &line) {
    // The header line read back must give the same name under the same parent.
    bool cut = false;
    std::string name;
    int parent = -1;
    NameAndParent(Fields("0 " + line.Text), name, parent);
    if (line.Text.find_first_of("\t") != std::string::npos || parent >= 0 ||
        CategoryFromName(name, cut) != core::UpperCase(line.Text) || cut || name.empty()) {
      log.LeaveOut(line.SourceLine,
                   "the category name \"" + line.Text + "\" cannot be written in a .dic header");
      return false;
    }
    // Numbers are 1-based, in the order categories are accepted. The name is converted to UTF-8
    // because the output lines are UTF-8.
    const int number = static_cast<int>(header.size()) + 1;
    header.push_back(std::string(static_cast<std::size_t>(line.Depth), '\t') +
                     std::to_string(number) + "\t" + core::Cp1252ToUtf8(line.Text));
    // Afterwards, numberAt[d] is the number of the category last accepted at depth d.
    numberAt.resize(static_cast<std::size_t>(line.Depth));
    numberAt.push_back(number);
    return true;
  };
  visitor.Word = [&](const OutlineLine &line, const WordNode &word) {
    if (const std::string problem = WildcardProblem(word.Entry); !problem.empty()) {
      log.LeaveOut(line.SourceLine, "the entry \"" + word.Entry + "\": " + problem);
      return;
    }
    const std::optional<std::string> pattern = PatternFromEntry(word.Entry);
    if (!pattern) {
      log.LeaveOut(line.SourceLine,
                   "the entry \"" + word.Entry + "\" cannot be written as a pattern of words");
      return;
    }
    // Weights are only counted for the warning; the ".dic" line carries none.
    if (WeightMatters(word.Weight)) ++weightsDropped;
    // An entry at depth d belongs to the category open at depth d - 1.
    entries.push_back(
        {word.Entry, std::move(*pattern), numberAt[static_cast<std::size_t>(line.Depth) - 1]});
  };
  VisitOutline(lines, log, visitor);
  WarnWeightsDropped(weightsDropped, ".dic", log);

  std::vector<std::string> out;
  out.reserve(header.size() + entries.size() + 2);
  out.emplace_back("%");
  for (std::string &line : header) out.push_back(std::move(line));
  out.emplace_back("%");
  // Sorted by the .CAT text; an entry in several categories keeps them in outline order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Filed &a, const Filed &b) { return a.Entry < b.Entry; });
  // Each run of equal entries becomes one line with the pattern of its first entry: ICE_CREAM
  // filed under 1 and 3 gives "ice cream\t1\t3".
  for (std::size_t i = 0; i < entries.size();) {
    std::string line = core::Cp1252ToUtf8(entries[i].Pattern);
    const std::string &entry = entries[i].Entry;
    std::size_t k = i;
    for (; k < entries.size() && entries[k].Entry == entry; ++k)
      line += "\t" + std::to_string(entries[k].Category);
    out.push_back(std::move(line));
    i = k;
  }
  return out;
}

}  // namespace kelvanor::dict

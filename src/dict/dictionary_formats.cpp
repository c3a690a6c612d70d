/*
 * Classifies dictionary files and converts their text. The format is taken from the extension, and
 * the text is brought to code page 1252. Patterns separated by blanks are mapped to and from
 * entries joined by underscores. Outline lines come either from a file, loaded through Outline
 * first so that its checks throw before any line is returned, or from an Outline in memory.
 * WithinOutlineLimits and VisitOutline then filter those lines, recording each line they drop in a
 * ConversionLog instead of failing. VisitOutline passes the kept categories, and the word entries
 * with numeric weights, to a visitor.
 */
#include "dict/dictionary_formats.h"

#include <charconv>
#include <system_error>

#include "core/text.h"
#include "dict/dictionary_files.h"
#include "dict/outline.h"

namespace kelvanor::dict {

namespace {

// Only blanks and tabs are trimmed.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A leading "+" is removed because from_chars rejects it, and the whole text must parse. " +2.5 "
// gives 2.5, while "2x", "+" and "" give nothing.
std::optional<double> WeightValue(std::string_view weight) {
  weight = Trim(weight);
  if (!weight.empty() && weight.front() == '+') weight.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(weight.data(), weight.data() + weight.size(), value);
  if (weight.empty() || ec != std::errc() || end != weight.data() + weight.size()) return {};
  return value;
}

// True when the data is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view data) {
  std::size_t i = 0;
  while (i < data.size()) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int more = 0;
    unsigned min = 0;
    unsigned code = 0;
    // The lead byte fixes how many continuation bytes follow and the smallest code that length may
    // encode. Stray continuation bytes and the bytes F8 to FF are rejected.
    if ((c & 0xE0) == 0xC0) {
      more = 1, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the data is invalid.
    if (i + more >= data.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const auto cc = static_cast<unsigned char>(data[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      code = (code << 6) | (cc & 0x3F);
    }
    // C0 80 decodes to 0, which is below its minimum of 0x80 and therefore an overlong form; F4 90
    // 80 80 lies above 0x10FFFF.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

}  // namespace

// The extension is upper-cased first, so ".cat" and ".Cat" both give Outline; a name without an
// extension gives Unknown.
DictionaryFormat FormatOfPath(const std::string &path) {
  const std::string extension = core::UpperCase(ExtensionOf(path));
  if (extension == ".CAT") return DictionaryFormat::Outline;
  if (extension == ".SUB") return DictionaryFormat::Substitution;
  if (extension == ".DIC") return DictionaryFormat::Liwc;
  if (extension == ".YAML" || extension == ".YML") return DictionaryFormat::Yaml;
  if (extension == ".CSV") return DictionaryFormat::Csv;
  return DictionaryFormat::Unknown;
}

// The first " (" splits the text: "GOOD (2)" gives "GOOD" and "2", and "GOOD (2" gives "2". Text
// without " (" is a category.
std::optional<WordNode> WordNodeOf(const std::string &text) {
  const std::size_t open = text.find(" (");
  if (open == std::string::npos) return std::nullopt;
  WordNode node;
  node.Entry = text.substr(0, open);
  const std::size_t close = text.find(')', open + 2);
  node.Weight =
      text.substr(open + 2, close == std::string::npos ? std::string::npos : close - open - 2);
  return node;
}

bool IsWeightNumber(std::string_view weight) {
  return WeightValue(weight).has_value();
}

// "2" matters; "1", "1.0" and a weight that is not a number do not.
bool WeightMatters(std::string_view weight) {
  const std::optional<double> value = WeightValue(weight);
  return value && *value != 1.0;
}

void ConversionLog::LeaveOut(int line, const std::string &what) {
  Messages.push_back(Where(line) + what + "; left out");
  ++LeftOut;
}

void ConversionLog::Warn(int line, const std::string &what) {
  Messages.push_back(Where(line) + what);
}

std::string ConversionLog::Where(int line) const {
  std::string where = SourceName;
  if (line > 0) where += (where.empty() ? "line " : ":") + std::to_string(line);
  return where.empty() ? where : where + ": ";
}

// The byte order mark is removed from the caller's data and decides UTF-8 without further checks.
// Pure ASCII gives Cp1252, and high bytes give UTF-8 only when they form valid UTF-8.
TextEncoding DetectEncoding(std::string &data) {
  if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    data.erase(0, 3);
    return TextEncoding::Utf8;
  }
  bool high = false;
  for (const char c : data)
    if (static_cast<unsigned char>(c) >= 0x80) {
      high = true;
      break;
    }
  return high && IsValidUtf8(data) ? TextEncoding::Utf8 : TextEncoding::Cp1252;
}

std::optional<std::string> ToCp1252(std::string_view text, TextEncoding encoding) {
  if (encoding == TextEncoding::Cp1252) return std::string(text);
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(text);
  // The conversion puts "?" for what code page 1252 lacks; converting back shows whether it did.
  std::string converted = core::Utf8ToCp1252(text);
  // Invalid UTF-8 is refused, and so is a character that code page 1252 lacks: it became "?", so
  // converting back differs from the text.
  if (!IsValidUtf8(text) || core::Cp1252ToUtf8(converted) != text) return std::nullopt;
  return converted;
}

// Unlike ToCp1252, this keeps the "?" substitutions instead of refusing them.
std::string ShownText(std::string_view text, TextEncoding encoding) {
  return encoding == TextEncoding::Utf8 ? core::Utf8ToCp1252(text) : std::string(text);
}

// "  not   bad " gives "NOT_BAD"; empty or blank input gives "".
std::string EntryFromPattern(std::string_view pattern) {
  std::string entry;
  std::size_t i = 0;
  while (i < pattern.size()) {
    while (i < pattern.size() && (pattern[i] == ' ' || pattern[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < pattern.size() && pattern[i] != ' ' && pattern[i] != '\t') ++i;
    if (i == start) break;
    if (!entry.empty()) entry += '_';
    entry.append(pattern.substr(start, i - start));
  }
  return core::UpperCase(entry);
}

std::optional<std::string> PatternFromEntry(const std::string &entry) {
  std::string pattern = entry;
  for (char &c : pattern)
    if (c == '_') c = ' ';
  // The entry must survive the round trip: "A__B" becomes "A  B", which maps back to "A_B", so it
  // is refused; an empty entry is refused too.
  if (pattern.empty() || EntryFromPattern(pattern) != core::UpperCase(entry)) return std::nullopt;
  return pattern;
}

// "Positive (words)" gives "POSITIVE" with cut set.
std::string CategoryFromName(std::string_view name, bool &cut) {
  const std::size_t paren = name.find('(');
  cut = paren != std::string_view::npos;
  if (cut) name = name.substr(0, paren);
  return core::UpperCase(Trim(name));
}

std::vector<OutlineLine> ReadOutlineFile(const std::string &path) {
  const std::vector<std::string> text = ReadTextLines(path);
  // Loading checks the indentation and the depth; the lines are then taken as loaded, with the
  // numbers of the lines that made them (blank lines make no node).
  Outline outline;
  outline.LoadLines(text, path);
  std::vector<OutlineLine> lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The depth is the count of leading tabs; lines that are empty or hold only tabs make no
    // entry, and line numbers count from 1.
    const std::size_t tabs = text[i].find_first_not_of('\t');
    if (tabs == std::string::npos) continue;
    lines.push_back({static_cast<int>(tabs), text[i].substr(tabs), static_cast<int>(i + 1)});
  }
  return lines;
}

std::vector<OutlineLine> OutlineLinesOf(const Outline &outline) {
  std::vector<OutlineLine> lines;
  int lineNo = 0;
  for (const OutlineNode *node : outline.Nodes())
    lines.push_back({node->Level() - 1, node->Text, ++lineNo});
  return lines;
}

std::vector<OutlineLine> WithinOutlineLimits(std::vector<OutlineLine> lines, ConversionLog &log) {
  std::size_t kept = 0;
  int skipBelow = -1;  // the depth of a node left out: its sub-tree goes with it
  for (OutlineLine &line : lines) {
    // The lines under a dropped line are skipped without their own message, until a line at the
    // dropped line's depth or shallower.
    if (skipBelow >= 0 && line.Depth > skipBelow) continue;
    skipBelow = -1;
    if (line.Depth >= Outline::MaxLevel) {
      log.LeaveOut(line.SourceLine, "\"" + line.Text + "\" lies deeper than " +
                                        std::to_string(Outline::MaxLevel) + " levels");
      skipBelow = line.Depth;
      continue;
    }
    // The length counts the leading tabs as well as the text.
    if (static_cast<std::size_t>(line.Depth) + line.Text.size() > Outline::MaxLineLength) {
      log.LeaveOut(line.SourceLine,
                   "a line longer than " + std::to_string(Outline::MaxLineLength) + " characters");
      skipBelow = line.Depth;
      continue;
    }
    // The kept lines are moved forward in place over the dropped ones.
    if (&lines[kept] != &line) lines[kept] = std::move(line);  // never onto itself
    ++kept;
  }
  lines.resize(kept);
  return lines;
}

std::vector<std::string> OutlineTextOf(const std::vector<OutlineLine> &lines, ConversionLog &log) {
  std::vector<std::string> text;
  text.reserve(lines.size());
  for (const OutlineLine &line : WithinOutlineLimits(lines, log))
    text.push_back(std::string(static_cast<std::size_t>(line.Depth), '\t') + line.Text);
  return text;
}

void VisitOutline(const std::vector<OutlineLine> &lines, ConversionLog &log,
                  const OutlineVisitor &visitor) {
  // What each depth holds on the way down: a kept category, a word entry, or something left out.
  enum class Held { Category, Word, LeftOut };
  std::vector<Held> held;
  for (const OutlineLine &line : lines) {
    // Cutting held to the line's depth leaves the parent's state at the back.
    held.resize(static_cast<std::size_t>(line.Depth));
    const Held parent = line.Depth == 0 ? Held::Category : held.back();
    if (parent == Held::LeftOut) {
      held.push_back(Held::LeftOut);
      continue;
    }
    if (parent == Held::Word) {
      log.LeaveOut(line.SourceLine, "\"" + line.Text + "\" lies under a word entry");
      held.push_back(Held::LeftOut);
      continue;
    }
    const std::optional<WordNode> word = WordNodeOf(line.Text);
    if (!word) {
      // A category the visitor refuses takes its sub-tree with it, without further messages.
      held.push_back(visitor.Category(line) ? Held::Category : Held::LeftOut);
      continue;
    }
    held.push_back(Held::Word);
    // A word entry at the top level is still recorded as a word, so the lines under it are
    // reported as lying under a word entry.
    if (line.Depth == 0)
      log.LeaveOut(line.SourceLine, "the word entry \"" + word->Entry + "\" has no category");
    else if (!IsWeightNumber(word->Weight))
      log.LeaveOut(line.SourceLine, "the weight of \"" + line.Text + "\" is not a number");
    else
      visitor.Word(line, *word);
  }
}

void WarnWeightsDropped(int count, const std::string &format, ConversionLog &log) {
  // One entry gives "1 entry loses its weight: a ", then the format text as passed, then "
  // dictionary holds none".
  if (count > 0)
    log.Warn(0, std::to_string(count) + (count == 1 ? " entry loses its" : " entries lose their") +
                    " weight: a " + format + " dictionary holds none");
}

}  // namespace kelvanor::dict

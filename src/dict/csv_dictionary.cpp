/*
 * Reads a CSV dictionary into outline lines and writes an outline back out as CSV rows. On
 * reading, the encoding and separator are chosen from the data, ParseRecords splits it into
 * records, and ColumnsOf maps the header to columns. Each later row is then checked and converted
 * in turn: entry, weight, then category path. CsvOutline turns the rows into category and entry
 * nodes in first-met order, and Lines lists them depth-first. On writing, VisitOutline calls back
 * for each category and word line. A stack of open categories, indexed by depth, gives each word
 * its category path, and categories no row mentions are reported afterwards.
 */
#include "dict/csv_dictionary.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>

#include "core/text.h"
#include "dict/dictionary_files.h"
#include "dict/outline.h"

namespace kelvanor::dict {

namespace {

// Line is the source line on which the record starts, so a quoted field that spans lines still
// reports the record's first line.
struct Record {
  int Line = 0;
  std::vector<std::string> Fields;
};

// "," unless the header row holds ";" and no "," outside quotes.
char SeparatorOf(std::string_view data) {
  // Only the first line outside quotes is counted, and a newline inside quotes does not end it;
  // for `"a,b";c` the comma is quoted and ";" is chosen.
  int commas = 0;
  int semicolons = 0;
  bool quoted = false;
  for (const char c : data) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
  }
  return commas == 0 && semicolons > 0 ? ';' : ',';
}

// RFC 4180 records; a quote inside an unquoted field is kept as it is, and text after a closing
// quote is added to the field.
std::vector<Record> ParseRecords(std::string_view data, char separator) {
  std::vector<Record> records;
  Record record{1, {}};
  std::string field;
  // Counts every newline passed, including those inside quoted fields, so that each new record
  // gets the number of the line it really starts on.
  int line = 1;
  std::size_t i = 0;
  // True once the current field has any content or an opening quote; a '"' opens quoting only
  // while this is false, so `ab"c` keeps its quote as text.
  bool fieldStarted = false;
  auto endRecord = [&] {
    record.Fields.push_back(std::move(field));
    field.clear();
    // A line holding nothing (one empty field) is dropped, as is a line holding only `""`.
    const bool blank = record.Fields.size() == 1 && record.Fields[0].empty();
    if (!blank) records.push_back(std::move(record));
    // `line` was already advanced past the newline, so the next record starts on the following
    // line.
    record = Record{line, {}};
    fieldStarted = false;
  };
  while (i < data.size()) {
    const char c = data[i];
    if (c == '"' && !fieldStarted) {
      fieldStarted = true;
      ++i;
      while (i < data.size()) {
        if (data[i] == '"') {
          // Inside quotes a doubled '"' is one literal quote; a single '"' closes the field, and
          // what follows is appended by the outer loop.
          if (i + 1 < data.size() && data[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (data[i] == '\n') ++line;
        field += data[i++];
      }
      continue;
    }
    if (c == separator) {
      record.Fields.push_back(std::move(field));
      field.clear();
      fieldStarted = false;
      ++i;
      continue;
    }
    // The CR of a CR LF pair is skipped; a CR on its own stays in the field.
    if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (c == '\n') {
      ++line;
      ++i;
      endRecord();
      continue;
    }
    fieldStarted = true;
    field += c;
    ++i;
  }
  // Closes a last record that has no newline after it; when the data ends with a newline, both
  // tests are false and no extra record is made.
  if (fieldStarted || !record.Fields.empty()) endRecord();
  return records;
}

// Only blanks and tabs are removed.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Header names match whatever their case and surrounding blanks; only A-Z are lowered.
std::string LowerAscii(std::string_view s) {
  std::string lower(Trim(s));
  for (char &c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Where the header puts each column; -1 for a column it lacks.
struct Columns {
  int Category = -1;
  std::vector<int> Levels;  // level1, level2, ... in order
  int Entry = -1;
  int Weight = -1;
};

// When a name occurs twice, the later column wins.
Columns ColumnsOf(const Record &header, ConversionLog &log) {
  Columns columns;
  std::map<int, int> levels;
  for (std::size_t i = 0; i < header.Fields.size(); ++i) {
    const std::string name = LowerAscii(header.Fields[i]);
    const int column = static_cast<int>(i);
    if (name == "category") {
      columns.Category = column;
    } else if (name == "entry" || name == "word") {
      columns.Entry = column;
    } else if (name == "weight") {
      columns.Weight = column;
    } else if (name.size() > 5 && name.compare(0, 5, "level") == 0 && name.size() <= 9 &&
               std::all_of(name.begin() + 5, name.end(),
                           [](char c) { return c >= '0' && c <= '9'; })) {
      levels[std::stoi(name.substr(5))] = column;
    } else {
      log.Warn(header.Line,
               "the column \"" + std::string(Trim(header.Fields[i])) + "\" is not read");
    }
  }
  // The map has already sorted the levels by number, so `level2,level1` still reads level1 first;
  // gaps in the numbering are closed up.
  for (const auto &[number, column] : levels) columns.Levels.push_back(column);
  return columns;
}

// The category and entry nodes in the order they are first met.
class CsvOutline {
 public:
  // The category node of the path, made (with the categories above it) when new.
  int CategoryOf(const std::vector<std::string> &path, int line) {
    // Each node is keyed by its whole path with a TAB after every element, so a name under two
    // different parents makes two nodes; for {FOOD, FRUIT} the keys are "FOOD\t" and
    // "FOOD\tFRUIT\t". Returns the deepest node.
    int parent = -1;
    std::string key;
    for (const std::string &element : path) {
      key += element;
      key += '\t';  // a TAB never occurs in a category name read here
      auto found = Known.find(key);
      if (found == Known.end()) {
        const int index = Add(parent, element, line);
        found = Known.emplace(key, index).first;
      }
      parent = found->second;
    }
    return parent;
  }
  // Entries are not merged: each row adds its own node, even a repeated one.
  void AddEntry(int category, std::string text, int line) { Add(category, std::move(text), line); }

  // A depth-first walk from the top categories in the order they were added, each node followed by
  // its children in insertion order, with depth 0 at the top.
  std::vector<OutlineLine> Lines() const {
    std::vector<OutlineLine> lines;
    lines.reserve(Nodes.size());
    for (const int top : Tops) Emit(top, 0, lines);
    return lines;
  }

 private:
  struct Node {
    std::string Text;
    int Line;
    std::vector<int> Children;
  };
  // A node's index is its position in Nodes; a parent of -1 makes it a top node.
  int Add(int parent, std::string text, int line) {
    const int index = static_cast<int>(Nodes.size());
    Nodes.push_back({std::move(text), line, {}});
    (parent < 0 ? Tops : Nodes[static_cast<std::size_t>(parent)].Children).push_back(index);
    return index;
  }
  void Emit(int index, int depth, std::vector<OutlineLine> &lines) const {
    const Node &node = Nodes[static_cast<std::size_t>(index)];
    lines.push_back({depth, node.Text, node.Line});
    for (const int child : node.Children) Emit(child, depth + 1, lines);
  }
  std::vector<Node> Nodes;
  std::vector<int> Tops;
  std::unordered_map<std::string, int> Known;
};

// A column the row lacks, or the -1 of a missing header column, reads as an empty field.
std::string FieldOf(const Record &record, int column) {
  return column >= 0 && static_cast<std::size_t>(column) < record.Fields.size()
             ? record.Fields[static_cast<std::size_t>(column)]
             : std::string();
}

// The category path of a row; false (reported) when it cannot be one.
bool PathOf(const Record &row, const Columns &columns, TextEncoding encoding, ConversionLog &log,
            std::vector<std::string> &path) {
  std::vector<std::string> raw;
  if (columns.Category >= 0) {
    const std::string field = FieldOf(row, columns.Category);
    if (!Trim(field).empty()) {
      // Splits on "\" and keeps every piece, so "A\\B" gives an empty middle level, which the loop
      // below rejects.
      std::size_t start = 0;
      while (true) {
        const std::size_t slash = field.find('\\', start);
        raw.push_back(field.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
      }
    }
  } else {
    bool ended = false;
    for (const int column : columns.Levels) {
      std::string level = FieldOf(row, column);
      // An empty level ends the path; trailing empty levels are fine, but level1=FOOD, level2
      // empty, level3=X leaves the row out.
      if (Trim(level).empty()) {
        ended = true;
        continue;
      }
      if (ended) {
        log.LeaveOut(row.Line, "a category level follows an empty one");
        return false;
      }
      raw.push_back(std::move(level));
    }
  }
  if (raw.empty()) {
    log.LeaveOut(row.Line, "an entry with an empty category");
    return false;
  }
  // An entry sits one level below its category, and an outline holds so many levels.
  if (raw.size() >= static_cast<std::size_t>(Outline::MaxLevel)) {
    log.LeaveOut(row.Line,
                 "a category deeper than " + std::to_string(Outline::MaxLevel - 1) + " levels");
    return false;
  }
  path.clear();
  for (const std::string &element : raw) {
    const std::optional<std::string> text = ToCp1252(element, encoding);
    if (!text) {
      log.LeaveOut(row.Line, "the category \"" + ShownText(element, encoding) +
                                 "\" holds a character that code page 1252 lacks");
      return false;
    }
    bool cut = false;
    std::string name = CategoryFromName(*text, cut);
    if (name.empty()) {
      log.LeaveOut(row.Line, "an empty level in the category path");
      return false;
    }
    // A shortened name is only warned about; the row keeps the shortened name.
    if (cut)
      log.Warn(row.Line, "category \"" + *text + "\" becomes " + name +
                             ": a .CAT category name holds no \"(\"");
    path.push_back(std::move(name));
  }
  return true;
}

std::string Quoted(const std::string &utf8) {
  // Fields holding either separator, a quote, a line break or a leading or trailing blank are
  // quoted; `ice, cream` becomes `"ice, cream"` and `a"b` becomes `"a""b"`.
  const bool needs = utf8.find_first_of(",;\"\r\n") != std::string::npos ||
                     (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
  if (!needs) return utf8;
  std::string quoted = "\"";
  for (const char c : utf8) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

std::vector<OutlineLine> ReadCsvDictionary(std::string data, ConversionLog &log) {
  // The encoding is judged once for the whole file, header included.
  const TextEncoding encoding = DetectEncoding(data);
  const std::vector<Record> records = ParseRecords(data, SeparatorOf(data));
  if (records.empty())
    throw DictionaryError(log.SourceName + " is empty: a CSV dictionary needs a header row");
  // The first record is always the header; the loop below starts after it.
  const Columns columns = ColumnsOf(records.front(), log);
  if (columns.Entry < 0)
    throw DictionaryError(log.SourceName + " has no \"entry\" column in its header row");
  // A row's path comes either from "category" or from the level columns, so exactly one of the two
  // styles must be present.
  if (columns.Category < 0 && columns.Levels.empty())
    throw DictionaryError(log.SourceName +
                          " has no \"category\" column and no \"level1\", \"level2\", ... columns "
                          "in its header row");
  if (columns.Category >= 0 && !columns.Levels.empty())
    throw DictionaryError(log.SourceName +
                          " has both a \"category\" column and \"level\" columns: keep one");
  CsvOutline outline;
  std::vector<std::string> path;
  // Checks run in the order entry encoding, empty entry, weight, path, and only the first failure
  // of a row is reported.
  for (std::size_t r = 1; r < records.size(); ++r) {
    const Record &row = records[r];
    const std::string rawEntry = FieldOf(row, columns.Entry);
    const std::optional<std::string> pattern = ToCp1252(rawEntry, encoding);
    if (!pattern) {
      log.LeaveOut(row.Line, "the entry \"" + ShownText(rawEntry, encoding) +
                                 "\" holds a character that code page 1252 lacks");
      continue;
    }
    const std::string entry = EntryFromPattern(*pattern);
    if (entry.empty()) {
      log.LeaveOut(row.Line, "a row without an entry");
      continue;
    }
    // The weight is trimmed; a missing weight column or an empty field both become "1".
    std::string weight(Trim(FieldOf(row, columns.Weight)));
    if (weight.empty()) weight = "1";
    if (!IsWeightNumber(weight)) {
      log.LeaveOut(row.Line, "the weight \"" + weight + "\" of \"" + entry + "\" is not a number");
      continue;
    }
    if (!PathOf(row, columns, encoding, log, path)) continue;
    // Categories are made only here, after every check has passed, so a rejected row leaves no
    // empty category behind; the entry takes the outline form "entry (weight)".
    outline.AddEntry(outline.CategoryOf(path, row.Line), entry + " (" + weight + ")", row.Line);
  }
  return outline.Lines();
}

std::vector<std::string> WriteCsvDictionary(const std::vector<OutlineLine> &lines,
                                            ConversionLog &log) {
  // open[d] is the open category at depth d, holding its full path.
  struct Open {
    std::string Path;  // the category's path, "\"-joined, UTF-8
    std::size_t Category;
  };
  struct Seen {
    std::string Name;
    int Line;
    bool HasEntry;
  };
  std::vector<Open> open;
  std::vector<Seen> categories;
  std::vector<std::string> out{"category,entry,weight"};
  out.reserve(lines.size() + 1);
  OutlineVisitor visitor;
  visitor.Category = [&](const OutlineLine &line) {
    if (line.Text.find('\\') != std::string::npos) {
      log.LeaveOut(line.SourceLine,
                   "the category \"" + line.Text + "\" holds \"\\\", which separates the levels");
      return false;
    }
    // Dropping every category at this depth or deeper leaves only this one's ancestors; after FOOD
    // (0) and FRUIT (1), a DRINK at depth 0 empties the stack and becomes its only element.
    open.resize(static_cast<std::size_t>(line.Depth));
    const std::string name = core::Cp1252ToUtf8(line.Text);
    open.push_back({open.empty() ? name : open.back().Path + "\\" + name, categories.size()});
    categories.push_back({line.Text, line.SourceLine, false});
    return true;
  };
  visitor.Word = [&](const OutlineLine &line, const WordNode &word) {
    const std::optional<std::string> pattern = PatternFromEntry(word.Entry);
    if (!pattern) {
      log.LeaveOut(line.SourceLine,
                   "the entry \"" + word.Entry + "\" cannot be written as a pattern of words");
      return;
    }
    open.resize(static_cast<std::size_t>(line.Depth));
    // Every enclosing category is marked, so FOOD holding only FRUIT/APPLE is not reported as
    // empty.
    for (const Open &category : open) categories[category.Category].HasEntry = true;
    // The weight is written trimmed but otherwise unchanged; an empty weight stays empty.
    out.push_back(Quoted(open.back().Path) + "," + Quoted(core::Cp1252ToUtf8(*pattern)) + "," +
                  Quoted(std::string(Trim(word.Weight))));
  };
  VisitOutline(lines, log, visitor);
  // Runs after the whole walk, because a category learns that it holds an entry only when a word
  // below it is met.
  for (const Seen &category : categories)
    if (!category.HasEntry)
      log.LeaveOut(category.Line,
                   "the category " + category.Name + " holds no entry, which a CSV row needs");
  return out;
}

}  // namespace kelvanor::dict

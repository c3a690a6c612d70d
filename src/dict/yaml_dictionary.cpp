#include "dict/yaml_dictionary.h"

#include <yaml-cpp/emitter.h>
#include <yaml-cpp/emittermanip.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <charconv>
#include <optional>
#include <sstream>
#include <string_view>

#include "core/text.h"
#include "dict/dictionary_files.h"

namespace kelvanor::dict {

namespace {

// Turns the parser's events into outline lines as they come, so that the outline keeps the
// order of the file. A mapping's keys are categories; a list's plain items are entries and its
// mappings sub-categories beside them.
class OutlineEvents : public YAML::EventHandler {
 public:
  explicit OutlineEvents(ConversionLog &log) : Log(log) {}

  std::vector<OutlineLine> Lines;
  std::string Error;  // set when the top level is not a mapping

  void OnDocumentStart(const YAML::Mark &) override {}
  void OnDocumentEnd() override {}

  void OnNull(const YAML::Mark &mark, YAML::anchor_t) override {
    if (Skipping()) return;
    if (Frames.empty()) return;  // an empty document: an empty dictionary
    Frame &frame = Frames.back();
    if (frame.Kind == Frame::Map) {
      if (frame.ExpectKey) {
        Log.LeaveOut(Line(mark), "a category without a name");
        frame.SkipValue = true;
      }
      frame.ExpectKey = !frame.ExpectKey;
      if (frame.ExpectKey) frame.SkipValue = false;
    }
    // An empty list item holds nothing.
  }

  void OnAlias(const YAML::Mark &mark, YAML::anchor_t) override {
    if (Skipping()) return;
    Log.LeaveOut(Line(mark), "an alias (a repeated part of the file) is not read");
    if (!Frames.empty() && Frames.back().Kind == Frame::Map) {
      Frame &frame = Frames.back();
      if (frame.ExpectKey) frame.SkipValue = true;
      frame.ExpectKey = !frame.ExpectKey;
      if (frame.ExpectKey) frame.SkipValue = false;
    }
  }

  void OnScalar(const YAML::Mark &mark, const std::string &, YAML::anchor_t,
                const std::string &value) override {
    if (Skipping()) return;
    if (Frames.empty()) {
      Error = "its top level is a single value, not a mapping of categories";
      return;
    }
    Frame &frame = Frames.back();
    if (frame.Kind == Frame::Seq) return Entry(mark, value, frame.Depth);
    if (frame.ExpectKey) {
      frame.SkipValue = !Category(mark, value, frame.Depth);
      frame.ExpectKey = false;
      return;
    }
    if (!frame.SkipValue) Entry(mark, value, frame.Depth + 1);
    frame.ExpectKey = true;
    frame.SkipValue = false;
  }

  void OnSequenceStart(const YAML::Mark &mark, const std::string &, YAML::anchor_t,
                       YAML::EmitterStyle::value) override {
    if (Skipping()) return ++SkipDepth, void();
    if (Frames.empty()) {
      Error = "its top level is a list, not a mapping of categories";
      SkipDepth = 1;
      return;
    }
    Frame &frame = Frames.back();
    if (frame.Kind == Frame::Seq) {
      Log.LeaveOut(Line(mark), "a list inside a list");
      SkipDepth = 1;
      return;
    }
    if (frame.ExpectKey) {
      Log.LeaveOut(Line(mark), "a list used as a category name");
      frame.SkipValue = true;
      frame.ExpectKey = false;
      SkipDepth = 1;
      return;
    }
    if (frame.SkipValue) {
      SkipDepth = 1;
      return;
    }
    Frames.push_back({Frame::Seq, frame.Depth + 1});
  }

  void OnSequenceEnd() override { End(); }

  void OnMapStart(const YAML::Mark &mark, const std::string &, YAML::anchor_t,
                  YAML::EmitterStyle::value) override {
    if (Skipping()) return ++SkipDepth, void();
    if (Frames.empty()) {
      Frames.push_back({Frame::Map, 0});
      return;
    }
    Frame &frame = Frames.back();
    if (frame.Kind == Frame::Seq) {
      // Sub-categories beside the entries of a list.
      Frames.push_back({Frame::Map, frame.Depth});
      return;
    }
    if (frame.ExpectKey) {
      Log.LeaveOut(Line(mark), "a mapping used as a category name");
      frame.SkipValue = true;
      frame.ExpectKey = false;
      SkipDepth = 1;
      return;
    }
    if (frame.SkipValue) {
      SkipDepth = 1;
      return;
    }
    Frames.push_back({Frame::Map, frame.Depth + 1});
  }

  void OnMapEnd() override { End(); }

 private:
  struct Frame {
    enum Type { Map, Seq } Kind;
    // A mapping: the depth of its keys' categories. A list: the depth of its entries.
    int Depth;
    bool ExpectKey = true;
    bool SkipValue = false;
  };

  static int Line(const YAML::Mark &mark) { return mark.line + 1; }

  bool Skipping() const { return SkipDepth > 0; }

  // The end of a list or a mapping: while skipping, one level less to skip; otherwise the frame
  // closes, and in a mapping the value it was is done.
  void End() {
    if (SkipDepth > 0) {
      if (--SkipDepth == 0) AfterValue();
      return;
    }
    if (!Frames.empty()) Frames.pop_back();
    AfterValue();
  }

  void AfterValue() {
    if (Frames.empty() || Frames.back().Kind != Frame::Map) return;
    Frames.back().ExpectKey = true;
    Frames.back().SkipValue = false;
  }

  std::optional<std::string> Text(const YAML::Mark &mark, const std::string &value,
                                  const char *what) {
    std::optional<std::string> text = ToCp1252(value, TextEncoding::Utf8);
    if (!text)
      Log.LeaveOut(Line(mark), std::string(what) + " \"" + ShownText(value, TextEncoding::Utf8) +
                                   "\" holds a character that code page 1252 lacks");
    return text;
  }

  bool Category(const YAML::Mark &mark, const std::string &value, int depth) {
    const std::optional<std::string> name = Text(mark, value, "the category");
    if (!name) return false;
    bool cut = false;
    const std::string category = CategoryFromName(*name, cut);
    if (category.empty()) {
      Log.LeaveOut(Line(mark), "a category without a name");
      return false;
    }
    if (cut)
      Log.Warn(Line(mark), "category \"" + *name + "\" becomes " + category +
                               ": a .CAT category name holds no \"(\"");
    Lines.push_back({depth, category, Line(mark)});
    return true;
  }

  void Entry(const YAML::Mark &mark, const std::string &value, int depth) {
    const std::optional<std::string> pattern = Text(mark, value, "the entry");
    if (!pattern) return;
    const std::string entry = EntryFromPattern(*pattern);
    if (entry.empty()) {
      Log.LeaveOut(Line(mark), "an empty entry");
      return;
    }
    Lines.push_back({depth, entry + " (1)", Line(mark)});
  }

  ConversionLog &Log;
  std::vector<Frame> Frames;
  int SkipDepth = 0;
};

// Plain scalars that YAML 1.1 readers (R's among them) take for a truth value, nothing or a
// number; written quoted so that they stay words.
bool LooksSpecial(const std::string &text) {
  static const char *const words[] = {"Y",   "N", "YES",  "NO",   "TRUE", "FALSE", "ON",
                                      "OFF", "~", "NULL", ".NAN", ".INF", "-.INF", "+.INF"};
  const std::string upper = core::UpperCase(text);
  for (const char *word : words)
    if (upper == word) return true;
  double number = 0;
  const char *begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), number);
  return ec == std::errc() && end == text.data() + text.size();
}

void WriteScalar(YAML::Emitter &out, const std::string &cp1252) {
  const std::string text = core::Cp1252ToUtf8(cp1252);
  if (LooksSpecial(text))
    out << YAML::DoubleQuoted << text;
  else
    out << text;
}

struct YamlCategory {
  std::string Name;
  int Line = 0;
  std::vector<std::string> Patterns;
  std::vector<int> Children;  // indexes of sub-categories
};

void EmitCategory(YAML::Emitter &out, const std::vector<YamlCategory> &all, int index) {
  const YamlCategory &category = all[static_cast<std::size_t>(index)];
  if (category.Children.empty()) {
    if (category.Patterns.empty()) out << YAML::Flow;
    out << YAML::BeginSeq;
    for (const std::string &pattern : category.Patterns) WriteScalar(out, pattern);
    out << YAML::EndSeq;
    return;
  }
  const bool mixed = !category.Patterns.empty();
  if (mixed) {
    out << YAML::BeginSeq;
    for (const std::string &pattern : category.Patterns) WriteScalar(out, pattern);
  }
  out << YAML::BeginMap;
  for (const int child : category.Children) {
    out << YAML::Key;
    WriteScalar(out, all[static_cast<std::size_t>(child)].Name);
    out << YAML::Value;
    EmitCategory(out, all, child);
  }
  out << YAML::EndMap;
  if (mixed) out << YAML::EndSeq;
}

}  // namespace

std::vector<OutlineLine> ReadYamlDictionary(const std::string &data, ConversionLog &log) {
  std::istringstream in(data);
  OutlineEvents events(log);
  try {
    YAML::Parser parser(in);
    parser.HandleNextDocument(events);
  } catch (const YAML::Exception &e) {
    throw DictionaryError(log.SourceName + " is not a YAML dictionary: line " +
                          std::to_string(e.mark.line + 1) + ": " + e.msg);
  }
  if (!events.Error.empty())
    throw DictionaryError(log.SourceName + " is not a YAML dictionary: " + events.Error);
  return std::move(events.Lines);
}

std::vector<std::string> WriteYamlDictionary(const std::vector<OutlineLine> &lines,
                                             ConversionLog &log) {
  // The tree first: YAML needs to know whether a category holds words, sub-categories or both
  // before it writes the category. Sibling categories of the same name become one mapping key.
  std::vector<YamlCategory> all;
  std::vector<int> tops;
  std::vector<int> openAt;  // the category open at each depth
  int weightsDropped = 0;
  OutlineVisitor visitor;
  visitor.Category = [&](const OutlineLine &line) {
    std::vector<int> &siblings =
        line.Depth == 0 ? tops : all[static_cast<std::size_t>(openAt[line.Depth - 1])].Children;
    int index = -1;
    for (const int sibling : siblings)
      if (all[static_cast<std::size_t>(sibling)].Name == line.Text) index = sibling;
    if (index >= 0) {
      log.Warn(line.SourceLine, "category " + line.Text + " joins the category " + line.Text +
                                    " of line " +
                                    std::to_string(all[static_cast<std::size_t>(index)].Line) +
                                    ": a YAML mapping holds a name once");
    } else {
      index = static_cast<int>(all.size());
      siblings.push_back(index);
      all.push_back({line.Text, line.SourceLine, {}, {}});
    }
    openAt.resize(static_cast<std::size_t>(line.Depth));
    openAt.push_back(index);
    return true;
  };
  visitor.Word = [&](const OutlineLine &line, const WordNode &word) {
    const std::optional<std::string> pattern = PatternFromEntry(word.Entry);
    if (!pattern) {
      log.LeaveOut(line.SourceLine,
                   "the entry \"" + word.Entry + "\" cannot be written as a pattern of words");
      return;
    }
    if (WeightMatters(word.Weight)) ++weightsDropped;
    all[static_cast<std::size_t>(openAt[line.Depth - 1])].Patterns.push_back(*pattern);
  };
  VisitOutline(lines, log, visitor);
  for (const YamlCategory &category : all)
    if (!category.Patterns.empty() && !category.Children.empty())
      log.Warn(category.Line, "category " + category.Name +
                                  " holds words and sub-categories: written as one list of its "
                                  "words and its sub-categories, which not every program reads");
  WarnWeightsDropped(weightsDropped, "YAML", log);

  YAML::Emitter out;
  out.SetOutputCharset(YAML::EmitNonAscii);
  out.SetIndent(2);
  if (tops.empty()) {
    out << YAML::Flow << YAML::BeginMap << YAML::EndMap;
  } else {
    out << YAML::BeginMap;
    for (const int top : tops) {
      out << YAML::Key;
      WriteScalar(out, all[static_cast<std::size_t>(top)].Name);
      out << YAML::Value;
      EmitCategory(out, all, top);
    }
    out << YAML::EndMap;
  }
  if (!out.good()) throw DictionaryError("Cannot write the YAML dictionary: " + out.GetLastError());
  std::vector<std::string> text;
  std::string_view all_text(out.c_str(), out.size());
  std::size_t start = 0;
  while (start < all_text.size()) {
    std::size_t end = all_text.find('\n', start);
    if (end == std::string_view::npos) end = all_text.size();
    text.emplace_back(all_text.substr(start, end - start));
    start = end + 1;
  }
  return text;
}

}  // namespace kelvanor::dict

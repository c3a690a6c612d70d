/*
 * Reads a limited subset of RTF into a RichDocument of paragraphs made of formatted runs, and
 * writes such a document back out as RTF. ReadRichText runs a Reader, a single forward pass over
 * the text. The Reader keeps a stack of GroupState copies for braces, so formatting set inside a
 * group ends at its closing brace. The font and colour tables are gathered first, and later body
 * text looks them up by index. Anything outside the subset stops the parse and is reported as
 * Unsupported with the first problem found. WriteRichText emits one group per run, and AppendRun
 * merges neighbouring runs whose format matches.
 */
#include "xbase/rich_text.h"

#include <cctype>
#include <cstdio>
#include <map>

#include "xbase/rtf.h"

namespace kelvanor::xbase {

// Appends to the last run when its format matches; otherwise it starts a new run that copies the
// format without its text. Empty text adds nothing, so this path never creates an empty run.
void AppendRun(RichParagraph &paragraph, const RichRun &format, std::string_view text) {
  if (text.empty()) return;
  if (paragraph.Runs.empty() || !paragraph.Runs.back().SameFormat(format)) {
    RichRun run = format;
    run.Text.clear();
    paragraph.Runs.push_back(std::move(run));
  }
  paragraph.Runs.back().Text.append(text);
}

// Rebuilds each paragraph's runs through AppendRun, so adjacent runs with the same format merge
// and empty runs disappear. For example, bold "a", bold "b" and an empty italic run become a
// single bold run "ab".
void Normalize(RichDocument &document) {
  for (RichParagraph &paragraph : document.Paragraphs) {
    std::vector<RichRun> runs = std::move(paragraph.Runs);
    paragraph.Runs.clear();
    for (const RichRun &run : runs) AppendRun(paragraph, run, run.Text);
  }
}

namespace {

enum class Destination { Body, FontTable, ColourTable, Ignored };

// Copied by value onto the reader's stack at each '{' and restored at the matching '}', so a
// change made inside a group never reaches the text after that group.
struct GroupState {
  Destination Dest = Destination::Body;
  RichRun Format;      // Text unused
  int FontIndex = -1;  // -1 = the default font
  int ColourIndex = -1;
  RichAlignment Align = RichAlignment::Left;
  int UnicodeSkip = 1;  // characters standing in for each \uN
};

class Reader {
 public:
  explicit Reader(std::string_view rtf) : In(rtf) {}

  // Empty or whitespace-only input gives an empty document without failing. On a parse failure,
  // Document stays unset and Unsupported holds the first problem met.
  RichReadResult Run() {
    RichReadResult result;
    std::size_t start = 0;
    while (start < In.size() && std::isspace(static_cast<unsigned char>(In[start]))) ++start;
    if (start == In.size()) {
      result.Document = RichDocument{};
      return result;
    }
    I = start;
    if (!Parse()) {
      result.Unsupported = Problem;
      return result;
    }
    // The text after the last \par becomes a paragraph only if it holds runs, so a trailing \par
    // adds no empty paragraph.
    FinishParagraph(false);
    // \deff gives the default font only when the font table defined that number.
    if (Deff >= 0 && Fonts.count(Deff)) Doc.DefaultFont = Fonts[Deff];
    result.Document = std::move(Doc);
    return result;
  }

 private:
  // Only the first problem is kept, so a later Fail cannot overwrite it. It always returns false,
  // so callers can write `return Fail(...)`.
  bool Fail(std::string what) {
    if (Problem.empty()) Problem = std::move(what);
    return false;
  }

  // The outermost brace is never pushed, so the stack is empty exactly at the top level. A '}'
  // with an empty stack ends the document. After that, only whitespace, NUL and 0x1A bytes may
  // follow.
  bool Parse() {
    if (In.substr(I, 5) != "{\\rtf") return Fail("no rich-text header");
    std::vector<GroupState> stack;
    GroupState state;
    bool opened = false;
    bool closed = false;
    while (I < In.size()) {
      const char c = In[I];
      if (closed) {
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '\0' && c != '\x1A')
          return Fail("text after the end of the document");
        ++I;
        continue;
      }
      if (c == '{') {
        if (opened) stack.push_back(state);
        opened = true;
        ++I;
        // In the font table, each '{' opens an entry such as {\f0 Arial;}, so any name text
        // gathered before it is dropped.
        if (state.Dest == Destination::FontTable) EntryText.clear();
        continue;
      }
      if (c == '}') {
        ++I;
        // An entry that closes without a ';' is still recorded.
        if (state.Dest == Destination::FontTable && !EntryText.empty()) EndFontEntry();
        if (stack.empty()) {
          closed = true;
          continue;
        }
        const Destination inner = state.Dest;
        state = stack.back();
        stack.pop_back();
        // Leaving the font table discards any unfinished entry text, so it cannot become part of a
        // later entry.
        if (inner == Destination::FontTable && state.Dest != Destination::FontTable)
          EntryText.clear();
        continue;
      }
      if (c == '\\') {
        if (!ControlWord(state)) return false;
        continue;
      }
      ++I;
      // Raw line breaks are layout of the source text, not content. Paragraphs come only from \par
      // or an escaped line break.
      if (c == '\r' || c == '\n') continue;
      if (c == '\t') {
        if (!Text(state, "\t")) return false;
        continue;
      }
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character " + Hex(c));
      if (!Text(state, std::string(1, c))) return false;
    }
    if (!closed) return Fail("the rich text is cut off (unbalanced braces)");
    return true;
  }

  static std::string Hex(char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", unsigned(static_cast<unsigned char>(c)));
    return buf;
  }

  // In the body, the run stores the font name and colour value resolved at this moment, not the
  // table indexes. A colour index of -1, or one beyond the table, leaves the run without a colour.
  bool Text(GroupState &state, std::string_view text) {
    switch (state.Dest) {
      case Destination::Ignored:
        return true;
      case Destination::FontTable:
        for (char c : text) {
          if (c == ';')
            EndFontEntry();
          else
            EntryText += c;
        }
        return true;
      case Destination::ColourTable:
        for (char c : text) {
          if (c == ';') {
            // Each ';' closes one colour entry. An entry with no \red, \green or \blue (the
            // leading ';' that WriteRichText writes) is stored as nullopt, so \cf1 names the entry
            // after the first ';'.
            Colours.push_back(ColourSet ? std::optional<uint32_t>(Colour) : std::nullopt);
            Colour = 0;
            ColourSet = false;
          } else if (!std::isspace(static_cast<unsigned char>(c))) {
            return Fail("text in the colour table");
          }
        }
        return true;
      case Destination::Body:
        break;
    }
    if (SkipChars > 0) {
      --SkipChars;  // the stand-in of a \uN character
      return true;
    }
    RichRun format = state.Format;
    format.Font = state.FontIndex < 0 ? "" : Fonts[state.FontIndex];
    if (state.ColourIndex >= 0 && std::size_t(state.ColourIndex) < Colours.size())
      format.Colour = Colours[std::size_t(state.ColourIndex)];
    else
      format.Colour.reset();
    // A paragraph takes the alignment in force at its latest text, or at its \par.
    Current.Align = state.Align;
    AppendRun(Current, format, text);
    return true;
  }

  // An escaped character is text even where a plain one would be syntax (";" in a font name).
  bool Escaped(GroupState &state, const std::string &text) {
    if (state.Dest != Destination::FontTable) return Text(state, text);
    EntryText += text;
    return true;
  }

  // Trims spaces from both ends of the name. An entry with no \f number is dropped, and a repeated
  // number replaces the earlier name.
  void EndFontEntry() {
    std::string name = EntryText;
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (EntryFont >= 0) Fonts[EntryFont] = name;
    EntryText.clear();
    EntryFont = -1;
  }

  // \par passes mark=true so that empty paragraphs (blank lines) are kept. The call at the end of
  // the document passes false.
  void FinishParagraph(bool mark) {
    if (mark || !Current.Runs.empty()) Doc.Paragraphs.push_back(std::move(Current));
    Current = RichParagraph{};
  }

  // Handles either a control symbol (a backslash followed by a non-letter) or a control word with
  // an optional signed number.
  bool ControlWord(GroupState &state) {
    ++I;  // the backslash
    if (I >= In.size()) return Fail("the rich text is cut off");
    const char s = In[I];
    if (!std::isalpha(static_cast<unsigned char>(s))) {
      ++I;
      switch (s) {
        case '\\':
        case '{':
        case '}':
          return Escaped(state, std::string(1, s));
        case '~':
          return Text(state, "\xA0");
        case '\'': {
          if (I + 2 > In.size() || !std::isxdigit(static_cast<unsigned char>(In[I])) ||
              !std::isxdigit(static_cast<unsigned char>(In[I + 1])))
            return Fail("a broken \\' escape");
          const char hex[3] = {In[I], In[I + 1], 0};
          I += 2;
          // The byte given by \'xx is taken as it is, as one character of code page 1252.
          return Escaped(state, std::string(1, char(std::strtol(hex, nullptr, 16))));
        }
        case '*': {
          // An optional destination: only the generator's name, which carries nothing of the
          // text, may be left out.
          std::size_t j = I;
          while (j < In.size() && (In[j] == ' ' || In[j] == '\r' || In[j] == '\n')) ++j;
          // Only a \*\generator group is skipped. Ignored lasts until that group closes, because
          // '}' restores the outer state.
          if (In.substr(j, 10) == "\\generator") {
            state.Dest = Destination::Ignored;
            return true;
          }
          std::string name = "\\*";
          if (j < In.size() && In[j] == '\\')
            for (++j; j < In.size() && std::isalpha(static_cast<unsigned char>(In[j])); ++j)
              name += In[j];
          return Fail(name == "\\*" ? "an optional destination" : "\\" + name.substr(2));
        }
        // A backslash followed by a line break acts as \par in the body, and is ignored elsewhere.
        case '\r':
        case '\n':
          if (state.Dest != Destination::Body) return true;
          FinishParagraph(true);
          return true;
        default:
          return Fail(std::string("\\") + s);
      }
    }
    std::string word;
    while (I < In.size() && std::isalpha(static_cast<unsigned char>(In[I])) && word.size() < 32)
      word += In[I++];
    bool hasParam = false;
    long param = 0;
    bool negative = false;
    if (I < In.size() && In[I] == '-') {
      negative = true;
      ++I;
    }
    int digits = 0;
    while (I < In.size() && std::isdigit(static_cast<unsigned char>(In[I]))) {
      // Only the first 9 digits count, so the value stays well within long. Further digits are
      // consumed but ignored: \fs12345678901 gives 123456789.
      if (digits < 9) param = param * 10 + (In[I] - '0');
      ++digits;
      ++I;
      hasParam = true;
    }
    if (negative) param = -param;
    // A single space ends the control word and is not text. Any further spaces are text.
    if (I < In.size() && In[I] == ' ') ++I;
    return Word(state, word, hasParam, param);
  }

  // In the font table, only \f numbers, family and pitch hints, and \fcharset 0 or 1 are accepted.
  // Any other word there fails.
  bool Word(GroupState &state, const std::string &word, bool hasParam, long param) {
    if (state.Dest == Destination::Ignored) return true;
    if (state.Dest == Destination::FontTable) {
      if (word == "f") {
        EntryFont = int(param);
        return true;
      }
      if (word == "fnil" || word == "froman" || word == "fswiss" || word == "fmodern" ||
          word == "fscript" || word == "fdecor" || word == "ftech" || word == "fprq")
        return true;  // family and pitch: hints for choosing a font, not part of the text
      if (word == "fcharset") {
        if (param == 0 || param == 1) return true;
        return Fail("a font in another character set");
      }
      return Fail("\\" + word);
    }
    if (state.Dest == Destination::ColourTable) {
      // Clamps each value to 0..255 and packs the three into 0xRRGGBB. For example,
      // \red255\green128\blue0 gives 0xFF8000.
      const uint32_t v = uint32_t(param < 0 ? 0 : (param > 255 ? 255 : param));
      if (word == "red")
        Colour = (Colour & 0x00FFFF) | (v << 16);
      else if (word == "green")
        Colour = (Colour & 0xFF00FF) | (v << 8);
      else if (word == "blue")
        Colour = (Colour & 0xFFFF00) | v;
      else
        return Fail("\\" + word);
      ColourSet = true;
      return true;
    }
    // The document body.
    if (word == "rtf") return hasParam && param == 1 ? true : Fail("an unknown RTF version");
    if (word == "ansi") return true;
    if (word == "ansicpg") return param == 1252 ? true : Fail("code page " + std::to_string(param));
    if (word == "mac" || word == "pc" || word == "pca") return Fail("\\" + word + " code page");
    if (word == "deff") {
      Deff = int(param);
      return true;
    }
    // Language tags and the viewer's settings change nothing of the text or its look.
    if (word == "deflang" || word == "deflangfe" || word == "lang" || word == "langfe" ||
        word == "langnp" || word == "langfenp" || word == "nouicompat" || word == "viewkind" ||
        word == "uc") {
      if (word == "uc") state.UnicodeSkip = int(param);
      return true;
    }
    if (word == "fonttbl") {
      state.Dest = Destination::FontTable;
      return true;
    }
    if (word == "colortbl") {
      state.Dest = Destination::ColourTable;
      return true;
    }
    // A word with no number, or a non-zero number, switches the flag on. \b0 switches it off.
    const bool on = !hasParam || param != 0;
    if (word == "par") {
      Current.Align = state.Align;
      FinishParagraph(true);
      // \par cancels any fallback characters still waiting to be skipped.
      SkipChars = 0;
      return true;
    }
    if (word == "line") return Text(state, "\n");
    if (word == "tab") return Text(state, "\t");
    if (word == "pard") {
      state.Align = RichAlignment::Left;
      return true;
    }
    if (word == "ql" || word == "qc" || word == "qr" || word == "qj") {
      state.Align = word == "qc"   ? RichAlignment::Center
                    : word == "qr" ? RichAlignment::Right
                    : word == "qj" ? RichAlignment::Justify
                                   : RichAlignment::Left;
      return true;
    }
    if (word == "plain") {
      state.Format = RichRun{};
      state.FontIndex = -1;
      state.ColourIndex = -1;
      return true;
    }
    if (word == "b" || word == "i" || word == "ul" || word == "ulnone") {
      bool &flag = word == "b"   ? state.Format.Bold
                   : word == "i" ? state.Format.Italic
                                 : state.Format.Underline;
      flag = word != "ulnone" && on;
      return true;
    }
    if (word == "f") {
      // A font must already be defined in the font table before the body can use it.
      if (!Fonts.count(int(param))) return Fail("a font missing from the font table");
      state.FontIndex = int(param);
      return true;
    }
    if (word == "fs") {
      // Only half-point sizes from 1 to 3276 are accepted.
      if (param <= 0 || param > 3276) return Fail("font size " + std::to_string(param));
      state.Format.HalfPoints = int(param);
      return true;
    }
    if (word == "cf") {
      state.ColourIndex = int(param);
      return true;
    }
    if (word == "u" && hasParam) {
      const long cp = param < 0 ? param + 65536 : param;
      const int b = Cp1252OfCodePoint(cp);
      if (b < 0) return Fail("characters outside code page 1252");
      if (!Text(state, std::string(1, char(b)))) return false;
      // Set only after the character is emitted, so that the fallback characters after it, not the
      // character itself, are skipped.
      SkipChars = state.UnicodeSkip;
      return true;
    }
    static const struct {
      const char *word;
      const char *text;
    } named[] = {{"emdash", "\x97"},   {"endash", "\x96"}, {"bullet", "\x95"},
                 {"lquote", "\x91"},   {"rquote", "\x92"}, {"ldblquote", "\x93"},
                 {"rdblquote", "\x94"}};
    for (const auto &n : named)
      if (word == n.word) return Text(state, n.text);
    return Fail("\\" + word);
  }

  std::string_view In;
  std::size_t I = 0;
  std::string Problem;
  RichDocument Doc;
  RichParagraph Current;
  std::map<int, std::string> Fonts;
  int Deff = -1;
  std::string EntryText;
  int EntryFont = -1;
  std::vector<std::optional<uint32_t>> Colours;
  uint32_t Colour = 0;
  bool ColourSet = false;
  int SkipChars = 0;
};

// `inTable`: a font name, where ";" would end the entry.
void WriteText(std::string &out, std::string_view text, bool inTable = false) {
  // Escapes backslash and braces, and writes tab and newline as the control words \tab and \line.
  // Other bytes below 0x20 or from 0x80 up are written as \'xx, so the output stays 7-bit (byte
  // 0xE9 becomes \'e9). In a font name, ';' is also hex-escaped.
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c == '\n') {
      out += "\\line ";
    } else if (b < 0x20 || b >= 0x80 || (inTable && c == ';')) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\'%02x", unsigned(b));
      out += buf;
    } else {
      out += c;
    }
  }
}

}  // namespace

RichReadResult ReadRichText(std::string_view rtf) {
  return Reader(rtf).Run();
}

// Builds the body first, so fonts and colours are numbered in order of first use, then puts the
// header and tables in front of it. Registering the default font first gives it number 0, which
// matches \deff0.
std::string WriteRichText(const RichDocument &document) {
  std::vector<std::string> fonts;
  std::vector<uint32_t> colours;
  auto fontIndex = [&](const std::string &name) {
    for (std::size_t i = 0; i < fonts.size(); ++i)
      if (fonts[i] == name) return int(i);
    fonts.push_back(name);
    return int(fonts.size() - 1);
  };
  // Colour numbers start at 1 because the colour table begins with an empty entry.
  auto colourIndex = [&](uint32_t c) {
    for (std::size_t i = 0; i < colours.size(); ++i)
      if (colours[i] == c) return int(i + 1);
    colours.push_back(c);
    return int(colours.size());
  };
  if (!document.DefaultFont.empty()) fontIndex(document.DefaultFont);
  std::string body;
  for (const RichParagraph &paragraph : document.Paragraphs) {
    // Each paragraph begins with \pard, which resets the alignment. Left alignment is written as
    // nothing.
    body += "\\pard";
    switch (paragraph.Align) {
      case RichAlignment::Left:
        break;
      case RichAlignment::Center:
        body += "\\qc";
        break;
      case RichAlignment::Right:
        body += "\\qr";
        break;
      case RichAlignment::Justify:
        body += "\\qj";
        break;
    }
    body += ' ';
    for (const RichRun &run : paragraph.Runs) {
      std::string words;
      if (run.Bold) words += "\\b";
      if (run.Italic) words += "\\i";
      if (run.Underline) words += "\\ul";
      if (!run.Font.empty()) words += "\\f" + std::to_string(fontIndex(run.Font));
      if (run.HalfPoints > 0) words += "\\fs" + std::to_string(run.HalfPoints);
      if (run.Colour) words += "\\cf" + std::to_string(colourIndex(*run.Colour));
      // Each run is a group of its own, so its format needs no undoing after it.
      body += '{' + words;
      // The space ends the last control word, so text beginning with a letter or digit is not read
      // as part of that word.
      if (!words.empty()) body += ' ';
      WriteText(body, run.Text);
      body += '}';
    }
    // The reader ignores the raw CR LF, so only \par marks the paragraph end.
    body += "\\par\r\n";
  }
  std::string out = "{\\rtf1\\ansi\\ansicpg1252";
  if (!document.DefaultFont.empty()) out += "\\deff0";
  if (!fonts.empty()) {
    out += "{\\fonttbl";
    for (std::size_t i = 0; i < fonts.size(); ++i) {
      out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
      WriteText(out, fonts[i], true);
      out += ";}";
    }
    out += '}';
  }
  if (!colours.empty()) {
    // The leading ';' is the empty entry 0, which keeps the \cf numbers from colourIndex lined up
    // with the entries.
    out += "{\\colortbl ;";
    for (uint32_t c : colours)
      out += "\\red" + std::to_string((c >> 16) & 0xFF) + "\\green" +
             std::to_string((c >> 8) & 0xFF) + "\\blue" + std::to_string(c & 0xFF) + ';';
    out += '}';
  }
  out += "\r\n";
  out += body;
  out += "}";
  return out;
}

}  // namespace kelvanor::xbase

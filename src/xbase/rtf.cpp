#include "xbase/rtf.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace kelvanor::xbase {

bool LooksLikeRtf(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i]))) ++i;
  // substr clamps at the end, so a text of only blanks, or one shorter than five bytes after them,
  // compares unequal instead of failing; "  {\rtf1" gives true.
  return bytes.substr(i, 5) == "{\\rtf";
}

int Cp1252OfCodePoint(long cp) {
  // Code points below 0x80 and from 0xA0 to 0xFF are the same byte in code page 1252; only the
  // rest needs the table.
  if (cp >= 0 && cp < 0x80) return int(cp);
  if (cp >= 0xA0 && cp <= 0xFF) return int(cp);
  static const struct {
    long cp;
    unsigned char b;
  } map[] = {{0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
             {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
             {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
             {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
             {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
             {0x017E, 0x9E}, {0x0178, 0x9F}};
  for (const auto &m : map)
    if (m.cp == cp) return m.b;
  // Code points in neither range nor the table, negatives and 0x80 to 0x9F included, have no byte.
  return -1;
}

namespace {

char UnicodeTo1252(long cp) {
  const int b = Cp1252OfCodePoint(cp);
  return b < 0 ? '?' : char(b);
}

bool IsSkippedDestination(const std::string &word) {
  static const char *const names[] = {"fonttbl",      "colortbl",
                                      "stylesheet",   "info",
                                      "pict",         "object",
                                      "header",       "footer",
                                      "headerl",      "headerr",
                                      "headerf",      "footerl",
                                      "footerr",      "footerf",
                                      "listtable",    "listoverridetable",
                                      "revtbl",       "rsidtbl",
                                      "generator",    "xmlnstbl",
                                      "themedata",    "colorschememapping",
                                      "latentstyles", "datastore",
                                      "filetbl",      "fldinst",
                                      "bkmkstart",    "bkmkend",
                                      "field_code",   "footnote",
                                      "annotation",   "nonshppict"};
  for (const char *n : names)
    if (word == n) return true;
  return false;
}

}  // namespace

std::string RtfToPlainText(std::string_view rtf) {
  struct GroupState {
    bool skip = false;
    int uc = 1;  // characters to drop after \uN
  };
  std::vector<GroupState> stack;
  GroupState state;
  std::string out;
  std::string line;
  int dropAfterUnicode = 0;
  bool lineOpen = false;  // text since the last line end
  auto endLine = [&]() {
    out += line;
    out += "\r\n";
    line.clear();
    lineOpen = false;
  };
  auto emit = [&](char c) {
    if (state.skip) return;
    if (dropAfterUnicode > 0) {
      --dropAfterUnicode;
      return;
    }
    line += c;
    lineOpen = true;
  };
  std::size_t i = 0;
  const std::size_t n = rtf.size();
  while (i < n) {
    char c = rtf[i];
    if (c == '{') {
      stack.push_back(state);
      ++i;
      continue;
    }
    if (c == '}') {
      // A '}' with no open group leaves the state as it is, so extra closing braces are ignored.
      if (!stack.empty()) {
        state = stack.back();
        stack.pop_back();
      }
      ++i;
      continue;
    }
    // Raw line ends only lay out the RTF source; lines end at \par and the like.
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      emit(c);
      ++i;
      continue;
    }
    // control symbol or word
    ++i;
    if (i >= n) break;
    char s = rtf[i];
    if (!std::isalpha(static_cast<unsigned char>(s))) {
      ++i;
      switch (s) {
        case '\\':
        case '{':
        case '}':
          emit(s);
          break;
        case '~':
          emit('\xA0');
          break;
        case '_':
          emit('-');
          break;
        case '\'': {
          if (i + 2 <= n && std::isxdigit(static_cast<unsigned char>(rtf[i])) &&
              std::isxdigit(static_cast<unsigned char>(rtf[i + 1]))) {
            char hex[3] = {rtf[i], rtf[i + 1], 0};
            // A \' without two hex digits gives nothing, and the bytes after it are read as
            // ordinary text.
            emit(char(std::strtol(hex, nullptr, 16)));
            i += 2;
          }
          break;
        }
        case '*':
          // Skipping lasts until the '}' of this group pops the state.
          state.skip = true;  // an optional destination this reader does not know
          break;
        case '\r':
        case '\n':
          if (!state.skip) endLine();
          break;
        default:
          break;  // \- optional hyphen, \| and others give nothing
      }
      continue;
    }
    std::string word;
    while (i < n && std::isalpha(static_cast<unsigned char>(rtf[i])) && word.size() < 32)
      word += rtf[i++];
    bool hasParam = false;
    long param = 0;
    bool negative = false;
    if (i < n && rtf[i] == '-') {
      negative = true;
      ++i;
    }
    int digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(rtf[i]))) {
      if (digits < 9) param = param * 10 + (rtf[i] - '0');
      ++digits;
      ++i;
      hasParam = true;
    }
    if (negative) param = -param;
    if (i < n && rtf[i] == ' ') ++i;  // the delimiting space belongs to the control word
    // The control word and its parameter are consumed in full even while skipping, so no digits
    // leak into the text.
    if (state.skip) continue;
    if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
      dropAfterUnicode = 0;
      endLine();
    } else if (word == "tab" || word == "cell") {
      emit('\t');
    } else if (word == "uc" && hasParam) {
      state.uc = int(param);
    } else if (word == "u" && hasParam) {
      long cp = param < 0 ? param + 65536 : param;
      emit(UnicodeTo1252(cp));
      dropAfterUnicode = state.uc;
    } else if (word == "emdash") {
      emit('\x97');
    } else if (word == "endash") {
      emit('\x96');
    } else if (word == "bullet") {
      emit('\x95');
    } else if (word == "lquote") {
      emit('\x91');
    } else if (word == "rquote") {
      emit('\x92');
    } else if (word == "ldblquote") {
      emit('\x93');
    } else if (word == "rdblquote") {
      emit('\x94');
    } else if (IsSkippedDestination(word)) {
      // Known destinations are skipped even without \*; the rest of their group is dropped.
      state.skip = true;
    }
  }
  // A last line without a paragraph mark still gets its CR LF; an empty input gives an empty
  // string.
  if (lineOpen) endLine();
  return out;
}

}  // namespace kelvanor::xbase

#include "core/text.h"

#include <array>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvanor::core {

namespace {

// Code page 1252 bytes 0x80-0x9F as Unicode. The five bytes the code page leaves undefined map
// to the C1 control with the same number, so that a round trip through UTF-8 loses nothing.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code page 437 bytes 0x80-0xFF, written as text (UTF-8) so that the table can be read.
constexpr const char *kOem437High =
    "ÇüéâäàåçêëèïîìÄÅ"
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    "áíóúñÑªº¿⌐¬½¼¡«»"
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩"
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// The collation table. Each row is one primary weight, rows in ascending order. A row holds
// groups separated by blanks: the group's position in its row is the accent weight, and within a
// group the lower-case letter comes first, then its upper case (the case weight). A letter row
// also defines which characters are letters and how they change case; a one-character group in
// a letter row (ß, ª, ƒ, µ) is a letter without a case partner. Bytes not in the table (control
// characters, undefined bytes) sort before everything else, by byte value.
struct CollationRow {
  bool letters;
  const char *groups;  // UTF-8
};

constexpr CollationRow kCollation[] = {
    // Blanks and symbols: "!" first of the symbols, then the rest, all before digits and letters.
    {false, " \u00A0"},
    {false, "!"},
    {false, "\""},
    {false, "#"},
    {false, "$"},
    {false, "%"},
    {false, "&"},
    {false, "'"},
    {false, "("},
    {false, ")"},
    {false, "*"},
    {false, ","},
    {false, "-"},
    {false, "."},
    {false, "/"},
    {false, ":"},
    {false, ";"},
    {false, "?"},
    {false, "@"},
    {false, "["},
    {false, "\\"},
    {false, "]"},
    {false, "^"},
    {false, "_"},
    {false, "`"},
    {false, "{"},
    {false, "|"},
    {false, "}"},
    {false, "~"},
    {false, "¡"},
    {false, "¦"},
    {false, "¨"},
    {false, "¯"},
    {false, "´"},
    {false, "¸"},
    {false, "¿"},
    {false, "ˆ"},
    {false, "˜"},
    {false, "‘"},
    {false, "’"},
    {false, "‚"},
    {false, "“"},
    {false, "”"},
    {false, "„"},
    {false, "‹"},
    {false, "›"},
    {false, "–"},
    {false, "—"},
    {false, "+"},
    {false, "<"},
    {false, "="},
    {false, ">"},
    {false, "«"},
    {false, "»"},
    {false, "±"},
    {false, "×"},
    {false, "÷"},
    {false, "¢"},
    {false, "£"},
    {false, "¤"},
    {false, "¥"},
    {false, "€"},
    {false, "§"},
    {false, "©"},
    {false, "¬"},
    {false, "\u00AD"},  // soft hyphen
    {false, "®"},
    {false, "°"},
    {false, "¶"},
    {false, "·"},
    {false, "…"},
    {false, "†"},
    {false, "‡"},
    {false, "•"},
    {false, "‰"},
    {false, "™"},
    {false, "¼"},
    {false, "½"},
    {false, "¾"},
    // Digits, the superscripts beside their digit.
    {false, "0"},
    {false, "1 ¹"},
    {false, "2 ²"},
    {false, "3 ³"},
    {false, "4"},
    {false, "5"},
    {false, "6"},
    {false, "7"},
    {false, "8"},
    {false, "9"},
    // Letters, each accented form beside its base letter.
    {true, "aA áÁ àÀ âÂ äÄ ãÃ åÅ æÆ ª"},
    {true, "bB"},
    {true, "cC çÇ"},
    {true, "dD ðÐ"},
    {true, "eE éÉ èÈ êÊ ëË"},
    {true, "fF ƒ"},
    {true, "gG"},
    {true, "hH"},
    {true, "iI íÍ ìÌ îÎ ïÏ"},
    {true, "jJ"},
    {true, "kK"},
    {true, "lL"},
    {true, "mM"},
    {true, "nN ñÑ"},
    {true, "oO óÓ òÒ ôÔ öÖ õÕ øØ œŒ º"},
    {true, "pP"},
    {true, "qQ"},
    {true, "rR"},
    {true, "sS šŠ ß"},
    {true, "tT"},
    {true, "uU úÚ ùÙ ûÛ üÜ"},
    {true, "vV"},
    {true, "wW"},
    {true, "xX"},
    {true, "yY ýÝ ÿŸ"},
    {true, "zZ žŽ"},
    {true, "þÞ"},
    {true, "µ"},
};

// Decodes one UTF-8 sequence at text[pos], advancing pos. Malformed input (a stray continuation
// byte, a truncated or overlong sequence, a surrogate, a value above U+10FFFF) yields
// U+FFFD and skips one byte, so that every input decodes and nothing is read past the end.
char32_t DecodeUtf8(std::string_view text, size_t &pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (pos + extra >= text.size()) {  // truncated sequence
    ++pos;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char next = byte(pos + k);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += extra + 1;
  return cp;
}

void AppendUtf8(std::string &out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t Cp1252ToUnicode(unsigned char b) {
  return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b;
}

// Unicode to code page 1252; -1 when the code page has no such character.
int UnicodeToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (size_t i = 0; i < kCp1252High.size(); ++i) {
    if (kCp1252High[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Box-drawing and block characters have no equivalent in code page 1252; they are drawn with
// the nearest ASCII characters so that a text tree stays readable.
int BoxDrawingToAscii(char32_t cp) {
  switch (cp) {
    case 0x2500:  // ─
    case 0x2550:  // ═
      return '-';
    case 0x2502:  // │
    case 0x2551:  // ║
      return '|';
    default:
      break;
  }
  if (cp >= 0x2500 && cp <= 0x257F) return '+';
  if ((cp >= 0x2580 && cp <= 0x259F) || cp == 0x25A0) return '#';
  return -1;
}

struct Tables {
  std::array<uint16_t, 256> primary{};
  std::array<uint8_t, 256> accent{};
  std::array<uint8_t, 256> caseWeight{};
  std::array<char, 256> upper{};
  std::array<char, 256> lower{};
  std::array<bool, 256> letter{};
  std::array<char, 256> oemToAnsi{};
  std::array<char, 256> ansiToOem{};

  Tables() {
    for (int b = 0; b < 256; ++b) {
      primary[b] = static_cast<uint16_t>(b);  // unlisted bytes first, by value
      upper[b] = lower[b] = static_cast<char>(b);
    }
    BuildCollation();
    BuildOem();
  }

  void BuildCollation() {
    uint16_t weight = 256;
    for (const CollationRow &row : kCollation) {
      const std::string_view groups = row.groups;
      uint8_t accentWeight = 0;
      size_t pos = 0;
      while (pos < groups.size()) {
        if (groups[pos] == ' ') {
          ++accentWeight;
          ++pos;
          continue;
        }
        std::vector<unsigned char> members;
        while (pos < groups.size() && groups[pos] != ' ') {
          const int b = UnicodeToCp1252(DecodeUtf8(groups, pos));
          members.push_back(static_cast<unsigned char>(b));
        }
        for (size_t k = 0; k < members.size(); ++k) {
          const unsigned char b = members[k];
          primary[b] = weight;
          accent[b] = accentWeight;
          caseWeight[b] = static_cast<uint8_t>(k);
          letter[b] = row.letters;
        }
        if (row.letters && members.size() == 2) {
          upper[members[0]] = static_cast<char>(members[1]);
          lower[members[1]] = static_cast<char>(members[0]);
        }
      }
      ++weight;
    }
  }

  void BuildOem() {
    for (int b = 0; b < 256; ++b) {
      oemToAnsi[b] = '?';
      ansiToOem[b] = '?';
    }
    for (int b = 0; b < 0x80; ++b) oemToAnsi[b] = ansiToOem[b] = static_cast<char>(b);
    const std::string_view table = kOem437High;
    size_t pos = 0;
    for (int oem = 0x80; oem < 0x100; ++oem) {
      const char32_t cp = DecodeUtf8(table, pos);
      int ansi = UnicodeToCp1252(cp);
      if (ansi >= 0) {
        ansiToOem[ansi] = static_cast<char>(oem);
      } else {
        ansi = BoxDrawingToAscii(cp);
      }
      if (ansi >= 0) oemToAnsi[oem] = static_cast<char>(ansi);
    }
  }
};

const Tables &T() {
  static const Tables tables;
  return tables;
}

unsigned char U(char c) {
  return static_cast<unsigned char>(c);
}

// Compares two strings level by level: primary weights over the whole length first (shorter
// equal prefix first), then accents, then (when asked) case. Returns 0 when all asked levels tie.
int CompareLevels(const Tables &t, std::string_view a, std::string_view b, bool withCase) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const int d = t.primary[U(a[i])] - t.primary[U(b[i])];
    if (d != 0) return d;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < n; ++i) {
    const int d = t.accent[U(a[i])] - t.accent[U(b[i])];
    if (d != 0) return d;
  }
  if (!withCase) return 0;
  for (size_t i = 0; i < n; ++i) {
    const int d = t.caseWeight[U(a[i])] - t.caseWeight[U(b[i])];
    if (d != 0) return d;
  }
  return 0;
}

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  const int d = CompareLevels(T(), a, b, true);
  if (d != 0) return d;
  // Every level tied: the bytes decide, so that different strings never compare equal.
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

unsigned PrimaryWeight(char c) {
  return T().primary[U(c)];
}

int CompareTextNoCase(std::string_view a, std::string_view b) {
  return CompareLevels(T(), a, b, false);
}

char UpperChar(char c) {
  return T().upper[U(c)];
}
char LowerChar(char c) {
  return T().lower[U(c)];
}

namespace {

// Upper-cases `size` characters from `from` into `to` (the same place or another). Plain ASCII
// goes sixteen characters at a time (a-z lose the case bit, nothing else changes); a block that
// holds a character from 0x80 up goes through the table.
void UpperCaseBytes(const char *from, char *to, size_t size) {
  const std::array<char, 256> &upper = T().upper;
  size_t pos = 0;
#if defined(__SSE2__)
  const __m128i base = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
  const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + 26));
  const __m128i caseBit = _mm_set1_epi8(0x20);
  for (; pos + 16 <= size; pos += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + pos));
    if (_mm_movemask_epi8(block) != 0) {
      for (size_t k = pos; k < pos + 16; ++k) to[k] = upper[U(from[k])];
      continue;
    }
    const __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(block, base), limit);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + pos),
                     _mm_sub_epi8(block, _mm_and_si128(lower, caseBit)));
  }
#endif
  for (; pos < size; ++pos) to[pos] = upper[U(from[pos])];
}

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string out(text.size(), '\0');
  UpperCaseBytes(text.data(), out.data(), text.size());
  return out;
}

void UpperCaseInPlace(std::string &text) {
  UpperCaseBytes(text.data(), text.data(), text.size());
}

std::string LowerCase(std::string_view text) {
  const Tables &t = T();
  std::string out(text);
  for (char &c : out) c = t.lower[U(c)];
  return out;
}

bool IsLetter(char c) {
  return T().letter[U(c)];
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) AppendUtf8(out, Cp1252ToUnicode(U(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const int b = UnicodeToCp1252(DecodeUtf8(text, pos));
    out += b >= 0 ? static_cast<char>(b) : '?';
  }
  return out;
}

std::string OemToAnsi(std::string_view text) {
  const Tables &t = T();
  std::string out(text);
  for (char &c : out) c = t.oemToAnsi[U(c)];
  return out;
}

std::string AnsiToOem(std::string_view text) {
  const Tables &t = T();
  std::string out(text);
  for (char &c : out) c = t.ansiToOem[U(c)];
  return out;
}

}  // namespace kelvanor::core

#pragma once

// Plain text of rich text (RTF) held in binary memo fields.

#include <string>
#include <string_view>

namespace kelvanor::xbase {

// True when bytes start (after blanks) with "{\rtf".
bool LooksLikeRtf(std::string_view bytes);

// The text of an RTF document: paragraphs, line breaks and table rows end lines, every line (the
// last one included) is followed by CR LF; \tab and the end of a table cell give TAB, \'hh the byte
// hh, \uN the code page 1252 character (or "?"), groups such as font and colour tables, pictures
// and other "\*" destinations are skipped. Malformed input (unbalanced braces, a cut-off control
// word) gives the text read so far; it never fails.
std::string RtfToPlainText(std::string_view rtf);

// The code page 1252 byte of a Unicode code point, or -1 when the code page has none.
int Cp1252OfCodePoint(long cp);

}  // namespace kelvanor::xbase

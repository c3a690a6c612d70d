/*
 * Renders the report document as an HTML page, with the Open flag as the only state the calls
 * share. AppendText escapes each run, converts it from code page 1252 to UTF-8 and wraps it in a
 * span whose class picks the style. AddText closes any open paragraph and opens a new one whose
 * top margin is the spacing converted to points. Html puts the body inside a fixed page head and
 * style sheet, closing the last paragraph only in the returned copy.
 */
#include "output/report_document.h"

#include <cstdio>
#include <ostream>

#include "core/text.h"

namespace kelvanor::output {

std::string HtmlMarkupEscaped(std::string_view text) {
  std::string out;
  // Escaping only ever lengthens the text; the eight spare bytes absorb a few escapes before the
  // string has to grow.
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string HtmlEscape(std::string_view text) {
  return core::Cp1252ToUtf8(HtmlMarkupEscaped(text));
}

void HtmlReportDocument::ClearText() {
  Body.clear();
  Open = false;
}

void HtmlReportDocument::AddText(int spacing) {
  if (Open) Body += "</p>\n";
  // Twips to points: 20 twips a point.
  char points[32];
  // %g drops trailing zeros, so 240 twips give "12pt" and 30 twips give "1.5pt".
  std::snprintf(points, sizeof points, "%g", spacing / 20.0);
  Body += "<p style=\"margin-top:" + std::string(points) + "pt\">";
  Open = true;
}

void HtmlReportDocument::AppendText(std::string_view text, int style) {
  // Text added before any AddText opens a paragraph with no space above.
  if (!Open) AddText(0);
  // An out-of-range style falls back to 2, so every span names one of the three classes the style
  // sheet defines.
  if (style < 1 || style > 3) style = 2;
  Body += "<span class=\"s" + std::to_string(style) + "\">";
  Body += HtmlEscape(text);
  Body += "</span>";
}

std::string HtmlReportDocument::Html(std::string_view title) const {
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + HtmlEscape(title) +
      "</title>\n<style>\n"
      "body { font-family: Arial, 'Liberation Sans', sans-serif; font-size: 9pt; margin: 0.5in; "
      "}\n"
      "p { margin-bottom: 0; }\n"
      ".s1 { font-weight: bold; color: #00008b; }\n"
      ".s2 { font-weight: normal; color: #000000; }\n"
      ".s3 { font-weight: bold; color: #8b0000; }\n"
      "</style>\n</head>\n<body>\n";
  page += Body;
  // Html is const and leaves Open as it is, so a later AppendText still continues the same
  // paragraph.
  if (Open) page += "</p>\n";
  page += "</body>\n</html>\n";
  return page;
}

void HtmlReportDocument::Write(std::ostream &out, std::string_view title) const {
  out << Html(title);
}

}  // namespace kelvanor::output

#pragma once

// Rich text (RTF) of binary memo fields as paragraphs of formatted runs, for editing.
//
// The reader takes only what the editor can show and write back unchanged in meaning: bold,
// italic, underline, font name and size, text colour, paragraph alignment, line breaks and tabs,
// code page 1252 text (also as \'hh escapes, \uN and the named quotes and dashes), the font and
// colour tables and the generator's name. Anything else (tables, pictures, fields, styles,
// spacing and indents, other destinations, other code pages, malformed braces) makes the reader
// refuse the document, naming what it met, so that a field holding it is never rewritten.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::xbase {

struct RichRun {
  std::string Text;  // code page 1252; "\n" is a line break inside the paragraph, "\t" a tab
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  std::string Font;                // "" = the document's default font
  int HalfPoints = 0;              // font size in half points, 0 = the default (12 points)
  std::optional<uint32_t> Colour;  // 0xRRGGBB; none = the automatic text colour
  bool SameFormat(const RichRun &other) const {
    return Bold == other.Bold && Italic == other.Italic && Underline == other.Underline &&
           Font == other.Font && HalfPoints == other.HalfPoints && Colour == other.Colour;
  }
  bool operator==(const RichRun &) const = default;
};

enum class RichAlignment { Left, Center, Right, Justify };

struct RichParagraph {
  RichAlignment Align = RichAlignment::Left;
  std::vector<RichRun> Runs;  // never empty runs; neighbours differ in format
  bool operator==(const RichParagraph &) const = default;
};

// Every paragraph is ended by a paragraph mark (\par); text after the last mark is a paragraph
// of its own.
struct RichDocument {
  std::string DefaultFont;  // the font of runs that name none ("" when the document has none)
  std::vector<RichParagraph> Paragraphs;
  bool operator==(const RichDocument &) const = default;
};

struct RichReadResult {
  std::optional<RichDocument> Document;
  std::string Unsupported;  // when there is no document: what the text holds, e.g. "\pict"
};

// An empty or blank text reads as an empty document.
RichReadResult ReadRichText(std::string_view rtf);

// RTF that ReadRichText reads back as the same document.
std::string WriteRichText(const RichDocument &document);

// Appends `text` to the paragraph in the format of `format`, merging with the last run when the
// formats agree.
void AppendRun(RichParagraph &paragraph, const RichRun &format, std::string_view text);

// Merges neighbouring runs of one format and drops empty runs: the form ReadRichText gives, so
// that an edited document compares equal to what reading it back gives.
void Normalize(RichDocument &document);

}  // namespace kelvanor::xbase

/*
 * Checks the rich-text layer that turns RTF into a RichDocument of paragraphs made of formatted
 * runs, and back. A fixture must read into an exact structure, and writing then reading must
 * return an equal document with the same plain text. Input outside the supported subset must be
 * refused with a message naming the construct.
 */
#include "xbase/rich_text.h"

#include <gtest/gtest.h>

#include "xbase/rtf.h"
#include "xbase_test_util.h"

namespace kelvanor::xbase {
namespace {

using test::DataPath;
using test::ReadBytes;

// Flattens a document into one line per paragraph: the alignment number, then each run's flags,
// font, size in half-points and colour. Failures then show as readable text. The colour is
// optional and printed only when set, so explicit black differs from the automatic colour.
std::string Describe(const RichDocument &doc) {
  std::string out = "default=" + doc.DefaultFont + "\n";
  for (const RichParagraph &p : doc.Paragraphs) {
    out += "[" + std::to_string(int(p.Align)) + "]";
    for (const RichRun &r : p.Runs) {
      out += "<";
      if (r.Bold) out += "b";
      if (r.Italic) out += "i";
      if (r.Underline) out += "u";
      if (!r.Font.empty()) out += " " + r.Font;
      if (r.HalfPoints) out += " " + std::to_string(r.HalfPoints);
      if (r.Colour) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " #%06X", *r.Colour);
        out += buf;
      }
      out += ">" + r.Text;
    }
    out += "\n";
  }
  return out;
}

TEST(RichText, ReadsTheEditableSubsetWithEveryFormat) {
  const std::string rtf = ReadBytes(DataPath("xbase/rtf/editable.rtf"));
  const RichReadResult read = ReadRichText(rtf);
  // When reading fails, Unsupported says why, and the assertion prints it.
  ASSERT_TRUE(read.Document) << read.Unsupported;
  // The fixture's text arrives as code page 1252 bytes, such as \xE9 and \x80. Size 20 is in
  // half-points, so 10 points. Runs are split at every format change, including changes back to
  // plain text.
  EXPECT_EQ(Describe(*read.Document),
            "default=Arial\n"
            "[0]< Arial 20>Caf\xE9 au lait, <b Arial 20>strong< Arial 20> and <i Arial 20>slanted"
            "< Arial 20> and <u Arial 20>marked< Arial 20>.\n"
            "[1]< Times New Roman 28 #FF0000>Centred red title\n"
            "[2]< Times New Roman 28 #000080>right\tafter a tab\nsecond line\n"
            "[3]< Arial 20 #000080>\x93Quoted\x94\x97"
            "em \x80uro {braces} back\\slash\n"
            "[0]\n");
}

TEST(RichText, WrittenDocumentsReadBackTheSameAndKeepTheirText) {
  const RichDocument fixture =
      *ReadRichText(ReadBytes(DataPath("xbase/rtf/editable.rtf"))).Document;
  RichDocument awkward;
  awkward.Paragraphs.resize(3);
  RichRun plain;
  // The text mixes braces, a backslash, a tab, a control byte and \xFF, which the writer has to
  // escape so that they read back unchanged.
  AppendRun(awkward.Paragraphs[0], plain, "{x}; \\y\t\x01\xFF");
  RichRun odd;
  odd.Font = "Semi;colon {Font}";
  odd.HalfPoints = 17;
  odd.Colour = 0x000000;  // black chosen, not the automatic colour
  AppendRun(awkward.Paragraphs[0], odd, "z\nw");
  awkward.Paragraphs[2].Align = RichAlignment::Right;  // an empty paragraph keeps its alignment
  // The fixture, the awkward document and an empty document must each survive writing and reading.
  // Both the description and operator== are compared.
  for (const RichDocument &doc : {fixture, awkward, RichDocument{}}) {
    const std::string rtf = WriteRichText(doc);
    const RichReadResult again = ReadRichText(rtf);
    ASSERT_TRUE(again.Document) << again.Unsupported << "\n" << rtf;
    EXPECT_EQ(Describe(*again.Document), Describe(doc)) << rtf;
    EXPECT_TRUE(*again.Document == doc);
  }
  // The plain text the rest of the program reads is the same before and after.
  const std::string original = ReadBytes(DataPath("xbase/rtf/editable.rtf"));
  EXPECT_EQ(RtfToPlainText(WriteRichText(fixture)), RtfToPlainText(original));
}

TEST(RichText, AnythingOutsideTheSubsetIsRefusedByName) {
  struct Case {
    const char *what;
    std::string rtf;
    const char *named;
  };
  // Each case pairs its input with the text the refusal message must contain, for example the
  // control word \trowd for a table.
  const Case cases[] = {
      {"table", ReadBytes(DataPath("xbase/rtf/table.rtf")), "\\trowd"},
      {"picture", ReadBytes(DataPath("xbase/rtf/picture.rtf")), "\\pict"},
      {"style sheet", ReadBytes(DataPath("xbase/rtf/styles.rtf")), "\\stylesheet"},
      {"field", ReadBytes(DataPath("xbase/rtf/field.rtf")), "\\field"},
      {"optional destination", "{\\rtf1 {\\*\\bkmkstart x}text\\par}", "\\bkmkstart"},
      {"paragraph spacing", "{\\rtf1 \\pard\\sa200 text\\par}", "\\sa"},
      {"background colour", "{\\rtf1 {\\colortbl ;\\red1\\green2\\blue3;}\\highlight1 x\\par}",
       "\\highlight"},
      {"other code page", "{\\rtf1\\ansi\\ansicpg1251 \\'e0\\par}", "code page 1251"},
      {"character outside 1252", "{\\rtf1 \\u1488?\\par}", "outside code page 1252"},
      {"optional hyphen", "{\\rtf1 co\\-operate\\par}", "\\-"},
      {"cut off", "{\\rtf1 {\\b text\\par}", "cut off"},
      {"text after the end", "{\\rtf1 text\\par} more", "after the end"},
      {"not rich text", "plain words", "header"},
  };
  for (const Case &c : cases) {
    const RichReadResult read = ReadRichText(c.rtf);
    EXPECT_FALSE(read.Document) << c.what;
    EXPECT_NE(read.Unsupported.find(c.named), std::string::npos)
        << c.what << ": " << read.Unsupported;
  }
  // A blank memo is an empty document that can be edited.
  ASSERT_TRUE(ReadRichText(" \r\n").Document);
  EXPECT_TRUE(ReadRichText("").Document->Paragraphs.empty());
}

}  // namespace
}  // namespace kelvanor::xbase

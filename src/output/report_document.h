#pragma once

// ReportDocument: a formatted document built paragraph by paragraph, as the report window and
// the batch mode's HTML report hold it. Text is code page 1252.
//
// Styles: 1 a record heading, 2 context text, 3 the keyword. Spacing is the paragraph's space
// above, in twips (1/1440 inch).

#include <iosfwd>
#include <string>
#include <string_view>

namespace kelvanor::output {

class ReportDocument {
 public:
  virtual ~ReportDocument() = default;
  // Empties the document (Arial 9 points, margins of 720 twips).
  virtual void ClearText() = 0;
  // Starts a new paragraph with `spacing` twips of space above it.
  virtual void AddText(int spacing) = 0;
  // Adds text to the current paragraph in style 1, 2 or 3.
  virtual void AppendText(std::string_view text, int style) = 0;
};

// The document as HTML (UTF-8), the styles as the classes s1, s2 and s3 of its style sheet.
class HtmlReportDocument : public ReportDocument {
 public:
  HtmlReportDocument() { ClearText(); }
  void ClearText() override;
  void AddText(int spacing) override;
  void AppendText(std::string_view text, int style) override;

  // The whole page; `title` goes into its head.
  std::string Html(std::string_view title = "Kelvanor report") const;
  void Write(std::ostream &out, std::string_view title = "Kelvanor report") const;

 private:
  std::string Body;
  bool Open = false;
};

// Text for HTML: "&", "<", ">", '"' escaped, every other byte as it stands (the caller says
// which code page the page declares).
std::string HtmlMarkupEscaped(std::string_view text);

// Text for HTML: "&", "<", ">", '"' escaped, code page 1252 as UTF-8.
std::string HtmlEscape(std::string_view text);

}  // namespace kelvanor::output

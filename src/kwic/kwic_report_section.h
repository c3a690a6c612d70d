#pragma once

// The keyword-in-context section of the report for the host: an empty line, the title, an empty
// line, then the KWIC grid's header row, an empty line and every row, one line each:
//   " " + record number centred in 6 (wider when a record number is longer: a number is never
//   cut), the before text's last 35 characters right-justified in 35, the keyword (upper-cased
//   unless "Case sensitive") centred in its column's widest text + 2, the after text's first 35
//   characters left-justified in 35, then for every further column (crosstab variables, the text
//   variable) " " + the trimmed text centred in its column's widest text.
// Widths are measured over every row and every column, the header row included, on the texts as
// written. Line breaks in a cell never break the row's line: CR LF is written " \xB6 " (the mark
// the KWIC grid shows) and a lone CR or LF as a blank. A list without rows writes the grid's one
// empty row. Rows are read from the list as they are written, so the section is never held whole.

#include <string>

#include "kwic/kwic_list.h"
#include "output/report_writer.h"

namespace kelvanor::kwic {

void WriteKwicSection(output::LineSink &sink, const KwicList &list, const std::string &title,
                      bool caseSensitive);

// The Output Dialog's "Current keyword-in-context matrix:": the current list under the title
// "Key-Word-in-context for " + `KwicTitleWord` + " sorted by " + the sort item. Offered once a
// search has built a list.
class KwicSection : public output::ReportSection {
 public:
  int Order() const override { return 40; }
  std::string Caption() const override { return "Current keyword-in-context matrix:"; }
  bool Available(const output::ReportContext &context) const override;
  void Stream(output::LineSink &sink, const output::ReportContext &context) const override;
  // The description label beside the check box (`Label1`).
  static std::string Description(const app::Session &session);
};

}  // namespace kelvanor::kwic

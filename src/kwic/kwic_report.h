#pragma once

// The keyword-in-context report: every row of the list, in its current order, as a record
// heading ("[Record #12  AGE = 34  VARIABLE = TEXT1]", style 1) and its context, the keyword set
// off in style 3. A row whose before and after cells both hold at most 230 characters shows
// them; a longer one shows the stretch of its text between the nearest boundaries of the
// delimiter around the occurrence.

#include <functional>
#include <string>

#include "kwic/kwic_list.h"
#include "output/report_document.h"

namespace kelvanor::kwic {

// Called every 1,000 rows with the rows done; returning false stops the report, which then
// ends with a line saying after how many rows.
using ReportProgress = std::function<bool(int rowsDone)>;

// Appends the report of `list` to `document` (which the caller has cleared). Returns the rows
// reported.
int BuildKwicReport(const KwicList &list, output::ReportDocument &document,
                    const ReportProgress &progress = {});

// The heading of a row, without its brackets' style: "[Record #" ... "]".
std::string KwicRecordHeading(const KwicList &list, int row);

// The long-context parts around the occurrence of a row: the text from the nearest boundary
// before it and up to the nearest boundary after it.
struct LongContext {
  std::string Left;
  std::string Right;
};
LongContext LongContextOf(const KwicList &list, int row);

}  // namespace kelvanor::kwic

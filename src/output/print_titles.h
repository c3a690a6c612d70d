#pragma once

// The titles offered in the "Print title" box for the Word count and Crosstab grids. A grid
// sorted by a click on a column header names that column (lower-cased) in place of the sort
// list's item; the Word count grid's item column has no header and is called "word".

#include <string>

#include "app/options.h"
#include "app/session.h"

namespace kelvanor::output {

// "W&ords to display:" item + " words sorted by " + the lower-cased "&Sort by:" item or the
// sorted column's header. `sortedHeader` is the header of the column the grid is sorted by, or
// nullptr when the sort list's order holds.
std::string WordCountPrintTitle(const app::Options &options, const std::string *sortedHeader);

// The display item + " of " + lower-cased "Tabulate" item + " by " + the "W&ith:" item +
// " (sorted by " + lower-cased "Sort by" item or the sorted column's header + ")".
std::string CrosstabPrintTitle(const app::Options &options, const app::Session &session,
                               const std::string *sortedHeader);

}  // namespace kelvanor::output

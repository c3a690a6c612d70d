#pragma once

// Sorting the keyword-in-context rows by the KWIC sort list's items: "Record number",
// "Keyword & Before", "Keyword & After", then per crosstab variable "Keyword & " + name,
// "Keyword & VARIABLE" (several text variables), name + " & Keyword", "VARIABLE & Keyword".
//
// Each row gets a key cut to 100 characters, a TAB and its current row number (1-based), and
// the keys are ordered by the case-insensitive comparison, so equal keys keep the order of their
// row numbers compared as text (row 10 before row 9).

#include <string>
#include <string_view>

#include "engine/scanner.h"
#include "kwic/kwic_state.h"

namespace kelvanor::kwic {

// Sorts the list and stores the order applied in KwicSortIndex (also with fewer than two rows).
void SortKwicRows(KwicState &state, int sortIndex);

// The sort key of one row under a sort index (without the row number), for tests.
std::string KwicSortKey(const KwicList &list, int row, int sortIndex);

// Up to 16 words from the end of a before text, the nearest first, each preceded by one blank.
// Trailing characters that cannot begin a word are dropped; then the run of characters that can
// be part of one is a word (so "'tis" keeps its apostrophe).
std::string ReversedContextKey(std::string_view before, const engine::TextScanner &scanner);

// A crosstab value as a sort key: rounded to an integer and written as 10 hexadecimal digits
// offset by 2^39, so that negative values come first; a cell that holds no number sorts after
// every number, by its text.
std::string NumericSortKey(std::string_view cell);

}  // namespace kelvanor::kwic

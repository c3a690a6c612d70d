#pragma once

// CSV dictionaries: a header row, then one row per entry. For example
//
//   category,entry,weight
//   FOOD\FRUIT,apple*,1
//   FOOD\FRUIT,orange,2
//   FOOD,ice cream,
//
// makes the outline FOOD / FRUIT / APPLE* (1), ORANGE (2) / ICE_CREAM (1). The columns are named
// in the header, in any order and any case: `category` with the levels of the category joined by
// "\", or the levels in several columns `level1`, `level2`, ... (an empty column ends the path);
// `entry` (or `word`) with the pattern ("*" and "?" globs, the words of a phrase separated by
// blanks); and an optional `weight` (empty means 1). Other columns are not read (with a warning).
// Fields are separated by "," (or by ";" when the header holds ";" and no ","), and may be quoted
// with '"', doubling a '"' inside. Categories come in the order of their first row and entries in
// the order of their rows, so an outline written and read again keeps its order.
//
// A row with an empty category or entry, a weight that is not a number or a character that code
// page 1252 lacks is left out and reported with its line. Written from an outline, a category
// that holds no entry (nothing to put in a row) and a category name holding "\" are left out and
// reported; weights are kept. Rows are written as `category,entry,weight` with CR LF line ends.

#include <string>
#include <vector>

#include "dict/dictionary_formats.h"

namespace kelvanor::dict {

// The outline held by the text of a CSV file. Throws DictionaryError when the header names no
// entry column or no category column.
std::vector<OutlineLine> ReadCsvDictionary(std::string data, ConversionLog &log);

// The lines of a CSV file (UTF-8) holding the outline.
std::vector<std::string> WriteCsvDictionary(const std::vector<OutlineLine> &lines,
                                            ConversionLog &log);

}  // namespace kelvanor::dict

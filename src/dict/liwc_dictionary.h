#pragma once

// The ".dic" dictionary of the numbered-category layout that LIWC-style programs read: a header
// between two lines holding "%" gives each category a number, then every line holds one pattern
// and the numbers of the categories it belongs to. For example
//
//   %
//   1	food
//   	2	fruit
//   3	drink	1
//   %
//   apple*	2
//   ice cream	1	3
//
// makes the outline (each level one TAB further in)
//
//   FOOD
//       FRUIT
//           APPLE* (1)
//       DRINK
//           ICE_CREAM (1)
//       ICE_CREAM (1)
//
// (an entry in several categories becomes one entry under each; a category's own entries
// follow its sub-categories).
//
// Header lines: a category number, then its name. A category nests under another either by
// indentation (one TAB more than the category it belongs to, as in "2" above) or by a last field
// that is the number of its parent (as in "3" above, which nests DRINK under FOOD). A name with a
// description ("posemo (Positive Emotions)") keeps the part before "(", with a warning.
//
// Entry lines: with a TAB, the pattern is the text before the first TAB and the category numbers
// follow, separated by TABs or blanks; without one, the trailing numbers separated by blanks are
// the categories and the words before them the pattern. The words of a phrase are separated by
// blanks. A "*" at the end of a word is the wildcard; a "*" elsewhere and "?" are ordinary
// characters there but wildcards in a ".CAT" outline, so such entries are left out and reported,
// as are entries that name a number the header lacks. A ".dic" dictionary holds no weights:
// written from an outline, weights other than 1 are dropped with a warning that counts them.
//
// Written, the header nests by indentation, categories are numbered in outline order and the
// entries are sorted by their ".CAT" text, each with all its categories on one line.

#include <string>
#include <vector>

#include "dict/dictionary_formats.h"

namespace kelvanor::dict {

// The outline held by the text of a ".dic" file. Throws DictionaryError when the text has no
// header between two "%" lines; problems of single lines go to the log.
std::vector<OutlineLine> ReadLiwcDictionary(std::string data, ConversionLog &log);

// The lines of a ".dic" file (UTF-8) holding the outline.
std::vector<std::string> WriteLiwcDictionary(const std::vector<OutlineLine> &lines,
                                             ConversionLog &log);

}  // namespace kelvanor::dict

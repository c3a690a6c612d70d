#pragma once

// YAML dictionaries as R text-analysis packages read and write them: nested mappings of
// categories whose leaves are lists of patterns. For example
//
//   food:
//     fruit:
//       - apple*
//       - orange
//     bread: [bread, ice cream]
//
// makes the outline FOOD / FRUIT / APPLE* (1), ORANGE (1) / BREAD / BREAD (1), ICE_CREAM (1).
// Patterns are globs ("*" any run of characters, "?" one character), as in a ".CAT" outline; the
// words of a phrase are separated by blanks. A category holding a single pattern may give it as
// a plain value, and an empty one as nothing or "[]". A category with both words and
// sub-categories is a list whose items are its patterns followed by a mapping of its
// sub-categories (written so, with a warning, since not every program reads it). YAML holds no
// weights: weights other than 1 are dropped with a warning that counts them. Aliases, nested
// lists and keys that are not plain text are left out and reported; only the first document of a
// file is read. The text is UTF-8; characters that code page 1252 lacks are left out and
// reported. Parsing is yaml-cpp's.

#include <string>
#include <vector>

#include "dict/dictionary_formats.h"

namespace kelvanor::dict {

// The outline held by a YAML text. Throws DictionaryError for text that is not YAML or whose top
// level is not a mapping of categories.
std::vector<OutlineLine> ReadYamlDictionary(const std::string &data, ConversionLog &log);

// The lines of a YAML file (UTF-8) holding the outline.
std::vector<std::string> WriteYamlDictionary(const std::vector<OutlineLine> &lines,
                                             ConversionLog &log);

}  // namespace kelvanor::dict

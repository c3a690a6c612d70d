#pragma once

// Converting dictionaries between the ".CAT" outline and the formats of other programs (".dic",
// YAML, CSV; see liwc_dictionary.h, yaml_dictionary.h, csv_dictionary.h), the format of each
// file named by its extension. Everything passes through outline lines, so any format converts
// to any other; what the target cannot hold is in the ConversionLog.
//
// The operations of the Dictionaries page are here too: importing a dictionary of another format
// chosen with the inclusion "..." button (it becomes a ".CAT" file beside it, which is opened),
// and "Save as..." of the inclusion viewer's pop-up menu (the current dictionary written in any
// format). Both show what the conversion could not carry over and ask before going on.

#include <string>
#include <vector>

#include "dict/dictionary_formats.h"
#include "dict/dictionary_workspace.h"

namespace kelvanor::dict {

// The outline held by a dictionary file of any format (".CAT", ".SUB", ".dic", ".yaml"/".yml",
// ".csv"). Throws DictionaryError for an unknown extension, a file that cannot be read or one
// that is not of its format.
std::vector<OutlineLine> ReadDictionary(const std::string &path, ConversionLog &log);

// The text lines of a file of `format` holding the outline (".CAT": the outline itself).
std::vector<std::string> RenderDictionary(DictionaryFormat format,
                                          const std::vector<OutlineLine> &lines,
                                          ConversionLog &log);

// Writes the outline as the file `path` in the format its extension names, atomically.
// Throws DictionaryError for an extension that names no format that can be written.
void WriteDictionary(const std::string &path, const std::vector<OutlineLine> &lines,
                     ConversionLog &log);

// The file filters of the formats, for a file dialog: the first is the ".CAT" outline.
std::vector<std::string> DictionaryFileFilters(bool withSubstitution);

struct ConversionOutcome {
  ConversionLog Log;
  bool Written = false;
};

// Converts the dictionary `in` into `out`. When an entry had to be left out, `out` is written
// only when `lenient`; the log says what was lost either way. Throws DictionaryError for files
// that cannot be read or written, unknown extensions, and `out` naming the file `in`.
ConversionOutcome ConvertDictionaryFile(const std::string &in, const std::string &out,
                                        bool lenient);

// The inclusion "..." button chose `path`, a dictionary of another program: it is converted to
// the ".CAT" file beside it (the person confirms the losses, and replacing an existing file),
// which becomes the inclusion dictionary and is opened. Returns true when it was opened.
bool ImportInclusionDictionary(DictionaryWorkspace &ws, const std::string &path);

// "Save as..." of the inclusion viewer: a file dialog, then the viewer's outline written in the
// format of the chosen name (the person confirms the losses first). The dictionary in use stays
// as it is. Returns true when a file was written.
bool SaveDictionaryAs(DictionaryWorkspace &ws);

}  // namespace kelvanor::dict

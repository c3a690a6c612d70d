#pragma once

// Reading and writing the dictionary files (".CAT" outlines, ".SUB" substitution lists, ".EXC"
// exclusion lists) and the path rules they follow.
//
// Text is code page 1252. Readers accept CR LF and LF line ends (a last line without its end is
// read too); writers always end every line with CR LF. Every write goes to a temporary file in the
// same folder that is then renamed over the old file, so a failure never leaves half a dictionary.
// Failures are DictionaryError exceptions whose message names the file.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::dict {

// A bad or unreadable dictionary file, or a refused dictionary operation; what() is the message
// to show, naming the file (and the line where there is one).
class DictionaryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Files from Windows come in any case, and the path boxes upper-case what is typed: a path that
// does not exist as written is matched case-insensitively, component by component. Returns the
// existing path, or the path with its existing folders resolved and the last component as given
// when the file does not exist (so it can be created there).
std::string ResolvePath(const std::string &path);

bool FileExists(const std::string &path);

// The extension with its dot (".CAT"), as written; empty when the name has none.
std::string ExtensionOf(const std::string &path);
// The path with its extension replaced by (or extended with) `extension` (with its dot).
std::string ChangeExtension(const std::string &path, const std::string &extension);

// The lines of a text file, without their line ends. Throws when the file cannot be read.
std::vector<std::string> ReadTextLines(const std::string &path);
// The whole file as it is stored (line ends untouched).
std::string ReadFileText(const std::string &path);
// The lines of a file's text as ReadTextLines gives them, as views into `text`.
std::vector<std::string_view> SplitTextLines(std::string_view text);

// Writes the lines, each ended by CR LF, atomically.
void WriteTextLinesAtomic(const std::string &path, const std::vector<std::string> &lines);

// The ".SUB" substitution list (category TAB word TAB weight a line) as ".CAT" outline lines:
// each new run of lines with the same category first gives the category line, then every line
// gives TAB word " (" weight ")". Lines with fewer than three fields are left out.
std::vector<std::string> ConvertSubstitutionLines(const std::vector<std::string> &subLines);

}  // namespace kelvanor::dict

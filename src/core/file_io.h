#pragma once

// Whole-file reading and safe rewriting for the program's text files.

#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::core {

bool FileExists(const std::string &fileName);

// The whole file as bytes. Throws std::runtime_error naming the file when it cannot be read.
std::string ReadFileBytes(const std::string &fileName);

// The lines of a text file; a line ends at CR LF, LF or a lone CR. A final line without an end
// is kept; the end of the last line does not start an empty one. Throws like ReadFileBytes.
std::vector<std::string> ReadTextLines(const std::string &fileName);
std::vector<std::string> SplitTextLines(std::string_view content);

// Writes content to a new file in the same folder and renames it over fileName, so a failure
// never leaves a half-written file: on any error the temporary file is removed, the old file is
// left as it was, and std::runtime_error names the file and the reason. An existing file keeps
// its permission bits.
void WriteFileReplacing(const std::string &fileName, std::string_view content);

}  // namespace kelvanor::core

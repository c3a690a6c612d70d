#pragma once

// The host starts the program with: data file, text variables, "/", cross variables.

#include <string>
#include <vector>

namespace kelvanor::app {

struct CommandLine {
  std::string DataFile;
  std::vector<std::string> TextVariables;   // at least one when the line is valid
  std::vector<std::string> CrossVariables;  // may be empty
};

struct CommandLineResult {
  bool Valid = false;
  // The message to show when the line is not valid: "No variable selected" for a data file
  // alone, the hint to start the program from the host when there is no argument at all.
  std::string Error;
  CommandLine Line;
};

// Splits the arguments (without the program's own name). Argument 2 is always a text
// variable: the separator "/" is looked for from argument 3 on, and when several arguments are
// "/" the last one separates (the earlier ones count as text variables). Without a "/" every
// argument after the data file is a text variable.
CommandLineResult ParseCommandLine(const std::vector<std::string> &arguments);

}  // namespace kelvanor::app

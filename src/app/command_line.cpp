#include "app/command_line.h"

namespace kelvanor::app {

CommandLineResult ParseCommandLine(const std::vector<std::string> &arguments) {
  CommandLineResult result;
  const size_t count = arguments.size();
  if (count == 0) {
    result.Error = "Kelvanor should be run from within DORAVEL for Windows (#0)";
    return result;
  }
  if (count == 1) {
    result.Error = "No variable selected";
    return result;
  }
  result.Valid = true;
  CommandLine &line = result.Line;
  line.DataFile = arguments[0];
  // Indexes here count from 0: argument 3 is arguments[2].
  size_t separator = count;
  for (size_t i = 2; i < count; ++i)
    if (arguments[i] == "/") separator = i;
  for (size_t i = 1; i < separator; ++i) line.TextVariables.push_back(arguments[i]);
  for (size_t i = separator + 1; i < count; ++i) line.CrossVariables.push_back(arguments[i]);
  return result;
}

}  // namespace kelvanor::app

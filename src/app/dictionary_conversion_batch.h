#pragma once

// The batch form that converts a dictionary: `kelvanor --convert-dictionary IN OUT [--lenient]`.
// The formats are named by the extensions (".CAT", ".SUB" to read only, ".dic", ".yaml"/".yml",
// ".csv"); what the target cannot hold is reported on standard error, one line each. When an
// entry or category would be left out, OUT is not written and the exit code is 1, unless
// `--lenient` asks for it to be written without them. No window is opened.

#include <string>
#include <vector>

namespace kelvanor::app {

// True when the first argument is "--convert-dictionary".
bool IsConvertDictionaryCommandLine(int argc, char **argv);

// One option of the form, declared once for the parser and the usage text.
struct ConvertDictionaryOption {
  const char *Name;
  const char *Help;
};
const std::vector<ConvertDictionaryOption> &ConvertDictionaryOptions();
// The usage text: the form and its options, one a line.
std::string ConvertDictionaryUsage();

struct ConvertDictionaryArguments {
  std::string In;
  std::string Out;
  bool Lenient = false;
  bool Help = false;  // print the usage and stop
};

// The arguments after "--convert-dictionary": IN and OUT, and the options anywhere among them
// ("--" ends the options). False with a message for an unknown option or a missing file name;
// with "--help" the files may be missing.
bool ParseConvertDictionaryArguments(const std::vector<std::string> &arguments,
                                     ConvertDictionaryArguments &parsed, std::string &error);

// Runs the conversion; returns the exit code: 0 written (or the usage printed for --help), 1 an
// error or something left out without --lenient (nothing written), 2 usage.
int RunConvertDictionary(int argc, char **argv);

}  // namespace kelvanor::app

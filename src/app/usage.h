#pragma once

// The command line's own texts, kept in one place: the usage of both forms (the window and the
// batch mode), every batch option with its help text, and the version line. Parsing, `--help`,
// the manual page and the README follow the option table below.

#include <string>
#include <vector>

namespace kelvanor::app {

struct BatchOption {
  const char *Name;      // "--report"
  const char *Argument;  // "FILE"; empty for a switch
  const char *Help;      // one sentence, wrapped by UsageText()
};

// Every option of the batch mode, in the order --help lists them.
const std::vector<BatchOption> &BatchOptions();

// The two-line synopsis printed with a usage error.
std::string UsageSynopsis();
// The whole `--help` text: synopsis, what the arguments mean, the batch options, the program's
// own options.
std::string UsageText();
// What the exit status of the batch mode says about the report; part of UsageText() and printed
// after the synopsis when the batch options are wrong.
std::string ExitStatusText();
// "kelvanor VERSION".
std::string VersionText();

// What the command line asks for before any window or table is touched.
enum class ProgramRequest {
  Window,             // the window, with the host's command line or none
  Batch,              // "--batch"
  ConvertDictionary,  // "--convert-dictionary" (its parser answers its own --help)
  MakeThesaurus,      // "--make-thesaurus" (likewise)
  Help,               // "--help" or "-h" anywhere before the data file
  Version,            // "--version"
  Usage,              // an option the program does not know: the synopsis goes to standard error
};
// `arguments` without the program's own name. `unknown` receives the refused option.
ProgramRequest ClassifyCommandLine(const std::vector<std::string> &arguments,
                                   std::string *unknown = nullptr);

}  // namespace kelvanor::app

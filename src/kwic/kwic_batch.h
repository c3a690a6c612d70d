#pragma once

// The keyword-in-context part of the batch mode: after the counting run, each keyword is
// searched in turn exactly as "Go" would, with the options as start-up read them; the rows go to
// a TAB-separated table file, the report of every search to one HTML document, and one line per
// search to standard error.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"

namespace kelvanor::kwic {

struct KwicBatchArguments {
  std::vector<std::string> Words;  // every --kwic, in order
  std::string ListFile;            // --kwic-list: one keyword a line
  bool All = false;                // --kwic-all: every item of the choice list
  std::string TableFile;           // --kwic-table ("-": standard output)
  std::string ReportFile;          // --kwic-report
  bool Any() const { return !Words.empty() || !ListFile.empty() || All; }
};

// The batch options of this part, declared once for the parser and the help text.
struct BatchOptionSpec {
  const char *Name;
  const char *Argument;  // nullptr for an option without a value
  const char *Help;
};
const std::vector<BatchOptionSpec> &KwicBatchOptions();
const BatchOptionSpec *FindKwicBatchOption(const std::string &name);
// Stores the value of an option of this part; false with a message for a bad value.
bool TakeKwicBatchOption(const std::string &name, const std::string &value,
                         KwicBatchArguments &arguments, std::string &error);

// Exit codes of RunKwicBatch, as the batch mode's.
inline constexpr int KwicBatchOk = 0;
inline constexpr int KwicBatchFailed = 1;  // a keyword was skipped, a file could not be written
inline constexpr int KwicBatchUsage = 2;   // --kwic-all in mode 2

// Runs the searches after a completed counting run. Relative file names are taken from
// session.StartFolder. Messages go to `err`; the table may go to `out`. `searched`, when given,
// is called after every search that completed, while its list is session.Kwic.List.
int RunKwicBatch(app::Session &session, const app::Options &options, app::UserInterface &ui,
                 const KwicBatchArguments &arguments, std::ostream &out, std::ostream &err,
                 const std::function<void(const app::Session &)> &searched = {});

// One field of the table file: backslash, TAB, CR and LF written "\\", "\t", "\r", "\n".
std::string EscapeTableField(std::string_view field);

}  // namespace kelvanor::kwic

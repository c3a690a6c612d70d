#pragma once

// The text editor's work in the batch mode: "Replace all" and "Spell check all records" without a
// window, run after start-up and before the counting run (edits come before the count, as a user
// edits and then counts), and the report section that says what they did.

#include <cstddef>
#include <memory>
#include <string>

#include "output/report_writer.h"

namespace kelvanor::app {
struct Session;
struct Options;
class UserInterface;
}  // namespace kelvanor::app

namespace kelvanor::output {

struct EditorBatchRequest {
  std::string Field;  // the text variable; empty = the first one
  bool Replace = false;
  std::string Find;
  std::string ReplaceWith;
  bool MatchCase = false;
  std::string SpellList;  // the list's path; empty = no spell check
  // Where Hunspell's dictionaries are looked for after the program's "PROOF/" folder.
  std::string SystemDictionaries = "/usr/share/hunspell/";
};

struct EditorBatchOutcome {
  bool Replaced = false;
  std::string ReplaceMessage;  // "Search string not found" or "N replacements"
  bool Spelled = false;
  std::size_t Occurrences = 0;
  std::size_t DistinctWords = 0;
  std::size_t RecordsChecked = 0;
};

// Runs the request on the current order, from its first record. Errors are shown through `ui`
// (a missing dictionary too; the check goes on with the others). False when the run failed: an
// unknown field, a write that failed (the records already changed keep their new text), no
// ticked dictionary found (no list is written), a list that could not be written.
bool RunEditorBatch(app::Session &session, const app::Options &options, app::UserInterface &ui,
                    const EditorBatchRequest &request, EditorBatchOutcome &outcome);

// The batch-only report section " Text editor": "Replace<TAB>message" and
// "Spelling<TAB>occurrences<TAB>distinct words<TAB>records checked" for what ran.
class TextEditorSection : public ReportSection {
 public:
  explicit TextEditorSection(const EditorBatchOutcome &outcome) : Outcome(outcome) {}
  int Order() const override { return 90; }
  std::string Caption() const override { return " Text editor"; }
  bool Available(const ReportContext &context) const override;
  void Append(std::vector<std::string> &lines, const ReportContext &context) const override;

 private:
  EditorBatchOutcome Outcome;
};

}  // namespace kelvanor::output

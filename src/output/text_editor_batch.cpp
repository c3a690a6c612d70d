/*
 * Runs the batch "Replace all" and the spell check of all records on one text field, without a
 * window, and reports what ran through a report section. RunEditorBatch picks the field, replaces
 * first, then spell-checks, so the spelling list sees the replaced texts. It fills the caller's
 * EditorBatchOutcome as it goes. TextEditorSection holds a copy of that outcome and turns it into
 * report lines.
 */
#include "output/text_editor_batch.h"

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "core/file_io.h"
#include "dict/speller.h"
#include "output/text_editor_search.h"
#include "output/text_editor_words.h"
#include "xbase/table.h"

namespace kelvanor::output {

bool RunEditorBatch(app::Session &session, const app::Options &options, app::UserInterface &ui,
                    const EditorBatchRequest &request, EditorBatchOutcome &outcome) {
  // When nothing is requested the run succeeds at once, leaving the table and `outcome` untouched.
  if (!request.Replace && request.SpellList.empty()) return true;
  const std::string name = request.Field.empty()
                               ? (session.TextVariables.empty() ? "" : session.TextVariables[0])
                               : request.Field;
  const int field = session.Table->FieldIndex(name);
  if (field < 0) {
    ui.ShowError("The data file has no field " + name + " to edit.");
    return false;
  }
  if (request.Replace) {
    const ReplaceAllResult result =
        ReplaceInRecords(session, field, 1, request.Find, request.ReplaceWith, request.MatchCase);
    outcome.Replaced = true;
    // The message is set before the error check, so a failed run still records how many
    // replacements it made.
    outcome.ReplaceMessage = SearchEndMessage(result.Replacements);
    if (!result.Error.empty()) {
      ui.ShowError(result.Error + "\nThe replacement stopped there: " +
                   std::to_string(result.RecordsChanged) + " records were changed.");
      return false;
    }
    // A recount is marked only when some record really changed.
    if (result.RecordsChanged > 0) app::MarkRecountNeeded(session);
  }
  if (!request.SpellList.empty()) {
    dict::Speller speller({request.SystemDictionaries});
    // A missing dictionary is only reported; the loop goes on, and the check uses whichever
    // dictionaries were found.
    for (const dict::MissingDictionary &missing :
         speller.SetDictionaryOptions(dict::SpellerSettingsOf(options), session.ProgramFolder))
      ui.ShowMessage(missing.Message(session.ProgramFolder) + "\n" +
                     missing.Address(options.DictionaryAddress));
    // With no dictionary at all the run fails before any record is read, so no list file is
    // written.
    if (!speller.HasDictionary()) {
      ui.ShowError("None of the ticked speller dictionaries was found: no spelling list written.");
      return false;
    }
    const SpellListResult list = SpellCheckRecords(session, field, speller, ui);
    std::string text;
    // One line per occurrence, CR LF ended: a word "teh" at offset 12 of record 7 gives
    // "7<TAB>teh<TAB>12".
    for (const SpellListEntry &e : list.Entries)
      text += std::to_string(e.Record) + "\t" + e.Word + "\t" + std::to_string(e.Offset) + "\r\n";
    try {
      // A write failure is shown and fails the run; `outcome.Spelled` stays false then, so the
      // report leaves the spelling line out.
      core::WriteFileReplacing(request.SpellList, text);
    } catch (const std::exception &error) {
      ui.ShowError(error.what());
      return false;
    }
    outcome.Spelled = true;
    outcome.Occurrences = list.Entries.size();
    outcome.DistinctWords = list.DistinctWords;
    outcome.RecordsChecked = list.RecordsChecked;
  }
  return true;
}

bool TextEditorSection::Available(const ReportContext &context) const {
  (void)context;
  // The section appears only when the replace or the spell check actually completed its part.
  return Outcome.Replaced || Outcome.Spelled;
}

void TextEditorSection::Append(std::vector<std::string> &lines,
                               const ReportContext &context) const {
  (void)context;
  // The caption sits between two empty lines, and the result lines follow it.
  lines.push_back("");
  lines.push_back(Caption());
  lines.push_back("");
  if (Outcome.Replaced) lines.push_back("Replace\t" + Outcome.ReplaceMessage);
  if (Outcome.Spelled)
    lines.push_back("Spelling\t" + std::to_string(Outcome.Occurrences) + "\t" +
                    std::to_string(Outcome.DistinctWords) + "\t" +
                    std::to_string(Outcome.RecordsChecked));
}

}  // namespace kelvanor::output

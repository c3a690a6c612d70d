#pragma once

// The counting run: reads every eligible record of the data table in the current index order,
// scans its text variables, drops excluded words, codes words into categories, and fills
// CountedWords, IncludedWords, the run totals and (unless "Disable crosstab and cluster" is
// ticked) the per-record rows, in memory (EngineLists::RecordRows) or in the work table.
//
// Per-record row keys: item TAB record number {TAB value of each cross variable} [TAB text
// variable number, only with several text variables] TAB unit number. Every record starts with
// a marker row "!!!!!!" + the same suffix for text variable 1 without the unit, whose Frequency is
// the number of words scanned in the record (excluded ones included).
//
// The run lets pending window messages run every 10 records and every 100 words, tests the stop
// request before every record and after every word, and always ends with the clean-up (meter
// hidden, word table filled, Stop button removed, work order built), also after a stop or an
// error. A stopped run leaves partial counts without thresholds and keeps RecountPending set.

#include <functional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "dict/dictionary_model.h"

namespace kelvanor::engine {

enum class RunOutcome {
  Completed,    // thresholds, sorting and cleaning applied; RecountPending cleared
  Stopped,      // the stop request ended the run; partial counts are shown
  Failed,       // an error after the set-up ended the run (shown after the clean-up)
  SetupFailed,  // the work table or the dictionary could not be prepared (shown); nothing counted
};

// What other subsystems do at the start of every run.
struct CountingHooks {
  // Forgets the crosstab's computed results (statistic "None", frequency panel hidden).
  std::function<void()> ResetComputedResults;
};

RunOutcome CountWords(app::Session &session, app::Options &options, app::UserInterface &ui,
                      const CountingHooks &hooks = {});

// False when a cross variable of the data table's current record is empty, or holds a number
// that is a missing value of its variable. A value that is not a number is present (cross
// variables may be character fields: their values are never missing codes). `crossFields` are
// the cross variables' field indexes in command-line order.
bool RecordEligible(const app::Session &session, const std::vector<int> &crossFields);

// The dictionary and scanner options as the option controls hold them, and the choices the
// dictionary build may change, written back into the controls.
dict::DictionaryOptions DictionaryOptionsFrom(const app::Options &options);
void CopyBackDictionaryOptions(const dict::DictionaryOptions &dictOptions, app::Options &options);

// The longest item a run can record before it starts: every category name of IncludedWords,
// with room for the "_" of a word kept apart from its category.
int LongestKnownItem(const dict::DictionaryModel &model);

}  // namespace kelvanor::engine

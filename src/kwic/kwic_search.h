#pragma once

// The keyword-in-context search: lists every occurrence of one keyword in the text variables of
// the records the last counting run visited, with the same exclusion list, dictionary, overlap,
// bracket, brace, case and random-sample rules as the run, so that for an included item the list
// holds the occurrences the run counted under it.
//
// Modes (the "Keyword List" choice): 0 an included item (a category with all its dictionary
// words, patterns and phrases, or an included word), 1 a counted item that is not included,
// 2 a word or pattern the user types (a raw text search: no exclusion list, no dictionary).

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"

namespace kelvanor::kwic {

enum KwicMode { ModeIncluded = 0, ModeNotIncluded = 1, ModeUserDefined = 2 };

enum class KwicOutcome {
  Searched,  // the list holds every occurrence
  Stopped,   // the stop request ended the search; the rows found so far are kept
  Failed,    // an error ended the search (shown); the rows found so far are kept
  LaidOut,   // a search was running: this call only laid the grid out
};

// What the page does during and after a search. Empty hooks are skipped.
struct KwicHooks {
  // A few rows more in the first forty: the grid is redrawn.
  std::function<void()> RowsAdded;
  // The grid is laid out (column fitting, the context columns' widths); also the whole work of
  // a call made while a search runs.
  std::function<void()> LayOut;
};

// Searches the keyword of the current choice: mode options.KWICList, the item
// session.Kwic.KWICWord (modes 0, 1) or options.KwicUserWord (mode 2), delimiter
// options.ContextDelimitor with the window of session.Kwic, sorted by options.KWICSort.
// The random sample is replayed from the seed of the last counting run. With `showProgress`
// the Stop button, the record position and the meter are shown. `records` (ascending record
// numbers), when given, limits the records read to those: the sample draws go on for every
// record, so the rows equal those of a search without it whenever the set holds every record
// with an occurrence.
KwicOutcome RunKwicSearch(app::Session &session, const app::Options &options,
                          app::UserInterface &ui, bool showProgress,
                          const std::vector<uint32_t> *records = nullptr,
                          const KwicHooks &hooks = {});

// Per included item, the records whose per-record rows hold it (ascending). False when the
// rows are not kept in memory (on disk, or disabled): every record must then be read.
bool RecordsByItem(const app::Session &session,
                   std::unordered_map<std::string, std::vector<uint32_t>> &records);

// The keyword choice list: mode 0 every included item that was counted, mode 1 every counted
// item that is not included; sorted in the list comparison. Empty in mode 2.
std::vector<std::string> KwicWordChoices(const app::Session &session, int mode);

// "Key-Word-in-context for " + title word + " sorted by " + the sort item.
std::string KwicTitle(const app::Session &session, bool lowerCaseSort = false);

}  // namespace kelvanor::kwic

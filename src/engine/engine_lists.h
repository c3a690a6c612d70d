#pragma once

// The engine's lists and run totals: what a counting run leaves for the word table, the crosstab,
// the similarity and clustering runs, the saved results and the report. The Session owns one
// (Session::Engine); it lives from the first activation to shutdown.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/string_list.h"
#include "dict/dictionary_model.h"
#include "engine/case_list.h"
#include "engine/record_rows.h"
#include "engine/scanner.h"
#include "xbase/index_order.h"
#include "xbase/table.h"

namespace kelvanor::engine {

// The marker row's item: "!" orders before every character an item can begin with, so the
// marker is always the first row of its record.
inline constexpr const char *MarkerItem = "!!!!!!";
// The disk working space, in the program folder, and its order on WORDS.
inline constexpr const char *WorkTableName = "WORDREC.DBF";
inline constexpr const char *WorkOrderTag = "ONWORDS";

// The run totals. Frequencies are weighted sums, so they are signed. The word and record totals
// are 64-bit: a corpus of a few gigabytes holds more than 2^31 words.
struct RunTotals {
  int64_t TotalWords = 0;        // words received from the scanner (a matched phrase once)
  int64_t ExcludedWords = 0;     // dropped by the exclusion list, or whose category is excluded
  int64_t ChangedWords = 0;      // coded by the inclusion dictionary
  int64_t RecordsProcessed = 0;  // records scanned
  // Recomputed by every fill of the word table.
  int64_t AllTotal = 0;       // sum of Frequency over CountedWords
  int64_t IncludedTotal = 0;  // sum of Frequency over the included items
  int32_t IncludedCount = 0;  // number of included items
  int32_t RunSeconds = 0;     // round((RunEnd - RunStart) in seconds)
};

// One row of the word table: the item and the six value columns, as shown.
using WordTableRow = std::vector<std::string>;

// The word table as the Word count page draws it (and the report copies it).
struct WordTable {
  // Column headers; column 0 is empty.
  static const std::vector<std::string> &Headers();
  std::vector<WordTableRow> Rows;  // always at least one row (an empty one for no result)
  int ShownCount = 0;              // rows that show an item (0 for the empty row)
  std::string StatusText;          // "Showed: ..." status panel text
  // Italic grid text: dictionary edits have made the table stale until the next count.
  bool Stale = false;
};

struct EngineLists {
  // --- Dictionaries ---------------------------------------------------------------------------
  // The viewers' outlines, the options that steer the model (filled from Options before each
  // build and copied back after it), the model (InclusionDict, IncludedWords, ExclusionWords,
  // pattern lists, PatternMatches, OverlapHits) and the scanner configured by the last build.
  dict::DictionaryOutlines Outlines;
  dict::DictionaryOptions DictOptions;
  dict::DictionaryModel Dictionary;
  TextScanner Scanner;
  // Batch mode: the counting run builds the model straight from the dictionary files, as no
  // viewer is shown (BuildDictionaryModelFromFiles); the viewers stay as they are.
  bool ModelFromFiles = false;

  // --- Counted lists --------------------------------------------------------------------------
  // Every counted item; sorted while counting, then in the "Sort by" order.
  core::TS_StringList CountedWords{true, core::Duplicates::Ignore};
  // The per-record rows in memory: all records in reading order, each record's rows in key
  // order with its marker first (see CountWords).
  RecordRowList RecordRows;
  // One case per processed record, in reading order (both working spaces; never cleaned).
  CaseList Cases;

  // The disk working space: the work table (open after a run that used it) and its order on
  // WORDS. Empty when the rows were kept in memory.
  std::unique_ptr<xbase::Table> WorkTable;
  xbase::IndexOrder WorkOrder;
  bool RowsOnDisk = false;

  RunTotals Totals;
  // The random seed in force at the start of the run (the KWIC search replays the sample).
  uint32_t SampleSeed = 0;
  // When set, the run seeds the generator with it instead of the clock (reproducible samples).
  std::optional<uint32_t> FixedSeed;
  // Threads that count records: 0 for KELVANOR_WORKERS, else one per core. The results are the
  // same for any number.
  int Workers = 0;
  // True when every counted word joins the included items (no dictionary categories, or "Add
  // words with:" ticked).
  bool AddAllWords = false;
  std::chrono::system_clock::time_point RunStart{};
  std::chrono::system_clock::time_point RunEnd{};

  // "Tree/Map" may be used (at most 5000 included items).
  bool TreeButtonEnabled = false;
  // The Word count page's table, refilled after every run and re-sort.
  WordTable Table;

  // Frees every counted list and closes the work table (shutdown and a new run).
  void ReleaseCounts();
};

}  // namespace kelvanor::engine

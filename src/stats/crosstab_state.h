#pragma once

// The crosstab's state, held by the Session: its columns, its counts, the item of every row, the
// order the rows and columns are shown in, and its flags. The operations that fill it live in
// stats/crosstab.h; the grid text in stats/crosstab_grid.h.

#include <cstdint>
#include <string>
#include <vector>

#include "core/real_matrix.h"
#include "core/string_list.h"
#include "stats/item_rows.h"

namespace kelvanor::stats {

// A row's statistic as the store keeps it.
struct RowStatisticValue {
  enum Kind : uint8_t { NotComputed, Computed, NotComputable };
  Kind State = NotComputed;
  double Statistic = 0;
  double P = 0;
  bool HasP = false;  // a statistic whose probability is not computable shows an empty cell
};

// What "W&ith:" tabulates against.
enum class WithKind { OtherWords, CasesNumber, Variable, Variables };

// How the values of a crosstab variable are ordered and read as numbers.
enum class ValueKind { Number, Date, DateTime, Logical, Text };

struct CrosstabState {
  // --- Flags --------------------------------------------------------------------------------
  bool TableBuilt = false;          // a complete table is shown (the report may offer it)
  bool StatisticsComputed = false;  // the statistic cells may be redrawn from their store
  bool Busy = false;                // a build is under way; a second request is ignored
  bool Building = false;            // grey grid text
  bool Stale = false;               // italic grid text: dictionary edits made the table stale

  // --- What the table was built for ----------------------------------------------------------
  int Kelvanor = 0;           // 0 "Word frequency", 1 "Record occurence"
  int CrossWith = 0;          // the "W&ith:" index
  std::string CrossWithText;  // its item text
  WithKind Kind = WithKind::OtherWords;
  int Variable = -1;  // the crosstab variable (0-based) for WithKind::Variable
  ValueKind Values = ValueKind::Number;

  // --- Columns (GetTempValue) ----------------------------------------------------------------
  // One entry per column, keyed by its value text; Frequency and RecordOccurrence hold the
  // column's case count.
  core::TS_StringList CrossColumns{false, core::Duplicates::Accept};
  std::vector<double> ColumnX;             // the column's value as a number
  std::vector<double> ColumnWords;         // word totals of the column's cases
  std::vector<std::string> ColumnHeaders;  // row 0 of the grid
  // The column of every case (-1: none), computed once per build.
  std::vector<int32_t> CaseColumn;

  // --- Counts ----------------------------------------------------------------------------------
  // Rows: the IncludedWords entries of the build in their order then; columns: CrossColumns.
  core::RealMatrix CrossCounts;
  // The item each row of CrossCounts was counted for.
  std::vector<std::string> RowItems;
  // The per-record rows of the build grouped by item (the row statistics read them).
  ItemRows Rows;
  // The row statistics per CrossCounts row, and the "&Statistic:" / "Agreement:" index and
  // "Relative" choice they were computed for.
  std::vector<RowStatisticValue> Statistics;
  int StatisticIndex = 0;
  bool Agreement = false;

  // --- What is shown ---------------------------------------------------------------------------
  std::vector<int32_t> RowOrder;     // shown row -> CrossCounts row (0-based)
  std::vector<int32_t> ColumnOrder;  // shown value column -> CrossCounts column (0-based)
  int SortColumn = -1;               // the grid column of a header-click sort, -1 for none
  bool SortAscending = true;
  // Sums of the rounded counts over what was shown at the last (re)draw: the percentages'
  // denominators.
  std::vector<double> RowSums;     // per CrossCounts row
  std::vector<double> ColumnSums;  // per CrossCounts column
  double TotalSum = 0;

  // Forgets the table (columns, counts, order); the flags other than Busy are cleared.
  void Clear();
  bool HasTable() const { return !RowItems.empty() && CrossCounts.Rows() > 0; }
};

}  // namespace kelvanor::stats

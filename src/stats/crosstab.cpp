/*
 * Builds the crosstab of the included items against the columns the "With:" choice makes: the
 * included words again, one column per case, the values of a variable, or the text variables.
 * GetTempValue lays out the columns in a fresh CrosstabState. BuildCrosstab counts into its matrix
 * with CountingPass or OtherWordsPass while a BuildGuard keeps the shown state busy, then moves it
 * over the shown table. ReorderTable maps the included list's current order onto the table's rows
 * and columns and refreshes the sums. The list commands at the end edit the dictionary by shown
 * row numbers and mark the table stale.
 */
#include "stats/crosstab.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "app/variable_info.h"
#include "core/numbers.h"
#include "core/text.h"
#include "stats/crosstab_rules.h"
#include "stats/row_statistics.h"
#include "xbase/value.h"

namespace kelvanor::stats {

namespace {

// --- Columns ---------------------------------------------------------------------------------

struct ColumnValue {
  // Key identifies the column, and equal keys share one column. X is the column's place on the x
  // axis of the statistics, and Cases and Words are its record count and word total.
  std::string Key;
  double X = 0;
  int64_t Cases = 0;
  double Words = 0;
};

// The table's field type decides first. A character field, any other type, an unknown field or no
// table falls back to reading the values, and an empty case list reads as numbers.
ValueKind KindOfField(const app::Session &session, int variable, const engine::CaseList &cases) {
  if (session.Table) {
    const int field = session.Table->FieldIndex(session.CrossVariables.at(std::size_t(variable)));
    if (field >= 0) {
      const xbase::Field &f = session.Table->Fields()[std::size_t(field)];
      if (f.IsNumeric()) return ValueKind::Number;
      if (f.type == xbase::FieldType::Date) return ValueKind::Date;
      if (f.type == xbase::FieldType::DateTime) return ValueKind::DateTime;
      if (f.type == xbase::FieldType::Logical) return ValueKind::Logical;
    }
  }
  // A character field is read as numbers when every value is one.
  std::unordered_map<std::string_view, bool> seen;
  for (int c = 0; c < cases.Count(); ++c) {
    const std::string_view value = cases.Value(c, variable);
    // emplace reports whether this text is new, so each distinct text is parsed only once.
    if (seen.emplace(value, true).second && !core::ParseNumber(value)) return ValueKind::Text;
  }
  return ValueKind::Number;
}

// "MM/DD/YY HH:MM:SS" as a day number with the fraction of the day.
double DateTimeNumber(std::string_view text) {
  // Text shorter than 8 characters is read whole. Example: "01/02/03 12:00:00" adds (12 * 3600) /
  // 86400 = 0.5 to the day number, and a part that does not parse counts 0.
  double x = xbase::ParseDateMdy(text.substr(0, std::min<std::size_t>(text.size(), 8)));
  if (text.size() >= 17) {
    const auto part = [&](std::size_t at) {
      return core::ParseNumber(text.substr(at, 2)).value_or(0.0);
    };
    x += (part(9) * 3600 + part(12) * 60 + part(15)) / 86400.0;
  }
  return x;
}

void ColumnsOfVariable(CrosstabState &state, const app::Session &session, int variable) {
  const engine::CaseList &cases = session.Engine.Cases;
  state.Values = KindOfField(session, variable, cases);
  std::vector<ColumnValue> columns;
  std::unordered_map<std::string, int32_t> columnOfKey;
  // Equal value texts are one value: each distinct text is read once.
  std::unordered_map<std::string_view, int32_t> columnOfText;
  // Each case holds -1 until the loop gives it its column.
  state.CaseColumn.assign(std::size_t(cases.Count()), -1);
  for (int c = 0; c < cases.Count(); ++c) {
    const std::string_view text = cases.Value(c, variable);
    auto known = columnOfText.find(text);
    if (known == columnOfText.end()) {
      ColumnValue value;
      switch (state.Values) {
        case ValueKind::Number:
          value.X = core::ParseNumber(text).value_or(0.0);
          // The formatted number is the key, so texts that parse to the same number, such as "1"
          // and "1.0", share one column.
          value.Key = core::FormatGeneral(value.X);
          break;
        case ValueKind::Date:
          value.X = xbase::ParseDateMdy(text);
          value.Key = std::string(text);
          break;
        case ValueKind::DateTime:
          value.X = DateTimeNumber(text);
          value.Key = std::string(text);
          break;
        case ValueKind::Logical:
          // Only "T" reads as 1; any other text reads as 0.
          value.X = text == "T" ? 1 : 0;
          value.Key = std::string(text);
          break;
        case ValueKind::Text:
          value.Key = std::string(text);
          break;
      }
      // A text whose key is already known maps to the column first made for that key, and the new
      // value is dropped.
      auto [at, added] = columnOfKey.emplace(value.Key, static_cast<int32_t>(columns.size()));
      if (added) columns.push_back(std::move(value));
      known = columnOfText.emplace(text, at->second).first;
    }
    const int32_t column = known->second;
    state.CaseColumn[std::size_t(c)] = column;
    ++columns[std::size_t(column)].Cases;
    // Words sums the word totals of the column's cases.
    columns[std::size_t(column)].Words += cases.WordTotal(c);
  }
  // The columns' order; then every case is told its column's new place.
  std::vector<int32_t> order(columns.size());
  std::iota(order.begin(), order.end(), 0);
  // Text columns sort by their text, and the others by X with the text breaking ties. stable_sort
  // keeps the first-seen order for keys that still compare equal.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    const ColumnValue &x = columns[std::size_t(a)], &y = columns[std::size_t(b)];
    if (state.Values == ValueKind::Text) return core::CompareText(x.Key, y.Key) < 0;
    if (x.X != y.X) return x.X < y.X;
    return core::CompareText(x.Key, y.Key) < 0;
  });
  std::vector<int32_t> place(columns.size());
  for (std::size_t k = 0; k < order.size(); ++k) place[std::size_t(order[k])] = int32_t(k);
  // place turns an old column index into its sorted position, so CaseColumn now indexes the sorted
  // columns.
  for (int32_t &column : state.CaseColumn) column = place[std::size_t(column)];

  // A variable's info follows the text variables' entries in VariableInfoList.
  const std::size_t infoIndex = session.TextVariables.size() + std::size_t(variable);
  const bool labels = state.Values == ValueKind::Number &&
                      infoIndex < session.VariableInfoList.size() &&
                      !session.VariableInfoList[infoIndex].ValueLabels.empty();
  for (std::size_t k = 0; k < order.size(); ++k) {
    ColumnValue &value = columns[std::size_t(order[k])];
    // Text values have no number, so their x is their 1-based sorted position.
    if (state.Values == ValueKind::Text) value.X = double(k + 1);
    // CrossColumns, ColumnX, ColumnWords and ColumnHeaders are appended in step, so index k means
    // the same column in each; they must start empty.
    const int i = state.CrossColumns.Add(value.Key);
    // Both slots hold the column's case count, cast to 32 bits.
    state.CrossColumns.SetValue(i, core::FrequencySlot, static_cast<int32_t>(value.Cases));
    state.CrossColumns.SetValue(i, core::RecordOccurrenceSlot, static_cast<int32_t>(value.Cases));
    state.ColumnX.push_back(value.X);
    state.ColumnWords.push_back(value.Words);
    std::string header = value.Key;
    if (labels) {
      try {
        header = app::ValueLabel(session.VariableInfoList[infoIndex], value.Key);
      } catch (const std::exception &) {
        // A value without a readable label shows its own text.
      }
    }
    state.ColumnHeaders.push_back(std::move(header));
  }
}

// Appends one column to the four column lists in step, with its case count in both slots.
void AddColumn(CrosstabState &state, const std::string &key, double x, int64_t cases, double words,
               std::string header) {
  const int i = state.CrossColumns.Add(key);
  state.CrossColumns.SetValue(i, core::FrequencySlot, static_cast<int32_t>(cases));
  state.CrossColumns.SetValue(i, core::RecordOccurrenceSlot, static_cast<int32_t>(cases));
  state.ColumnX.push_back(x);
  state.ColumnWords.push_back(words);
  state.ColumnHeaders.push_back(std::move(header));
}

// --- The shown order ---------------------------------------------------------------------------

void RecomputeSums(CrosstabState &state) {
  // Only the shown rows and columns count. Each cell is rounded half to even before it is added,
  // so the sums match the rounded cells. Matrix row r + 1 holds RowItems[r], and rows and columns
  // that are not shown keep a sum of 0.
  const std::size_t columns = state.CrossCounts.Columns();
  state.RowSums.assign(state.CrossCounts.Rows(), 0.0);
  state.ColumnSums.assign(columns, 0.0);
  state.TotalSum = 0;
  for (int32_t row : state.RowOrder) {
    const double *cells = state.CrossCounts.RowData(std::size_t(row) + 1);
    double sum = 0;
    for (int32_t column : state.ColumnOrder) {
      const double count = core::RoundHalfEven(cells[column]);
      sum += count;
      state.ColumnSums[std::size_t(column)] += count;
    }
    state.RowSums[std::size_t(row)] = sum;
    state.TotalSum += sum;
  }
}

// Keeps the shown state busy and building for the whole build and reports both changes through the
// callback. The destructor undoes this on every exit, the early return after a failure included.
// The callback is held by reference, so it must outlive the guard.
class BuildGuard {
 public:
  BuildGuard(CrosstabState &state, app::UserInterface &ui, const std::function<void(bool)> &changed)
      : State(state), Ui(ui), Changed(changed), Stoppable(ui), Busy(ui) {
    State.Busy = true;
    State.Building = true;
    if (Changed) Changed(true);
  }
  // This body runs before Busy and Stoppable end, since members are destroyed after it, in reverse
  // order.
  ~BuildGuard() {
    Ui.HideProgress();
    State.Building = false;
    State.Busy = false;
    if (Changed) Changed(false);
  }
  BuildGuard(const BuildGuard &) = delete;
  BuildGuard &operator=(const BuildGuard &) = delete;

 private:
  CrosstabState &State;
  app::UserInterface &Ui;
  const std::function<void(bool)> &Changed;
  app::StoppableScope Stoppable;
  app::BusyScope Busy;
};

// Progress every 50 rows; false once the stop request is set.
class Progress {
 public:
  Progress(app::UserInterface &ui, std::size_t total)
      : Ui(ui), Total(std::max<std::size_t>(total, 1)) {}
  bool Step() {
    // Between reports only the stop request is read. Example: with 200 rows, 25 percent is shown
    // at the 50th step.
    if (++Done % 50 != 0) return !Ui.StopRequested;
    const int percent = static_cast<int>(100.0 * double(Done) / double(Total));
    if (percent != Shown) Ui.ShowProgress(Shown = percent);
    // Pending messages are handled here, and a stop request can come in while they are.
    Ui.ProcessPendingMessages();
    return !Ui.StopRequested;
  }

 private:
  app::UserInterface &Ui;
  std::size_t Total;
  std::size_t Done = 0;
  int Shown = -1;
};

// Step 2: every item's rows into its columns.
bool CountingPass(CrosstabState &next, int kelvanor, int textVariables, app::UserInterface &ui) {
  const std::size_t columns = next.CrossCounts.Columns();
  const bool occurrence = kelvanor == TabulateOccurrence;
  // The last item and case that counted in a column: "Record occurence" counts a record once per
  // item and column.
  std::vector<int32_t> lastItem(columns, -1), lastCase(columns, -1);
  Progress progress(ui, next.Rows.RowCount());
  bool going = true;
  for (int item = 0; item < next.Rows.ItemCount() && going; ++item) {
    double *cells = next.CrossCounts.RowData(std::size_t(item) + 1);
    next.Rows.ForEachRow(item, [&](int32_t c, int32_t variable, double frequency) {
      if (!going) return;
      int32_t column = -1;
      // Under Variables the entry's text variable, counted from 1, gives its column, and other
      // variables are dropped; otherwise the case's column from GetTempValue is used.
      if (next.Kind == WithKind::Variables)
        column = variable >= 1 && variable <= textVariables ? variable - 1 : -1;
      else
        column = next.CaseColumn[std::size_t(c)];
      if (column >= 0) {
        if (!occurrence) {
          cells[column] += frequency;
        } else if (lastItem[std::size_t(column)] != item || lastCase[std::size_t(column)] != c) {
          cells[column] += 1;
          lastItem[std::size_t(column)] = item;
          lastCase[std::size_t(column)] = c;
        }
      }
      // Once a stop is asked, the rest of the entries are skipped, and the false return marks the
      // table incomplete.
      going = progress.Step();
    });
  }
  return going;
}

// Step 3: "<other words>". Per record each item's entries are summed first, then every ordered
// pair of the items present (an item with itself included) adds 1 or the product of the sums.
bool OtherWordsPass(CrosstabState &next, int kelvanor, const engine::CaseList &cases,
                    app::UserInterface &ui) {
  const bool occurrence = kelvanor == TabulateOccurrence;
  const std::size_t items = static_cast<std::size_t>(next.Rows.ItemCount());
  // slot[item] is the item's place in present for the current record, or -1 when it has not
  // appeared, so a repeated item adds to its sum.
  std::vector<int32_t> slot(items, -1);
  std::vector<int32_t> present;
  std::vector<double> sums;
  std::vector<double> words(items, 0.0);
  int32_t currentCase = -1;
  const auto flush = [&] {
    // The columns are the items themselves, indexed as the rows are. Example: a record holding
    // item 0 with frequencies 1 and 1 and item 2 with 1 gives sums 2 and 1. Word frequency then
    // adds 4 to (0, 0), 2 to (0, 2) and to (2, 0), and 1 to (2, 2); record occurrence adds 1 to
    // each of the four.
    for (std::size_t a = 0; a < present.size(); ++a) {
      double *cells = next.CrossCounts.RowData(std::size_t(present[a]) + 1);
      if (occurrence) {
        for (int32_t b : present) cells[b] += 1;
      } else {
        const double fa = sums[a];
        for (std::size_t b = 0; b < present.size(); ++b) cells[present[b]] += fa * sums[b];
      }
      // Each item's column words are the word totals of the records holding it.
      words[std::size_t(present[a])] += cases.WordTotal(currentCase);
      // Resetting the slot readies the item for the next record.
      slot[std::size_t(present[a])] = -1;
    }
    present.clear();
    sums.clear();
  };
  Progress progress(ui, next.Rows.RowCount());
  bool going = true;
  next.Rows.ForEachInReadingOrder([&](int32_t item, int32_t c, int32_t, double frequency) {
    if (!going) return;
    // A new case flushes the previous one, so a record's entries are summed while they come in one
    // run.
    if (c != currentCase) {
      flush();
      currentCase = c;
    }
    int32_t &at = slot[std::size_t(item)];
    if (at < 0) {
      at = static_cast<int32_t>(present.size());
      present.push_back(item);
      sums.push_back(0.0);
    }
    sums[std::size_t(at)] += frequency;
    going = progress.Step();
  });
  // The last record has no following case to flush it.
  if (going && currentCase >= 0) flush();
  // Replaces the zero word totals that GetTempValue gave these columns.
  next.ColumnWords = std::move(words);
  return going;
}

// After a failed build the shown table gets its groups back: its statistics read them.
void RegroupShownTable(CrosstabState &state, const engine::EngineLists &run) {
  // Only a built table with cells needs its groups back. If regrouping fails the table is left
  // unbuilt, so no statistic reads empty groups.
  if (!state.TableBuilt || !state.HasTable()) return;
  try {
    state.Rows.Build(run, state.RowItems);
  } catch (const std::exception &) {
    state.Rows.Clear();
    state.TableBuilt = state.StatisticsComputed = false;
  }
}

}  // namespace

// Leaves Busy, Kind, Variable and Values as they are.
void CrosstabState::Clear() {
  TableBuilt = StatisticsComputed = Building = Stale = false;
  CrossColumns.ClearAll();
  ColumnX.clear();
  ColumnWords.clear();
  ColumnHeaders.clear();
  CaseColumn.clear();
  CrossCounts.Free();
  RowItems.clear();
  Rows.Clear();
  Statistics.clear();
  RowOrder.clear();
  ColumnOrder.clear();
  SortColumn = -1;
  SortAscending = true;
  RowSums.clear();
  ColumnSums.clear();
  TotalSum = 0;
}

void GetTempValue(CrosstabState &state, const app::Session &session, const app::Options &options) {
  // The column lists are cleared first because the builders below append to them.
  state.CrossColumns.ClearAll();
  state.ColumnX.clear();
  state.ColumnWords.clear();
  state.ColumnHeaders.clear();
  state.CaseColumn.clear();
  state.Kind = KindOf(session, options.CrossWith);
  state.Variable = VariableOf(session, options.CrossWith);
  state.Values = ValueKind::Number;
  const engine::CaseList &cases = session.Engine.Cases;
  switch (state.Kind) {
    case WithKind::OtherWords: {
      const core::TS_StringList &included = session.Engine.Dictionary.IncludedWords;
      for (int i = 0; i < included.Count(); ++i)
        AddColumn(state, included[i], double(i + 1),
                  included.GetValue(i, core::RecordOccurrenceSlot), 0.0, included[i]);
      break;
    }
    case WithKind::CasesNumber: {
      std::vector<int32_t> order(std::size_t(cases.Count()));
      std::iota(order.begin(), order.end(), 0);
      // Columns go by record number, and stable_sort keeps case order for equal numbers.
      // CaseColumn maps each case to its place.
      std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return cases.RecordNumber(a) < cases.RecordNumber(b);
      });
      state.CaseColumn.assign(order.size(), -1);
      for (std::size_t k = 0; k < order.size(); ++k) {
        const int32_t c = order[k];
        state.CaseColumn[std::size_t(c)] = static_cast<int32_t>(k);
        const std::string key = std::to_string(cases.RecordNumber(c));
        AddColumn(state, key, cases.RecordNumber(c), 1, cases.WordTotal(c), key);
      }
      break;
    }
    case WithKind::Variable:
      ColumnsOfVariable(state, session, state.Variable);
      break;
    case WithKind::Variables: {
      double words = 0;
      // Every text-variable column spans all cases, so each one gets the case count and the word
      // total of all cases.
      for (int c = 0; c < cases.Count(); ++c) words += cases.WordTotal(c);
      for (std::size_t v = 0; v < session.TextVariables.size(); ++v)
        AddColumn(state, std::to_string(v + 1), double(v + 1), cases.Count(), words,
                  session.TextVariables[v]);
      break;
    }
  }
}

std::string TooLargeMessage(std::size_t rows, std::size_t columns) {
  return "The table would have " + std::to_string(rows) + " rows and " + std::to_string(columns) +
         " columns, too many to tabulate. Choose another \"With:\" item or include fewer items.";
}

BuildOutcome BuildCrosstab(app::Session &session, const app::Options &options,
                           app::UserInterface &ui,
                           const std::function<void(bool building)> &stateChanged) {
  CrosstabState &state = session.Crosstab;
  // A call that comes in during a build, through pending messages, does nothing.
  if (state.Busy) return BuildOutcome::Ignored;
  const core::TS_StringList &included = session.Engine.Dictionary.IncludedWords;
  // Nothing found, or nothing included. (The included total may be 0 or less with negative
  // weights while words were found: that table is still built.)
  if (session.Engine.Totals.TotalWords < 1 || included.Count() == 0) {
    // With nothing to show, the shown table is cleared.
    state.Clear();
    return BuildOutcome::NoWords;
  }
  // The new table is made beside the one shown, which stays on screen (greyed) meanwhile.
  CrosstabState next;
  try {
    GetTempValue(next, session, options);
  } catch (const std::exception &error) {
    // A failure here leaves the shown table as it was.
    ui.ShowError(error.what());
    return BuildOutcome::Failed;
  }
  const std::size_t rows = static_cast<std::size_t>(included.Count());
  const std::size_t columns = static_cast<std::size_t>(next.CrossColumns.Count());
  // The product is taken in double so it cannot overflow before the test.
  if (double(rows) * double(columns) > MaxCrosstabCells) {
    ui.ShowMessage(TooLargeMessage(rows, columns));
    return BuildOutcome::TooLarge;
  }
  BuildOutcome outcome = BuildOutcome::Built;
  {
    // (The guard shows the Stop button, which clears the stop request.)
    BuildGuard guard(state, ui, stateChanged);
    // The shown table's groups are those the new table makes again (the same run's rows): they
    // are let go first, so that a rebuild holds one set of groups at a time.
    state.Rows.Clear();
    try {
      next.Kelvanor = options.Kelvanor;
      next.CrossWith = options.CrossWith;
      next.CrossWithText = CrossWithText(session, options.CrossWith);
      next.RowItems = included.ToVector();
      next.CrossCounts = core::RealMatrix(rows, columns);
      // RowItems is a copy of the included list as it stands now, and the groups of the engine's
      // rows are built for those items.
      next.Rows.Build(session.Engine, next.RowItems);
      const bool complete = next.Kind == WithKind::OtherWords
                                ? OtherWordsPass(next, options.Kelvanor, session.Engine.Cases, ui)
                                : CountingPass(next, options.Kelvanor,
                                               static_cast<int>(session.TextVariables.size()), ui);
      // A stopped pass still replaces the shown table, but it is not marked built.
      outcome = complete ? BuildOutcome::Built : BuildOutcome::Stopped;
    } catch (const std::exception &error) {
      // Returning here runs the guard's destructor, so the shown state is no longer busy.
      next = {};
      RegroupShownTable(state, session.Engine);
      ui.ShowError(error.what());
      return BuildOutcome::Failed;
    }
    // Italic until the next count: a rebuild from the same counts is as stale as before.
    const bool stale = state.Stale;
    next.Busy = true;  // the guard clears it on the shown state
    state = std::move(next);
    state.TableBuilt = outcome == BuildOutcome::Built;
    state.Stale = stale;
    // The table must be in place first: ReorderTable orders its rows from the included list and
    // recomputes the sums.
    ReorderTable(state, included);
    // The statistic columns follow a complete table; their sort orders need them.
    if (outcome == BuildOutcome::Built &&
        (StatisticShown(options, session) || AgreementShown(options, session))) {
      ComputeRowStatistics(session, options, ui);
      // Sorting by statistics reorders the included list, so the table is reordered again.
      if (options.SortTableList >= SortStatistics && state.StatisticsComputed) {
        SortIncludedByStatistics(session.Engine.Dictionary.IncludedWords, state,
                                 options.SortTableList);
        ReorderTable(state, included);
      }
    }
  }
  return outcome;
}

void SortIncludedWords(core::TS_StringList &included, int sortIndex) {
  switch (sortIndex) {
    case SortWordFrequency:
      included.SortByValue(core::FrequencySlot, false);
      break;
    case SortRecordOccurrence:
      included.SortByValue(core::RecordOccurrenceSlot, false);
      break;
    case SortDictionaryOrder:
      included.SortByValue(core::DictionaryOrderSlot, true);
      break;
    case SortWord:
      // The list's own order: ascending text.
      included.SetSorted(true);
      break;
    default:
      break;  // "Statistics" and "Probability" order by the row statistics' store
  }
}

void ReorderTable(CrosstabState &state, const core::TS_StringList &included) {
  std::unordered_map<std::string_view, int32_t> rowOf;
  // Each included item is looked up among RowItems. An included item that is not in the table gets
  // no row, and a table item that is no longer included is not shown; a duplicate item keeps its
  // first row.
  rowOf.reserve(state.RowItems.size() * 2);
  for (std::size_t r = 0; r < state.RowItems.size(); ++r)
    rowOf.emplace(state.RowItems[r], static_cast<int32_t>(r));
  state.RowOrder.clear();
  for (int i = 0; i < included.Count(); ++i) {
    const auto found = rowOf.find(included[i]);
    if (found != rowOf.end()) state.RowOrder.push_back(found->second);
  }
  state.ColumnOrder.clear();
  const int columns = static_cast<int>(state.CrossCounts.Columns());
  if (state.Kind == WithKind::OtherWords) {
    // The columns are the rows' items again, in the same order.
    for (int32_t row : state.RowOrder)
      if (row < columns) state.ColumnOrder.push_back(row);
  } else {
    // Other kinds show every column in its built order.
    for (int c = 0; c < std::min(columns, state.CrossColumns.Count()); ++c)
      state.ColumnOrder.push_back(c);
  }
  // Any column sort is dropped along with the old order.
  state.SortColumn = -1;
  state.SortAscending = true;
  RecomputeSums(state);
}

void SortTableListChange(app::Session &session, app::Options &options, int index) {
  options.SortTableList = index;
  // Indexes from SortStatistics on sort by the row statistics' store, and the lower ones by the
  // list's own values.
  if (index >= SortStatistics)
    SortIncludedByStatistics(session.Engine.Dictionary.IncludedWords, session.Crosstab, index);
  else
    SortIncludedWords(session.Engine.Dictionary.IncludedWords, index);
  ReorderTable(session.Crosstab, session.Engine.Dictionary.IncludedWords);
}

void ResetComputedResults(CrosstabState &state, app::Options &options) {
  state.TableBuilt = false;
  state.StatisticsComputed = false;
  state.Stale = false;
  state.Rows.Clear();
  // The chosen statistic index goes back to 0.
  options.StatType = 0;
}

BuildOutcome EnterCrosstabPage(app::Session &session, app::Options &options, app::UserInterface &ui,
                               const std::function<bool()> &count,
                               const std::function<void(bool)> &stateChanged) {
  options.SortTableList = SortWord;
  // A pending recount runs first through count, and a failed count stops the page from opening;
  // without a count callback the recount is skipped.
  if (session.RecountPending && count && !count()) return BuildOutcome::Failed;
  SortTableListDropDown(options, session);
  DisplayStatDropDown(options, session);
  // The page opens in word order, both in the option and in the list.
  SortIncludedWords(session.Engine.Dictionary.IncludedWords, SortWord);
  // A table already built is only reordered to the new list order, not rebuilt.
  if (session.Crosstab.TableBuilt) {
    ReorderTable(session.Crosstab, session.Engine.Dictionary.IncludedWords);
    return BuildOutcome::Built;
  }
  return BuildCrosstab(session, options, ui, stateChanged);
}

std::vector<std::string> ItemsOfRows(const CrosstabState &state, const std::vector<int> &rows) {
  std::vector<std::string> items;
  // Shown row numbers index RowOrder, and numbers out of range are skipped.
  for (int row : rows)
    if (row >= 0 && row < static_cast<int>(state.RowOrder.size()))
      items.push_back(state.RowItems[std::size_t(state.RowOrder[std::size_t(row)])]);
  return items;
}

void DeleteShownRows(CrosstabState &state, std::vector<int> rows) {
  // Rows are made unique and erased from the highest down, so the lower indexes stay valid.
  // Example: {3, 1, 3} becomes {1, 3}, and row 3 is erased before row 1. The sums are not
  // recomputed.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it >= 0 && *it < static_cast<int>(state.RowOrder.size()))
      state.RowOrder.erase(state.RowOrder.begin() + *it);
}

void AddToExcluded(app::Session &session, dict::DictionaryEditor &editor,
                   const std::vector<int> &rows) {
  const std::vector<std::string> items = ItemsOfRows(session.Crosstab, rows);
  for (const std::string &item : items) editor.AddExclusionWords(item);
  // When no row gave an item, the view is left unchanged.
  if (items.empty()) return;
  DeleteShownRows(session.Crosstab, rows);
  // Stale keeps the table marked until the next count.
  session.Crosstab.Stale = true;
}

void RemoveFromIncluded(app::Session &session, dict::DictionaryEditor &editor,
                        const std::vector<int> &rows) {
  const std::vector<std::string> items = ItemsOfRows(session.Crosstab, rows);
  for (const std::string &item : items) editor.RemoveIncludedItem(item);
  if (items.empty()) return;
  DeleteShownRows(session.Crosstab, rows);
  session.Crosstab.Stale = true;
}

void AddToIncluded(app::Session &session, dict::DictionaryEditor &editor,
                   const std::vector<int> &rows,
                   const std::function<std::optional<InclusionAnswer>(const std::string &)> &ask) {
  std::vector<int> ordered = rows;
  std::sort(ordered.begin(), ordered.end());
  // Rows are asked about from the last one up.
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    const std::vector<std::string> item = ItemsOfRows(session.Crosstab, {*it});
    if (item.empty() || !ask) continue;
    const std::optional<InclusionAnswer> answer =
        ask(session.Engine.Scanner.PrepareText(item.front()));
    // A cancelled answer, or one holding only spaces, adds nothing.
    if (!answer || answer->Text.find_first_not_of(' ') == std::string::npos) continue;
    editor.AddAllInclusionWOrds(answer->Text, answer->CategoryPath);
  }
}

bool AddToIncludedShown(const app::Options &options) {
  // The command is offered when inclusion is forced or no substitution is active.
  return options.ForceInclude || !options.SubstitutionActive;
}

bool CrossGridCtrlDelete(app::Session &session, const app::Options &options, int row) {
  if (options.Show != 1) return false;  // the Word count page shows "Included"
  const std::vector<std::string> item = ItemsOfRows(session.Crosstab, {row});
  if (item.empty()) return false;
  core::TS_StringList &included = session.Engine.Dictionary.IncludedWords;
  const int index = included.IndexOf(item.front());
  if (index < 0) return false;
  included.Delete(index);
  // The list is sorted again by the current sort. The reorder then drops the deleted item's row,
  // since the item is no longer included.
  SortIncludedWords(included, options.SortTableList);
  ReorderTable(session.Crosstab, included);
  return true;
}

}  // namespace kelvanor::stats

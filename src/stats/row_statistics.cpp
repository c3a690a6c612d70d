/*
 * Fills the per-row statistics of the crosstab and turns them into text and sort keys.
 * ComputeRowStatistics resets state.Statistics to one entry per matrix row of CrossCounts and then
 * takes one of two paths. With the agreement option and several text variables, it computes an
 * agreement measure from per-case coder tables. With one text variable, it computes a row
 * statistic from the row's rounded cells and per-case values. StatisticText, ProbabilityText, the
 * key functions and SortIncludedByStatistics only read those entries by matrix row, so they show
 * nothing useful until a computation has run. The user can stop either loop; a stop leaves
 * StatisticsComputed false.
 */
#include "stats/row_statistics.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/numbers.h"
#include "stats/agreement.h"
#include "stats/crosstab_rules.h"
#include "stats/format_fixed.h"

namespace kelvanor::stats {

// options.StatType indexes this list; index 0 is empty, so a statistic is shown only for 0 <
// StatType < size.
const std::vector<std::string> StatisticHeaders = {
    "", "Chi2", "G2", "F", "Tau-a", "Tau-b", "Tau-c", "D", "Dxy", "Dyx", "Gamma", "Rho", "r"};

const std::vector<std::string> AgreementHeaders = {"",           "% Agree",      "Kappa",
                                                   "Scott's Pi", "Free nominal", "R",
                                                   "r-bar",      "Free ordinal", "Intraclass r"};

bool AgreementShown(const app::Options &options, const app::Session &session) {
  return VisibilityFor(options, session).AgreeType && options.AgreeType > 0 &&
         options.AgreeType < static_cast<int>(AgreementHeaders.size());
}

// From StatTauA on, the stored P is one-tailed and can be shown either way; the earlier statistics
// are always labelled two-tailed.
std::string ProbabilityHeader(int statIndex, bool twoTails) {
  return statIndex >= StatTauA && !twoTails ? "P (1-tail)" : "P (2-tails)";
}

bool StatisticShown(const app::Options &options, const app::Session &session) {
  return VisibilityFor(options, session).StatType && options.StatType > 0 &&
         options.StatType < static_cast<int>(StatisticHeaders.size());
}

// Lists, in shown column order, each column's X value and the case value kept in the occurrence
// slot of CrossColumns.
CaseColumns ColumnsOf(const CrosstabState &state) {
  CaseColumns columns;
  for (int32_t c : state.ColumnOrder) {
    columns.X.push_back(state.ColumnX[std::size_t(c)]);
    columns.Cases.push_back(state.CrossColumns.GetValue(c, core::RecordOccurrenceSlot));
  }
  return columns;
}

// Gives one value per case holding the item, tagged with that case's shown column. It sums the
// case's frequencies over all text variables, or uses 1 when counting occurrences. With relative
// set, it divides by the case's word total. For example, frequencies 2 and 3 in two variables give
// 5, and with 50 words 0.1. Cases whose column is not shown are skipped.
std::vector<ItemValue> RowValues(const app::Session &session, int matrixRow, bool occurrence,
                                 bool relative) {
  const CrosstabState &state = session.Crosstab;
  const engine::CaseList &cases = session.Engine.Cases;
  // The shown column of every matrix column.
  std::vector<int32_t> shownColumn(state.CrossColumns.Count(), -1);
  for (std::size_t k = 0; k < state.ColumnOrder.size(); ++k)
    shownColumn[std::size_t(state.ColumnOrder[k])] = static_cast<int32_t>(k);
  std::vector<ItemValue> values;
  int32_t current = -1;
  double y = 0;
  // Emits the case just finished; this relies on Occurrences returning a case's entries next to
  // each other in case order.
  const auto flush = [&] {
    if (current < 0) return;
    const int32_t column = shownColumn[std::size_t(state.CaseColumn[std::size_t(current)])];
    if (column >= 0) {
      double value = occurrence ? 1.0 : y;
      const int32_t words = cases.WordTotal(current);
      // A case with no words keeps its absolute frequency rather than dividing by zero.
      if (!occurrence && relative && words >= 1) value /= words;
      values.push_back({column, value});
    }
  };
  for (const Occurrence &o : state.Rows.Occurrences(matrixRow)) {
    if (o.Case != current) {
      flush();
      current = o.Case;
      y = 0;
    }
    y += o.Frequency;
  }
  flush();
  return values;
}

namespace {

// The coders' values of the cases holding the item of a matrix row.
std::vector<CoderValues> CoderTable(const CrosstabState &state, int matrixRow, int coders,
                                    bool occurrence) {
  // Builds one row per case holding the item, with one slot per coder (text variable). Variables
  // outside 1..coders are ignored. A case coded 3 times by coder 2 of 2 gives {0, 3}, or {0, 1}
  // when counting occurrences.
  std::vector<CoderValues> table;
  int32_t current = -1;
  for (const Occurrence &o : state.Rows.Occurrences(matrixRow)) {
    if (o.Case != current) {
      table.emplace_back(std::size_t(coders), 0.0);
      current = o.Case;
    }
    if (o.Variable >= 1 && o.Variable <= coders)
      table.back()[std::size_t(o.Variable - 1)] += occurrence ? 0.0 : o.Frequency;
    if (occurrence && o.Variable >= 1 && o.Variable <= coders)
      table.back()[std::size_t(o.Variable - 1)] = 1.0;
  }
  return table;
}

// Returns false only when the user stops; a measure that cannot be computed is stored as
// NotComputable with value 0.
bool ComputeAgreement(app::Session &session, const app::Options &options, app::UserInterface &ui) {
  CrosstabState &state = session.Crosstab;
  const bool occurrence = state.Kelvanor == TabulateOccurrence;
  const int coders = static_cast<int>(session.TextVariables.size());
  const int64_t cases = session.Engine.Cases.Count();
  const std::size_t rows = state.RowOrder.size();
  for (std::size_t shown = 0; shown < rows; ++shown) {
    if (ui.StopRequested) return false;
    const int32_t row = state.RowOrder[shown];
    const std::optional<double> measure = AgreementMeasure(
        options.AgreeType, cases, CoderTable(state, row, coders, occurrence), coders);
    RowStatisticValue &value = state.Statistics[std::size_t(row)];
    value.State = measure ? RowStatisticValue::Computed : RowStatisticValue::NotComputable;
    value.Statistic = measure.value_or(0.0);
    ui.ShowStatus(std::to_string(shown + 1));
    ui.ShowProgress(static_cast<int>(100.0 * double(shown + 1) / double(rows)));
    ui.ProcessPendingMessages();
  }
  return true;
}

}  // namespace

bool ComputeRowStatistics(app::Session &session, const app::Options &options,
                          app::UserInterface &ui) {
  CrosstabState &state = session.Crosstab;
  state.StatisticsComputed = false;
  // Every entry starts as a default value, so rows that are not reached, or an early return, leave
  // nothing computed.
  state.Statistics.assign(state.CrossCounts.Rows(), RowStatisticValue{});
  state.StatisticIndex = options.StatType;
  state.Agreement = false;
  if (AgreementShown(options, session) && state.Kind == WithKind::Variables) {
    state.Agreement = true;
    state.StatisticIndex = options.AgreeType;
    const bool done = ComputeAgreement(session, options, ui);
    ui.HideProgress();
    state.StatisticsComputed = done && !ui.StopRequested;
    return state.StatisticsComputed;
  }
  // Returns true without setting StatisticsComputed when no statistic applies, so callers must
  // read that flag rather than the return value.
  if (!StatisticShown(options, session) || state.Kind != WithKind::Variable) return true;
  const bool occurrence = state.Kelvanor == TabulateOccurrence;
  const CaseColumns columns = ColumnsOf(state);
  const std::size_t rows = state.RowOrder.size();
  for (std::size_t shown = 0; shown < rows; ++shown) {
    if (ui.StopRequested) return false;
    const int32_t row = state.RowOrder[shown];
    std::vector<double> cells;
    const double *counts = state.CrossCounts.RowData(std::size_t(row) + 1);
    // Cells are rounded half-even and taken in shown column order, the same order ColumnsOf uses.
    for (int32_t c : state.ColumnOrder) cells.push_back(core::RoundHalfEven(counts[c]));
    // Statistics up to StatLikelihoodRatio work from the cells alone, so the per-case values are
    // built only for the later ones.
    const std::vector<ItemValue> values =
        options.StatType <= StatLikelihoodRatio
            ? std::vector<ItemValue>{}
            : RowValues(session, row, occurrence, options.RelFreq);
    const StatisticResult result =
        RowStatistic(options.StatType, cells, columns, values, occurrence);
    RowStatisticValue &value = state.Statistics[std::size_t(row)];
    if (result.Statistic) {
      value.State = RowStatisticValue::Computed;
      value.Statistic = *result.Statistic;
      // A statistic may come without a probability; HasP records that so no 0 is shown as P.
      value.HasP = result.P.has_value();
      value.P = result.P.value_or(0.0);
    } else {
      value.State = RowStatisticValue::NotComputable;
    }
    ui.ShowStatus(std::to_string(shown + 1));
    ui.ShowProgress(static_cast<int>(100.0 * double(shown + 1) / double(rows)));
    ui.ProcessPendingMessages();
  }
  ui.HideProgress();
  // Checked again after the loop because the last ProcessPendingMessages call can deliver a stop.
  if (ui.StopRequested) return false;
  state.StatisticsComputed = true;
  return true;
}

std::string StatisticText(const CrosstabState &state, int matrixRow) {
  if (matrixRow < 0 || std::size_t(matrixRow) >= state.Statistics.size()) return {};
  const RowStatisticValue &value = state.Statistics[std::size_t(matrixRow)];
  if (value.State != RowStatisticValue::Computed) return {};
  const bool percent = state.Agreement && state.StatisticIndex == AgreePercent;
  const std::string text = FormatFixed(value.Statistic, percent ? 8 : 9, percent ? 1 : 3);
  // Percent agreement gets width 8, one decimal and a "%" sign; the rest get width 9 and three
  // decimals. The min keeps substr valid when the text is all spaces.
  return text.substr(std::min(text.find_first_not_of(' '), text.size())) + (percent ? "%" : "");
}

std::string ProbabilityText(const CrosstabState &state, int matrixRow, bool twoTails) {
  if (matrixRow < 0 || std::size_t(matrixRow) >= state.Statistics.size()) return {};
  const RowStatisticValue &value = state.Statistics[std::size_t(matrixRow)];
  if (value.State != RowStatisticValue::Computed || !value.HasP) return {};
  // Doubling applies only to the one-tailed statistics from StatTauA on; agreement results never
  // carry a P.
  const double p = twoTails && state.StatisticIndex >= StatTauA ? 2.0 * value.P : value.P;
  const std::string text = FormatFixed(p, 9, 3);
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

int64_t StatisticKey(const RowStatisticValue &value, bool agreement) {
  if (value.State != RowStatisticValue::Computed) return agreement ? -990000 : 0;
  // Scaled by 10,000 and rounded half-even, so 0.56789 becomes 5679. A missing agreement value
  // gets -990000 so it sorts first.
  return static_cast<int64_t>(core::RoundHalfEven(value.Statistic * 10000.0));
}

int64_t ProbabilityKey(const RowStatisticValue &value) {
  // Scaled by 10^7; a missing P gets the same key as P = 1, so it sorts with the largest
  // probabilities.
  if (value.State != RowStatisticValue::Computed || !value.HasP) return 10000000;
  return static_cast<int64_t>(core::RoundHalfEven(value.P * 10000000.0));
}

void SortIncludedByStatistics(core::TS_StringList &included, const CrosstabState &state,
                              int sortIndex) {
  std::unordered_map<std::string_view, int32_t> rowOf;
  for (std::size_t r = 0; r < state.RowItems.size(); ++r)
    rowOf.emplace(state.RowItems[r], static_cast<int32_t>(r));
  const RowStatisticValue none;
  std::vector<std::pair<int64_t, int>> keys;
  for (int i = 0; i < included.Count(); ++i) {
    const auto found = rowOf.find(included[i]);
    const RowStatisticValue &value =
        found != rowOf.end() && std::size_t(found->second) < state.Statistics.size()
            ? state.Statistics[std::size_t(found->second)]
            : none;
    keys.push_back({sortIndex == SortProbability ? ProbabilityKey(value)
                                                 : StatisticKey(value, state.Agreement),
                    i});
  }
  // Sorts ascending by key; equal keys fall back to the list's own string comparison, so the order
  // does not depend on the input order.
  std::stable_sort(keys.begin(), keys.end(), [&](const auto &a, const auto &b) {
    if (a.first != b.first) return a.first < b.first;
    return included.CompareStrings(included[a.second], included[b.second]) < 0;
  });
  core::TS_StringList sorted(false, included.DuplicatesMode());
  for (const auto &key : keys) sorted.AddFrom(included, key.second);
  // Sorting is turned off before the list is refilled, so the entries keep the key order.
  included.SetSorted(false);
  included.Clear();
  for (int i = 0; i < sorted.Count(); ++i) included.AddFrom(sorted, i);
}

}  // namespace kelvanor::stats

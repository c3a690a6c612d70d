#pragma once

// The association statistics of one crosstab row, from the column cases and the item's
// occurrences. Records in which the item does not occur have y = 0; they enter per column in
// closed form, so a row costs O((m + k) log(m + k)) for m occurrence records and k columns, never
// a pass over every record.

#include <cstdint>
#include <optional>
#include <vector>

#include "stats/probability.h"

namespace kelvanor::stats {

// "&Statistic:" indexes.
enum StatIndex {
  StatNone = 0,
  StatChiSquare = 1,
  StatLikelihoodRatio = 2,
  StatStudentF = 3,
  StatTauA = 4,
  StatTauB = 5,
  StatTauC = 6,
  StatSomersD = 7,
  StatSomersDxy = 8,
  StatSomersDyx = 9,
  StatGamma = 10,
  StatSpearman = 11,
  StatPearson = 12
};

// A statistic and its one-tailed (upper-tail for chi-square, G2 and F) probability; no value
// when the statistic is not computable. The probability may be missing alone.
struct StatisticResult {
  std::optional<double> Statistic;
  Probability P;
};

// The columns of the crosstab as the statistics see them: each column's x and case count.
struct CaseColumns {
  std::vector<double> X;
  std::vector<int64_t> Cases;
  int64_t Total() const;
};

// One record in which the item occurs: its column and y (never a record twice).
struct ItemValue {
  int32_t Column = 0;
  double Y = 0;
};

// Chi-square (index 1) or likelihood ratio (index 2) of a row's rounded cells. Under "Word
// frequency" the goodness of fit of the cells to the column case counts; under "Record
// occurence" (`occurrence`) Pearson's chi-square and G2 of the 2 x k table of records with and
// without the item. Not computable with fewer than 2 columns, a row total below 1, a negative
// cell, or (record occurrence) an item in every record.
StatisticResult GoodnessOfFit(int index, const std::vector<double> &cells,
                              const CaseColumns &columns, bool occurrence);

// Student's F of y grouped by column (at most 256 groups).
StatisticResult StudentF(const CaseColumns &columns, const std::vector<ItemValue> &values);

// The ordinal measures (indexes 4-10) by Knight's method on the distinct (x, y) points.
StatisticResult Ordinal(int index, const CaseColumns &columns,
                        const std::vector<ItemValue> &values);

// Spearman's rho (11) and Pearson's r (12).
StatisticResult Correlation(int index, const CaseColumns &columns,
                            const std::vector<ItemValue> &values);

// Any statistic by its index.
StatisticResult RowStatistic(int index, const std::vector<double> &cells,
                             const CaseColumns &columns, const std::vector<ItemValue> &values,
                             bool occurrence);

}  // namespace kelvanor::stats

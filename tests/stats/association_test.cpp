// The row statistics against scipy (tests/data/stats/association_reference.tsv, made by the
// script beside it) and the ordinal measures against their definition: the loop over every pair
// of records, on small case sets with heavy ties, negative y, one or two columns and N = 1, 2, 3.

#include "stats/association.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kelvanor::stats {
namespace {

struct CaseSet {
  std::string Name;
  std::vector<double> X, Y;
  std::vector<std::pair<int, std::pair<double, std::optional<double>>>> Expected;
};

std::vector<double> Numbers(std::istringstream &fields) {
  std::vector<double> numbers;
  for (std::string field; std::getline(fields, field, '\t');) numbers.push_back(std::stod(field));
  return numbers;
}

std::vector<CaseSet> ReadSets() {
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  std::ifstream in(std::string(data ? data : "tests/data") + "/stats/association_reference.tsv");
  std::vector<CaseSet> sets;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string head;
    std::getline(fields, head, '\t');
    if (head == "set") {
      sets.emplace_back();
      std::getline(fields, sets.back().Name, '\t');
    } else if (head == "x") {
      sets.back().X = Numbers(fields);
    } else if (head == "y") {
      sets.back().Y = Numbers(fields);
    } else {
      std::string statistic, p;
      std::getline(fields, statistic, '\t');
      std::getline(fields, p, '\t');
      std::optional<double> probability;
      if (p != "-") probability = std::stod(p);
      sets.back().Expected.push_back({std::stoi(head), {std::stod(statistic), probability}});
    }
  }
  return sets;
}

// The columns of a case set (its distinct x, ascending) and the records holding the item.
struct Row {
  CaseColumns Columns;
  std::vector<ItemValue> Values;
  std::vector<double> Sums, Present;
};

Row RowOf(const std::vector<double> &x, const std::vector<double> &y) {
  Row row;
  std::map<double, int> column;
  for (double v : x) column.emplace(v, 0);
  int c = 0;
  for (auto &[value, index] : column) {
    index = c++;
    row.Columns.X.push_back(value);
    row.Columns.Cases.push_back(0);
  }
  row.Sums.assign(column.size(), 0);
  row.Present.assign(column.size(), 0);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const int at = column[x[i]];
    ++row.Columns.Cases[std::size_t(at)];
    if (y[i] != 0) {
      row.Values.push_back({at, y[i]});
      row.Sums[std::size_t(at)] += y[i];
      ++row.Present[std::size_t(at)];
    }
  }
  return row;
}

TEST(Association, AgreesWithScipy) {
  const std::vector<CaseSet> sets = ReadSets();
  ASSERT_EQ(sets.size(), 6u);
  for (const CaseSet &set : sets) {
    const Row row = RowOf(set.X, set.Y);
    for (const auto &[index, expected] : set.Expected) {
      StatisticResult got;
      if (index > 100)
        got = GoodnessOfFit(index - 100, row.Present, row.Columns, true);
      else
        got = RowStatistic(index, row.Sums, row.Columns, row.Values, false);
      ASSERT_TRUE(got.Statistic.has_value()) << set.Name << " " << index;
      EXPECT_NEAR(*got.Statistic, expected.first, 1e-9 * std::max(1.0, std::fabs(expected.first)))
          << set.Name << " " << index;
      ASSERT_TRUE(got.P.has_value()) << set.Name << " " << index;
      EXPECT_NEAR(*got.P, *expected.second, 2e-7) << set.Name << " " << index;
    }
  }
}

// The ordinal measures by their definition: every pair of records.
struct PairCounts {
  double C = 0, D = 0, Tx = 0, Ty = 0, M = 0, N = 0, MinDistinct = 0, V = 0;
};

PairCounts PairLoop(const std::vector<double> &x, const std::vector<double> &y) {
  PairCounts p;
  const std::size_t n = x.size();
  p.N = double(n);
  std::map<double, double> tx, ty;
  for (std::size_t i = 0; i < n; ++i) {
    tx[x[i]] += 1;
    ty[y[i]] += 1;
    for (std::size_t j = i + 1; j < n; ++j) {
      p.M += 1;
      const bool tieX = x[i] == x[j], tieY = y[i] == y[j];
      p.Tx += tieX;
      p.Ty += tieY;
      if (!tieX && !tieY) ((x[i] < x[j]) == (y[i] < y[j]) ? p.C : p.D) += 1;
    }
  }
  p.MinDistinct = double(std::min(tx.size(), ty.size()));
  // Kendall's variance of S with ties: sums over the tie groups.
  const auto sums = [](const std::map<double, double> &groups, double &a2, double &a3) {
    for (const auto &[value, t] : groups) {
      a2 += t * (t - 1) * (2 * t + 5);
      a3 += t * (t - 1) * (t - 2);
    }
  };
  double x2 = 0, x3 = 0, y2 = 0, y3 = 0;
  sums(tx, x2, x3);
  sums(ty, y2, y3);
  const double nn = p.N;
  double v = (nn * (nn - 1) * (2 * nn + 5) - x2 - y2) / 18;
  if (nn > 2) v += x3 * y3 / (9 * nn * (nn - 1) * (nn - 2));
  if (nn > 1) v += (2 * p.Tx) * (2 * p.Ty) / (2 * nn * (nn - 1));
  p.V = v;
  return p;
}

TEST(Association, OrdinalMeasuresMatchThePairLoop) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = trial < 30 ? 1 + trial % 3 : 2 + int(random() % 40);
    const int xValues = 1 + int(random() % 4);
    std::vector<double> x, y;
    for (int i = 0; i < n; ++i) {
      x.push_back(double(random() % unsigned(xValues)));
      const int r = int(random() % 7);
      y.push_back(r < 3 ? 0.0 : double(r - 4));  // many zeros, negative y
    }
    const Row row = RowOf(x, y);
    const PairCounts p = PairLoop(x, y);
    const double s = p.C - p.D;
    const auto expect = [&](double denominator) -> std::optional<double> {
      if (s == 0) return p.C + p.D > 0 ? std::optional<double>(0.0) : std::nullopt;
      if (!(denominator > 0)) return std::nullopt;
      return s / denominator;
    };
    const std::map<int, std::optional<double>> expected = {
        {StatTauA, expect(p.M)},
        {StatTauB, expect(std::sqrt((p.M - p.Tx) * (p.M - p.Ty)))},
        {StatTauC, p.MinDistinct > 1 || s == 0
                       ? expect(p.N * p.N * (p.MinDistinct - 1) / (2 * p.MinDistinct))
                       : std::nullopt},
        {StatSomersD, expect((2 * p.M - p.Tx - p.Ty) / 2)},
        {StatSomersDxy, expect(p.M - p.Ty)},
        {StatSomersDyx, expect(p.M - p.Tx)},
        {StatGamma, expect(p.C + p.D)}};
    for (const auto &[index, value] : expected) {
      const StatisticResult got = Ordinal(index, row.Columns, row.Values);
      ASSERT_EQ(got.Statistic.has_value(), value.has_value()) << trial << " " << index;
      if (!value) continue;
      EXPECT_NEAR(*got.Statistic, *value, 1e-12) << trial << " " << index;
      if (p.V > 0) {
        ASSERT_TRUE(got.P.has_value());
        EXPECT_NEAR(*got.P, 0.5 * std::erfc(std::fabs(s) / std::sqrt(p.V) / std::sqrt(2.0)), 1e-7)
            << trial << " " << index;
      }
    }
  }
}

TEST(Association, NotComputableCases) {
  // One column: no degrees of freedom, no untied pair on x.
  Row one = RowOf({1, 1, 1}, {1, 0, 2});
  EXPECT_FALSE(GoodnessOfFit(StatChiSquare, one.Sums, one.Columns, false).Statistic);
  EXPECT_FALSE(StudentF(one.Columns, one.Values).Statistic);
  EXPECT_FALSE(Ordinal(StatTauB, one.Columns, one.Values).Statistic);
  // An item in every record: no 2 x k table; a negative cell: no goodness of fit.
  Row every = RowOf({1, 2, 2}, {1, 1, 1});
  EXPECT_FALSE(GoodnessOfFit(StatChiSquare, every.Present, every.Columns, true).Statistic);
  EXPECT_FALSE(GoodnessOfFit(StatChiSquare, {2, -1}, every.Columns, false).Statistic);
  // The same y everywhere: no variance, no correlation.
  EXPECT_FALSE(Correlation(StatPearson, every.Columns, every.Values).Statistic);
  EXPECT_FALSE(Correlation(StatSpearman, every.Columns, every.Values).Statistic);
  // Groups of constant relative frequencies: SS within is exactly 0, F is not computable
  // (5 records at 0.7, 6 at 1/7).
  std::vector<double> x(11, 1), y(11, 0.7);
  for (int i = 5; i < 11; ++i) x[std::size_t(i)] = 2, y[std::size_t(i)] = 1.0 / 7.0;
  Row constant = RowOf(x, y);
  EXPECT_FALSE(StudentF(constant.Columns, constant.Values).Statistic);
  // Two records: r is +-1, its probability not computable (n < 3).
  Row two = RowOf({1, 2}, {0, 3});
  const StatisticResult r = Correlation(StatPearson, two.Columns, two.Values);
  ASSERT_TRUE(r.Statistic);
  EXPECT_DOUBLE_EQ(*r.Statistic, 1.0);
  EXPECT_FALSE(r.P);
  // Counts proportional to the column cases: chi-square 0, probability 1.
  Row proportional = RowOf({1, 1, 2, 2, 2, 2}, {1, 0, 1, 1, 0, 0});
  const StatisticResult zero = GoodnessOfFit(StatChiSquare, {1, 2}, proportional.Columns, false);
  ASSERT_TRUE(zero.Statistic);
  EXPECT_NEAR(*zero.Statistic, 0.0, 1e-12);
  EXPECT_NEAR(*zero.P, 1.0, 1e-12);
}

TEST(Association, WorkedByHand) {
  // Record occurrence: an item in 13 of 20 records of one group and 45 of 50 of the other. The
  // 2 x 2 table 13 7 / 45 5 has expected 16.571 3.429 / 41.429 8.571 (58 and 12 of 70), so
  // chi-square = 3.5714^2 (1/16.571 + 1/3.4286 + 1/41.429 + 1/8.5714) = 6.2859.
  CaseColumns columns{{1, 2}, {20, 50}};
  const StatisticResult chi = GoodnessOfFit(StatChiSquare, {13, 45}, columns, true);
  ASSERT_TRUE(chi.Statistic);
  EXPECT_NEAR(*chi.Statistic, 6.2859, 1e-4);
  EXPECT_NEAR(*chi.P, 0.01217, 1e-5);
  // One-way analysis of variance: groups {1, 2, 3} and {4, 5, 6}: means 2 and 5, grand mean 3.5;
  // SS between = 3 (1.5^2) + 3 (1.5^2) = 13.5, SS within = 2 + 2 = 4; F = 13.5 / (4 / 4) = 13.5.
  const Row anova = RowOf({1, 1, 1, 2, 2, 2}, {1, 2, 3, 4, 5, 6});
  const StatisticResult f = StudentF(anova.Columns, anova.Values);
  ASSERT_TRUE(f.Statistic);
  EXPECT_NEAR(*f.Statistic, 13.5, 1e-12);
  EXPECT_NEAR(*f.P, 0.021312, 1e-6);
}

}  // namespace
}  // namespace kelvanor::stats

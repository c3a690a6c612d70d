/*
 * Computes one agreement measure for a crosstab row, treating each text variable as a coder.
 * Intraclass r is taken from a two-way sums-of-squares pass over the cases holding the item. Every
 * other index first counts (value of coder a, value of coder b) observations in a map and adds the
 * absent cases as (0, 0) observations. It then ranks all values seen into one category list and
 * takes the measure from the marginals, the diagonal and the squared rank distances.
 */
#include "stats/agreement.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kelvanor::stats {

namespace {

// Absent cases are all-zero rows: they add nothing to the sums, and only n counts them. Example
// with n = 2, k = 2 and cases {1, 1} and {2, 2}: g = 6, q = 10, rows = 20, columnSquares = 18, cf
// = 9, ssRows = 1 and ssError = 0, so the result is (1 - 0) / 1 = 1.
std::optional<double> Intraclass(int64_t n, const std::vector<CoderValues> &present, int k) {
  if (n < 2 || k < 2) return std::nullopt;
  // Sums over the cases holding the item; the others add only to N.
  long double g = 0, q = 0, rows = 0;
  std::vector<long double> columns(std::size_t(k), 0);
  for (const CoderValues &values : present) {
    long double row = 0;
    for (int j = 0; j < k; ++j) {
      const long double v = values[std::size_t(j)];
      row += v;
      columns[std::size_t(j)] += v;
      q += v * v;
    }
    g += row;
    rows += row * row;
  }
  long double columnSquares = 0;
  for (long double c : columns) columnSquares += c * c;
  const long double cf = g * g / (static_cast<long double>(n) * k);
  const long double ssRows = rows / k - cf;
  const long double ssError = q - columnSquares / n - rows / k + cf;
  const long double msRows = ssRows / (n - 1);
  const long double msError = ssError / ((n - 1) * (k - 1.0L));
  const long double denominator = msRows + (k - 1) * msError;
  // A NaN denominator also fails this test, so it gives no value.
  if (!(denominator > 0)) return std::nullopt;
  return static_cast<double>((msRows - msError) / denominator);
}

}  // namespace

std::optional<double> AgreementMeasure(int index, int64_t cases,
                                       const std::vector<CoderValues> &present, int coders) {
  if (index == AgreeIntraclass) return Intraclass(cases, present, coders);
  if (index < AgreePercent || index > AgreeFreeOrdinal || coders < 2) return std::nullopt;
  const int64_t absent = cases - static_cast<int64_t>(present.size());
  const int64_t pairsPerCase = int64_t(coders) * (coders - 1) / 2;
  // The observations by (row value, column value).
  std::map<std::pair<double, double>, int64_t> cells;
  for (const CoderValues &values : present)
    for (int a = 0; a < coders; ++a)
      for (int b = a + 1; b < coders; ++b)
        ++cells[{values[std::size_t(a)], values[std::size_t(b)]}];
  // Each absent case gives one (0, 0) observation per coder pair, so with 3 coders it gives 3 per
  // case.
  if (absent > 0) cells[{0.0, 0.0}] += absent * pairsPerCase;
  std::vector<double> categories;
  for (const auto &[pair, count] : cells) {
    categories.push_back(pair.first);
    categories.push_back(pair.second);
  }
  std::sort(categories.begin(), categories.end());
  categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
  const std::size_t q = categories.size();
  // With no present case and no absent one there are no observations, and q stays 0.
  if (q == 0 || q > 255) return std::nullopt;
  const auto position = [&](double v) {
    return std::size_t(std::lower_bound(categories.begin(), categories.end(), v) -
                       categories.begin());
  };
  std::vector<long double> r(q, 0), c(q, 0);
  long double agree = 0, d = 0, total = 0;
  for (const auto &[pair, count] : cells) {
    // j and k are positions in the category list, so the distances count category steps, not
    // differences between the values.
    const std::size_t j = position(pair.first), k = position(pair.second);
    r[j] += count;
    c[k] += count;
    total += count;
    if (j == k) agree += count;
    const long double distance = static_cast<long double>(j) - static_cast<long double>(k);
    d += distance * distance * count;
  }
  // Example with 2 coders, cases = 3 and present {1, 1} and {1, 2}: cells (0,0), (1,1) and (1,2)
  // once each, agree = 2 of 3, so percent is 66.7. Then r = {1, 2, 0} and c = {1, 1, 1} give pe =
  // 3 / 9, and kappa is (2/3 - 1/3) / (1 - 1/3) = 0.5.
  const long double po = agree / total;
  if (index == AgreePercent) return static_cast<double>(po * 100);
  // Every observation on one value: chance agreement is certain, nothing to measure.
  if (q == 1) return std::nullopt;
  long double pe = 0, ps = 0, s2 = 0, sc = 0, sr = 0, u1 = 0, u2 = 0;
  // t spreads the total evenly over the q categories. u1 and u2 are the first and second moments
  // of that even spread, with ranks counted from 1, and only index 7 uses them.
  const long double t = total / q;
  for (std::size_t j = 0; j < q; ++j) {
    pe += r[j] * c[j];
    ps += ((r[j] + c[j]) / (2 * total)) * ((r[j] + c[j]) / (2 * total));
    s2 += static_cast<long double>(j) * j * (c[j] + r[j]);
    sc += static_cast<long double>(j) * c[j];
    sr += static_cast<long double>(j) * r[j];
    u1 += t * (j + 1);
    u2 += t * (j + 1) * (j + 1);
  }
  pe /= total * total;
  const auto chance = [&](long double expected) -> std::optional<double> {
    // An expected agreement of 1 or more, or NaN, leaves no room above chance.
    if (!(expected < 1)) return std::nullopt;
    return static_cast<double>((po - expected) / (1 - expected));
  };
  const auto distance = [&](long double denominator) -> std::optional<double> {
    if (d == 0) return 1.0;  // no disagreement at all
    if (!(denominator > 0)) return std::nullopt;
    return static_cast<double>(1 - d / denominator);
  };
  switch (index) {
    case AgreeKappa:
      return chance(pe);
    case AgreeScottPi:
      return chance(ps);
    case AgreeFreeNominal:
      return chance(1.0L / q);
    case AgreeKrippendorffR:
      return distance(s2 - (sc + sr) * (sc + sr) / (2 * total));
    case AgreeKrippendorffRBar:
      return distance(s2 - 2 * sr * sc / total);
    case AgreeFreeOrdinal:
      if (d == 0) return 1.0;
      if (!(u2 - u1 * u1 / total > 0)) return std::nullopt;
      return static_cast<double>(1 - (d / 2) / (u2 - u1 * u1 / total));
    default:
      return std::nullopt;
  }
}

}  // namespace kelvanor::stats

/*
 * Computes the association statistics of one crosstab row. The records holding the item come in as
 * column and y pairs. Each column's remaining records are added as one y = 0 point weighted by
 * their number, and equal (x, y) points are merged with their counts. Goodness of fit and
 * Student's F work from per-column totals instead, and F joins the zeros to each group's running
 * moments in closed form. The ordinal measures count discordant pairs with a Fenwick tree over the
 * y ranks, and Spearman's rho is Pearson's r on count-weighted mid-ranks.
 */
#include "stats/association.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kelvanor::stats {

namespace {

// A distinct (x, y) of the row with the number of records holding it.
struct Point {
  double X;
  double Y;
  int64_t Count;
};

// The records of the row as distinct points: the occurrences, and per column its records without
// the item at y = 0.
std::vector<Point> Points(const CaseColumns &columns, const std::vector<ItemValue> &values) {
  std::vector<Point> points;
  // present counts the occurrences per column, so Cases - present is the number of that column's
  // records without the item.
  std::vector<int64_t> present(columns.Cases.size(), 0);
  points.reserve(values.size() + columns.Cases.size());
  for (const ItemValue &v : values) {
    points.push_back({columns.X[std::size_t(v.Column)], v.Y, 1});
    ++present[std::size_t(v.Column)];
  }
  for (std::size_t c = 0; c < columns.Cases.size(); ++c)
    if (columns.Cases[c] > present[c])
      points.push_back({columns.X[c], 0.0, columns.Cases[c] - present[c]});
  // Sorting by x, then y, puts equal points side by side for the merge and gives Ordinal its x
  // groups in ascending order.
  std::sort(points.begin(), points.end(),
            [](const Point &a, const Point &b) { return a.X != b.X ? a.X < b.X : a.Y < b.Y; });
  // Merges in place: kept is the length of the merged prefix, and a point equal to the last kept
  // one only adds its count.
  std::size_t kept = 0;
  for (const Point &p : points) {
    if (kept > 0 && points[kept - 1].X == p.X && points[kept - 1].Y == p.Y)
      points[kept - 1].Count += p.Count;
    else
      points[kept++] = p;
  }
  points.resize(kept);
  return points;
}

int64_t Pairs(int64_t n) {
  return n * (n - 1) / 2;
}

long double Triples(int64_t n) {
  return static_cast<long double>(n) * (n - 1) * (n - 2);
}

// Mid-ranks of values with multiplicities (ties share the mean of their positions).
std::map<double, double> MidRanks(const std::vector<std::pair<double, int64_t>> &values) {
  std::map<double, int64_t> counts;
  // Counts of equal values are added first, so a value given in several entries gets a single
  // rank.
  for (const auto &[value, count] : values) counts[value] += count;
  std::map<double, double> ranks;
  int64_t before = 0;
  for (const auto &[value, count] : counts) {
    // Example: the value 5 twice and 7 once give 5 the rank 0 + (2 + 1) / 2 = 1.5 and 7 the rank 2
    // + (1 + 1) / 2 = 3.
    ranks[value] = double(before) + (double(count) + 1.0) / 2.0;
    before += count;
  }
  return ranks;
}

StatisticResult Pearson(const std::vector<Point> &points) {
  int64_t n = 0;
  long double sx = 0, sy = 0;
  for (const Point &p : points) {
    n += p.Count;
    sx += static_cast<long double>(p.Count) * p.X;
    sy += static_cast<long double>(p.Count) * p.Y;
  }
  if (n < 1) return {};
  // Means are weighted by each point's count, so a merged point stands for all its records.
  const long double mx = sx / n, my = sy / n;
  long double sxx = 0, syy = 0, sxy = 0;
  for (const Point &p : points) {
    const long double dx = p.X - mx, dy = p.Y - my;
    sxx += p.Count * dx * dx;
    syy += p.Count * dy * dy;
    sxy += p.Count * dx * dy;
  }
  // A constant x or y (no variance) gives no value. r is clamped against rounding just past ±1,
  // while the probability is taken from the unclamped r.
  if (!(sxx > 0) || !(syy > 0)) return {};
  const double r = static_cast<double>(sxy / std::sqrt(sxx * syy));
  return {std::clamp(r, -1.0, 1.0), CorrelationProbability(double(n), r)};
}

}  // namespace

int64_t CaseColumns::Total() const {
  int64_t total = 0;
  for (int64_t n : Cases) total += n;
  return total;
}

StatisticResult GoodnessOfFit(int index, const std::vector<double> &cells,
                              const CaseColumns &columns, bool occurrence) {
  const std::size_t k = cells.size();
  // Each cell needs its column's case count as the basis of its expected value.
  if (k < 2 || columns.Cases.size() != k) return {};
  const double n = double(columns.Total());
  double r = 0;
  for (double o : cells) {
    if (o < 0) return {};
    r += o;
  }
  if (r < 1 || n < 1) return {};
  // With the item in every record, the without-item row of the table would be empty.
  if (occurrence && r >= n) return {};
  double statistic = 0;
  for (std::size_t c = 0; c < k; ++c) {
    const double o = cells[c], nc = double(columns.Cases[c]);
    // The expected cell is the row total shared out in proportion to the column's cases.
    const double e = nc * r / n;
    if (!(e > 0)) return {};
    if (index == StatChiSquare) {
      // Under record occurrence the term is the sum of both rows of the 2 x k table, (o - e)^2 / e
      // + (o - e)^2 / (nc - e). Example with columns of 10 and 10 cases and cells 6 and 2: r = 8
      // and e = 4 in each. Word frequency gives 1 + 1 = 2, and record occurrence gives 40/24 +
      // 40/24 = 3.33.
      statistic += occurrence ? (o - e) * (o - e) * nc / (e * (nc - e)) : (o - e) * (o - e) / e;
    } else {
      // Cells below 1 add nothing, which takes 0 log 0 as 0. Under record occurrence the
      // without-item row adds its own term.
      if (o >= 1) statistic += 2.0 * o * std::log(o / e);
      if (occurrence && nc - o >= 1) statistic += 2.0 * (nc - o) * std::log((nc - o) / (nc - e));
    }
  }
  if (!std::isfinite(statistic)) return {};
  // The statistic is tested with k - 1 degrees of freedom.
  return {statistic, ChiSquareProbability(statistic, double(k - 1))};
}

StatisticResult StudentF(const CaseColumns &columns, const std::vector<ItemValue> &values) {
  const std::size_t k = columns.Cases.size();
  if (k < 2 || k > 256) return {};
  // Per group the occurrences' running mean and squared deviations (Welford), then the records
  // without the item (y = 0) joined in closed form.
  std::vector<int64_t> m(k, 0);
  std::vector<long double> mean(k, 0), m2(k, 0);
  for (const ItemValue &v : values) {
    const std::size_t g = std::size_t(v.Column);
    // Welford update: running mean and squared deviations without storing the values.
    ++m[g];
    const long double delta = v.Y - mean[g];
    mean[g] += delta / m[g];
    m2[g] += delta * (v.Y - mean[g]);
  }
  const int64_t n = columns.Total();
  // There must be more records than groups, for the within-group degrees of freedom n - k.
  if (n <= static_cast<int64_t>(k)) return {};
  long double sum = 0;
  for (std::size_t g = 0; g < k; ++g) {
    const int64_t ng = columns.Cases[g];
    const int64_t zeros = ng - m[g];
    if (zeros > 0 && m[g] > 0) {
      // Joins the zeros records of y = 0 (mean 0, no spread) to the group by the pooled-moment
      // rule. Example: occurrences 2 and 4 (mean 3, m2 2) in a group of 4 records. The mean
      // becomes 3 - 3 * 2 / 4 = 1.5 and m2 becomes 2 + 9 * 2 * 2 / 4 = 11, which are the squared
      // deviations of 2, 4, 0, 0.
      const long double delta = -mean[g];
      mean[g] += delta * zeros / ng;
      m2[g] += delta * delta * m[g] * zeros / ng;
    } else if (m[g] == 0) {
      // A group with no occurrence holds only zeros.
      mean[g] = 0;
      m2[g] = 0;
    }
    sum += mean[g] * ng;
  }
  const long double grand = sum / n;
  long double between = 0, within = 0;
  for (std::size_t g = 0; g < k; ++g) {
    between += columns.Cases[g] * (mean[g] - grand) * (mean[g] - grand);
    within += m2[g];
  }
  // No spread between the groups, or none within them, gives no value.
  if (!(between > 0) || !(within > 0)) return {};
  // Degrees of freedom are k - 1 between the groups and n - k within them.
  const double f = static_cast<double>((between / (k - 1)) / (within / (n - int64_t(k))));
  if (!std::isfinite(f)) return {};
  return {f, FProbability(double(k - 1), double(n - int64_t(k)), f)};
}

StatisticResult Ordinal(int index, const CaseColumns &columns,
                        const std::vector<ItemValue> &values) {
  const std::vector<Point> points = Points(columns, values);
  int64_t n = 0;
  for (const Point &p : points) n += p.Count;
  if (n < 2) return {};
  // y ranks for the tree, and the ties on y.
  std::vector<double> ys;
  for (const Point &p : points) ys.push_back(p.Y);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<int64_t> yCount(ys.size(), 0);
  std::vector<int64_t> tree(ys.size() + 1, 0);  // Fenwick tree of multiplicities by y rank
  const auto rankOf = [&](double y) {
    return std::size_t(std::lower_bound(ys.begin(), ys.end(), y) - ys.begin());
  };
  const auto prefix = [&](std::size_t rank) {  // multiplicities at ranks <= rank
    int64_t s = 0;
    // i & (~i + 1) is the lowest set bit of i. Tree slot rank + 1 holds that rank, so walking down
    // sums the multiplicities at or below it.
    for (std::size_t i = rank + 1; i > 0; i -= i & (~i + 1)) s += tree[i];
    return s;
  };
  int64_t inserted = 0, discordant = 0, tx = 0, txy = 0, distinctX = 0;
  long double ax = 0;
  // Walks the x groups in ascending x. Only points of earlier groups are in the tree when a group
  // is counted, so pairs tied on x are never counted as discordant.
  for (std::size_t first = 0; first < points.size();) {
    std::size_t last = first;
    int64_t group = 0;
    while (last < points.size() && points[last].X == points[first].X) group += points[last++].Count;
    // Points of earlier x with a larger y are discordant with this group's points.
    for (std::size_t i = first; i < last; ++i)
      discordant += points[i].Count * (inserted - prefix(rankOf(points[i].Y)));
    for (std::size_t i = first; i < last; ++i) {
      const std::size_t rank = rankOf(points[i].Y);
      for (std::size_t j = rank + 1; j < tree.size(); j += j & (~j + 1)) tree[j] += points[i].Count;
      yCount[rank] += points[i].Count;
      // txy counts the pairs tied on both x and y, which are the pairs within one merged point.
      txy += Pairs(points[i].Count);
    }
    inserted += group;
    tx += Pairs(group);
    // ax and ay are the tie terms n(n-1)(n-2) for the variance below.
    ax += Triples(group);
    ++distinctX;
    first = last;
  }
  int64_t ty = 0;
  long double ay = 0;
  for (int64_t c : yCount) {
    ty += Pairs(c);
    ay += Triples(c);
  }
  const int64_t m = Pairs(n);
  // The untied pairs are m - tx - ty + txy, since ties on both would otherwise be taken out twice;
  // those that are not discordant are concordant.
  const int64_t concordant = m - tx - ty + txy - discordant;
  const int64_t s = concordant - discordant;
  std::optional<double> statistic;
  const auto ratio = [&](long double denominator) -> std::optional<double> {
    if (!(denominator > 0)) return std::nullopt;
    return static_cast<double>(s / denominator);
  };
  switch (index) {
    case StatTauA:
      statistic = ratio(m);
      break;
    case StatTauB:
      statistic = ratio(std::sqrt(static_cast<long double>(m - tx) * (m - ty)));
      break;
    case StatTauC: {
      // mm is the smaller of the number of distinct x values and of distinct y values.
      const int64_t mm = std::min<int64_t>(distinctX, int64_t(ys.size()));
      if (mm > 1)
        statistic =
            static_cast<double>(2.0L * mm * s / (static_cast<long double>(n) * n * (mm - 1)));
      break;
    }
    case StatSomersD:
      statistic = ratio((2.0L * m - tx - ty) / 2.0L);
      break;
    case StatSomersDxy:
      statistic = ratio(m - ty);
      break;
    case StatSomersDyx:
      statistic = ratio(m - tx);
      break;
    case StatGamma:
      statistic = ratio(concordant + discordant);
      break;
    default:
      return {};
  }
  // No untied pair: nothing to measure.
  if (s == 0) {
    // Example: points (1, 1), (2, 0) and (2, 2) give m = 3, tx = 1, D = 1 and C = 1, so s = 0, and
    // the statistic is 0 because C + D = 2.
    if (concordant + discordant > 0)
      statistic = 0.0;
    else
      return {};
  }
  if (!statistic) return {};
  // Kendall's variance of S with ties in both variables.
  const long double nn = Triples(n);
  // With fewer than 3 records the triple terms count 0.
  const long double first = n < 3 ? 0.0L : (nn - ax) * (nn - ay) / (9.0L * nn);
  const long double v = first + static_cast<long double>(m - tx) * (m - ty) / m;
  Probability p;
  // A variance of 0 leaves the probability missing while the statistic stays.
  if (v > 0)
    p = NormalTail(static_cast<double>(std::fabs(static_cast<long double>(s)) / std::sqrt(v)));
  return {statistic, p};
}

StatisticResult Correlation(int index, const CaseColumns &columns,
                            const std::vector<ItemValue> &values) {
  std::vector<Point> points = Points(columns, values);
  // Ranks are taken over the weighted points, so a point of count 3 holds three tied positions.
  if (index == StatSpearman) {
    std::vector<std::pair<double, int64_t>> xs, ys;
    for (const Point &p : points) {
      xs.push_back({p.X, p.Count});
      ys.push_back({p.Y, p.Count});
    }
    const std::map<double, double> rx = MidRanks(xs), ry = MidRanks(ys);
    for (Point &p : points) {
      // Every x and y of the points is a key of its map, so at finds each one.
      p.X = rx.at(p.X);
      p.Y = ry.at(p.Y);
    }
  }
  return Pearson(points);
}

StatisticResult RowStatistic(int index, const std::vector<double> &cells,
                             const CaseColumns &columns, const std::vector<ItemValue> &values,
                             bool occurrence) {
  switch (index) {
    case StatChiSquare:
    case StatLikelihoodRatio:
      return GoodnessOfFit(index, cells, columns, occurrence);
    case StatStudentF:
      return StudentF(columns, values);
    case StatSpearman:
    case StatPearson:
      return Correlation(index, columns, values);
    default:
      // Indexes 4-10 are contiguous, so this range catches every ordinal measure; any other index
      // gives no value.
      if (index >= StatTauA && index <= StatGamma) return Ordinal(index, columns, values);
      return {};
  }
}

}  // namespace kelvanor::stats

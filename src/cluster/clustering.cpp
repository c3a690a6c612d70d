#include "cluster/clustering.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvanor::cluster {

namespace {

// The sentinels of the scan: any value the indexes give beats them.
constexpr double NoSimilarity = -10000;
constexpr double NoDistance = 100000;

struct Best {
  double Value;
  int Partner;  // 0: none
};

}  // namespace

std::vector<Merge> Agglomerate(std::vector<double> &s, int n, bool distance,
                               const StepProgress &progress) {
  std::vector<Merge> merges;
  if (n < 2) return merges;
  merges.reserve(std::size_t(n - 1));
  const std::size_t un = std::size_t(n);
  auto at = [&](int i, int j) -> double & {
    return s[std::size_t(i - 1) * un + std::size_t(j - 1)];
  };
  // `better` is the scan's "taken" test: ties go to the later candidate.
  auto takes = [distance](double value, double best) {
    return distance ? value <= best : value >= best;
  };
  const double none = distance ? NoDistance : NoSimilarity;

  // Active labels as a linked list in label order; sizes by label.
  std::vector<int> next(un + 2), previous(un + 2), size(un + 1, 1);
  for (int i = 0; i <= n; ++i) next[std::size_t(i)] = i + 1;
  for (int i = 1; i <= n + 1; ++i) previous[std::size_t(i)] = i - 1;
  const int end = n + 1;

  // Each row's best partner among the later active labels (ties to the later label). A stale
  // row's value is only a bound: its partner left or its value to the joined cluster fell, and
  // since a joined value is a weighted mean of two values the row had, its best can only have
  // got worse. A stale row is searched again only when its bound reaches the top.
  std::vector<Best> best(un + 1, Best{none, 0});
  std::vector<char> stale(un + 1, 0);
  auto scanRow = [&](int a) {
    Best b{none, 0};
    for (int x = next[std::size_t(a)]; x != end; x = next[std::size_t(x)])
      if (takes(at(a, x), b.Value)) b = {at(a, x), x};
    best[std::size_t(a)] = b;
    stale[std::size_t(a)] = 0;
  };
  for (int a = 1; a <= n; a = next[std::size_t(a)]) scanRow(a);

  for (int step = 1; step < n; ++step) {
    if (progress && step % 2 == 1) progress(static_cast<int>(int64_t(step) * 100 / (n - 1)));
    // The best row best; ties to the later row. A stale row on top is searched again first.
    int A = 0;
    double value = none;
    for (;;) {
      A = 0;
      value = none;
      for (int a = next[0]; a != end; a = next[std::size_t(a)])
        if (best[std::size_t(a)].Partner != 0 && takes(best[std::size_t(a)].Value, value)) {
          A = a;
          value = best[std::size_t(a)].Value;
        }
      if (A == 0 || !stale[std::size_t(A)]) break;
      scanRow(A);
    }
    if (A == 0) break;  // values beyond the sentinels: nothing the scan would take
    const int B = best[std::size_t(A)].Partner;
    const double nA = size[std::size_t(A)], nB = size[std::size_t(B)];
    const double sAB = at(A, B), sAA = at(A, A);
    for (int x = next[0]; x != end; x = next[std::size_t(x)]) {
      const double joined = (at(x, A) * nA + at(x, B) * nB) / (nA + nB);
      at(x, A) = joined;
      at(A, x) = joined;
    }
    at(A, A) = (at(B, B) * nB * (nB - 1) + sAA * nA * (nA - 1) + 2 * sAB * nA * nB) /
               ((nA + nB) * (nA + nB - 1));
    merges.push_back({A, B, value});
    size[std::size_t(A)] += size[std::size_t(B)];
    next[std::size_t(previous[std::size_t(B)])] = next[std::size_t(B)];
    previous[std::size_t(next[std::size_t(B)])] = previous[std::size_t(B)];

    scanRow(A);
    for (int x = next[0]; x != end && x < B; x = next[std::size_t(x)]) {
      if (x == A) continue;
      Best &b = best[std::size_t(x)];
      if (b.Partner == A || b.Partner == B) {
        stale[std::size_t(x)] = 1;  // the bound stays: the new value is no better
      } else if (x < A && takes(at(x, A), b.Value)) {
        const bool strictlyBetter = at(x, A) != b.Value;
        if (stale[std::size_t(x)]) {
          // Beating the bound makes A the best; an equal value leaves the bound as it is.
          if (strictlyBetter) {
            b = {at(x, A), A};
            stale[std::size_t(x)] = 0;
          }
        } else if (strictlyBetter || A > b.Partner) {
          b = {at(x, A), A};
        }
      }
    }
  }
  return merges;
}

std::vector<Merge> AgglomerateByScan(std::vector<double> s, int n, bool distance) {
  std::vector<Merge> merges;
  if (n < 2) return merges;
  // Rows and columns by active position, deleted as clusters join.
  std::vector<std::vector<double>> m(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    m[std::size_t(i)].assign(s.begin() + std::ptrdiff_t(i) * n,
                             s.begin() + std::ptrdiff_t(i + 1) * n);
  std::vector<int> labels(static_cast<std::size_t>(n)), sizes(static_cast<std::size_t>(n), 1);
  for (int i = 0; i < n; ++i) labels[std::size_t(i)] = i + 1;
  for (int step = 1; step < n; ++step) {
    const std::size_t k = labels.size();
    double best = distance ? NoDistance : NoSimilarity;
    std::size_t A = 0, B = 0;
    for (std::size_t a = 0; a + 1 < k; ++a)
      for (std::size_t b = a + 1; b < k; ++b) {
        const double v = m[a][b];
        if (distance ? v <= best : v >= best) {
          A = a;
          B = b;
          best = v;
        }
      }
    if (A == B) break;
    const double nA = sizes[A], nB = sizes[B];
    const double sAB = m[A][B], sAA = m[A][A];
    for (std::size_t x = 0; x < k; ++x) {
      m[x][A] = (m[x][A] * nA + m[x][B] * nB) / (nA + nB);
      m[A][x] = m[x][A];
    }
    m[A][A] = (m[B][B] * nB * (nB - 1) + sAA * nA * (nA - 1) + 2 * sAB * nA * nB) /
              ((nA + nB) * (nA + nB - 1));
    merges.push_back({labels[A], labels[B], best});
    for (auto &row : m) row.erase(row.begin() + std::ptrdiff_t(B));
    m.erase(m.begin() + std::ptrdiff_t(B));
    sizes[A] += sizes[B];
    sizes.erase(sizes.begin() + std::ptrdiff_t(B));
    labels.erase(labels.begin() + std::ptrdiff_t(B));
  }
  return merges;
}

std::vector<int> LeafOrder(int n, const std::vector<Merge> &merges) {
  std::vector<int> order(std::size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) order[std::size_t(i)] = i + 1;
  std::vector<int> block(std::size_t(std::max(n, 0)) + 1, 1);
  for (const Merge &merge : merges) {
    const auto pa = std::find(order.begin(), order.end(), merge.First);
    if (pa == order.end()) continue;
    const auto pb = std::find(pa + 1, order.end(), merge.Second);
    if (pb == order.end()) continue;
    const auto blockAEnd = pa + block[std::size_t(merge.First)];
    const auto blockBEnd = pb + block[std::size_t(merge.Second)];
    if (blockAEnd > pb || blockBEnd > order.end()) continue;
    // Brings b's block right after a's; what lay between moves right.
    std::rotate(blockAEnd, pb, blockBEnd);
    block[std::size_t(merge.First)] += block[std::size_t(merge.Second)];
  }
  return order;
}

int DefaultClusters(const std::vector<Merge> &merges, int n) {
  if (merges.empty()) return 0;
  const double d = std::fabs(merges.front().Level - merges.back().Level) * 0.4;
  int below = 0;
  for (const Merge &merge : merges)
    if (merge.Level < d) ++below;
  return std::min(below, n / 4);
}

std::vector<int> ClusterMembership(int n, const std::vector<Merge> &merges,
                                   const std::vector<int> &leafOrder, int k) {
  std::vector<int> number(std::size_t(std::max(n, 0)));
  if (n <= 0) return number;
  if (k <= 1) {
    std::fill(number.begin(), number.end(), 1);
    return number;
  }
  for (int i = 0; i < n; ++i) number[std::size_t(i)] = i + 1;
  if (k < n) {
    const std::size_t replay = std::min(merges.size(), std::size_t(n - k));
    for (std::size_t m = 0; m < replay; ++m) {
      const int cf = number[std::size_t(merges[m].First - 1)];
      const int cg = number[std::size_t(merges[m].Second - 1)];
      const int keep = std::min(cf, cg), drop = std::max(cf, cg);
      for (int &c : number)
        if (c == drop) c = keep;
    }
  }
  // Renumbered in the order of first appearance down the leaves.
  std::vector<int> renumber(std::size_t(n) + 1, 0);
  int next = 0;
  for (int item : leafOrder) {
    if (item < 1 || item > n) continue;
    int &to = renumber[std::size_t(number[std::size_t(item - 1)])];
    if (to == 0) to = ++next;
  }
  for (int &c : number)
    if (renumber[std::size_t(c)] != 0) c = renumber[std::size_t(c)];
  return number;
}

Rgb ClusterColour(int number) {
  static constexpr std::array<Rgb, 20> Colours = {
      {{0, 183, 183}, {255, 0, 0},    {0, 0, 255},     {0, 128, 0},     {255, 0, 255},
       {0, 255, 0},   {128, 0, 0},    {249, 210, 0},   {128, 0, 128},   {0, 0, 128},
       {128, 128, 0}, {0, 128, 128},  {128, 128, 128}, {0, 255, 255},   {245, 105, 75},
       {189, 2, 72},  {159, 88, 180}, {255, 179, 102}, {255, 128, 255}, {0, 0, 0}}};
  const int index = ((number % 20) + 20) % 20;
  return Colours[std::size_t(index)];
}

}  // namespace kelvanor::cluster

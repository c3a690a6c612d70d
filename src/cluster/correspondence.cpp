/*
 * Runs a correspondence analysis on a words-by-groups count table and turns the result into report
 * lines and map points. RunCorrespondence checks the table, builds the standardized residuals,
 * takes the eigen-decomposition of their C x C cross-product, derives group and then word
 * coordinates, and writes the Statistics lines. A refusal returns a result whose Message and
 * Statistics hold the same lines and whose Complete stays false. CorrespondencePoints2D and
 * CorrespondencePoints3D read a completed result together with a table, so they must be given the
 * table that result came from. For an incomplete result they return empty maps.
 */
#include "cluster/correspondence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cluster/symmetric_eigen.h"

namespace kelvanor::cluster {

namespace {

// Formats one number into a 64-byte buffer; snprintf cuts longer text short instead of writing
// past the buffer.
std::string Printf(const char *format, double a) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a);
  return buffer;
}

std::string EigenvalueLine(double value, double percent, double cumulative) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%12.3f %15.3f %16.3f", value, percent, cumulative);
  return buffer;
}

// Each item's line is its text cut to 18 characters and padded to column 21, then one " %7.3f"
// field per axis from the item's three stored slots, so `coordinates` must hold 3 values per text.
void ListCoordinates(std::vector<std::string> &lines, const char *title,
                     const std::vector<std::string> &texts, const std::vector<double> &coordinates,
                     int axes) {
  lines.emplace_back();
  lines.emplace_back(title);
  lines.emplace_back();
  lines.emplace_back("          Item.        Axes 1  Axes 2  Axes 3");
  lines.emplace_back("   ------------------  ------  ------  ------");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string line = "   " + texts[i].substr(0, 18);
    line.resize(21, ' ');
    for (int k = 0; k < axes; ++k) line += Printf(" %7.3f", coordinates[i * 3 + std::size_t(k)]);
    lines.push_back(std::move(line));
  }
}

CorrespondenceResult Refused(std::vector<std::string> message) {
  CorrespondenceResult result;
  result.Message = message;
  // Moved only after the copy above, so both fields end up with the lines and Complete stays
  // false.
  result.Statistics = std::move(message);
  return result;
}

// Axes 1 to 3 read the item's stored value; any other axis gives 0 instead of reading into the
// next item's slots.
double Coordinate(const std::vector<double> &coordinates, std::size_t item, int axis) {
  return axis >= 1 && axis <= 3 ? coordinates[item * 3 + std::size_t(axis - 1)] : 0.0;
}

}  // namespace

CorrespondenceResult RunCorrespondence(const CorrespondenceTable &table) {
  const std::size_t R = table.Words.size(), C = table.Groups.size();
  // A table whose Counts do not match R x C is refused like a table that is too small, so the
  // indexing below never leaves the vector.
  if (R < 2 || C < 2 || table.Counts.size() != R * C) return Refused({TooSmallTableMessage});

  // Masses; a word or group without counts has no profile.
  std::vector<double> rowSum(R, 0.0), columnSum(C, 0.0);
  double total = 0;
  for (std::size_t i = 0; i < R; ++i)
    for (std::size_t j = 0; j < C; ++j) {
      const double f = table.Counts[i * C + j];
      rowSum[i] += f;
      columnSum[j] += f;
      total += f;
    }
  // Written as !(x > 0) so that a NaN sum is refused too. The first zero row stops the run and
  // names that word; a zero column uses the same message and names the group. A zero mass would
  // make sqrt(r_i c_j) zero below.
  for (std::size_t i = 0; i < R; ++i)
    if (!(rowSum[i] > 0)) return Refused({AllZeroRowMessage, table.Words[i]});
  for (std::size_t j = 0; j < C; ++j)
    if (!(columnSum[j] > 0)) return Refused({AllZeroRowMessage, table.Groups[j]});
  std::vector<double> r(R), c(C);
  for (std::size_t i = 0; i < R; ++i) r[i] = rowSum[i] / total;
  for (std::size_t j = 0; j < C; ++j) c[j] = columnSum[j] / total;

  // S = Z'Z with Z the standardized residuals.
  std::vector<double> z(R * C);
  // Weighted by sqrt(c_j), each row of residuals sums to (r_i - r_i) / sqrt(r_i) = 0. So sqrt(c)
  // is a null vector of Z'Z, and the trivial dimension shows up as an eigenvalue of 0 rather than
  // mixing into an axis.
  for (std::size_t i = 0; i < R; ++i)
    for (std::size_t j = 0; j < C; ++j) {
      const double p = table.Counts[i * C + j] / total;
      z[i * C + j] = (p - r[i] * c[j]) / std::sqrt(r[i] * c[j]);
    }
  // Only the upper triangle (k >= j) is accumulated, and zero residuals are skipped; the loop
  // after it copies the lower half across.
  std::vector<double> s(C * C, 0.0);
  for (std::size_t i = 0; i < R; ++i) {
    const double *zi = z.data() + i * C;
    for (std::size_t j = 0; j < C; ++j) {
      if (zi[j] == 0) continue;
      for (std::size_t k = j; k < C; ++k) s[j * C + k] += zi[j] * zi[k];
    }
  }
  for (std::size_t j = 0; j < C; ++j)
    for (std::size_t k = 0; k < j; ++k) s[j * C + k] = s[k * C + j];

  CorrespondenceResult result;
  std::vector<double> values, vectors;
  // If the decomposition fails, the whole run is refused with the not-converged message and
  // nothing partial is kept.
  if (!SymmetricEigen(s, int(C), values, vectors)) return Refused({NotConvergedMessage});

  // For example, 5 words and 3 groups give Axes = min(2, 4, 3) = 2 and two non-trivial
  // eigenvalues.
  result.Axes = int(std::min({C - 1, R - 1, std::size_t(3)}));
  const std::size_t nonTrivial = std::min(R, C) - 1;
  double largest = 0;
  // Axis k takes values[C - k], so values[0], the smallest, is left out as the trivial dimension.
  // Eigenvalues keeps only the first min(R, C) - 1, clamped at 0 so rounding noise cannot go
  // negative. `largest` scans all C - 1 values and is the scale for the spread test below.
  for (std::size_t k = 1; k <= C - 1; ++k) {
    const double value = values[C - k];  // axis k: the k-th largest
    if (k <= nonTrivial) result.Eigenvalues.push_back(std::max(value, 0.0));
    largest = std::max(largest, std::fabs(value));
  }
  for (const double v : result.Eigenvalues) result.Inertia += v;

  result.GroupCoordinates.assign(C * 3, 0.0);
  result.WordCoordinates.assign(R * 3, 0.0);
  // Group standard coordinates are the eigenvector entries divided by sqrt(c_j). Each word's
  // coordinate is its profile (counts over its row sum) averaged over those group coordinates,
  // then divided by the square root of the axis' inertia; slots beyond Axes stay 0.
  for (int k = 1; k <= result.Axes; ++k) {
    const std::size_t column = C - std::size_t(k);
    for (std::size_t j = 0; j < C; ++j)
      result.GroupCoordinates[j * 3 + std::size_t(k - 1)] =
          vectors[j * C + column] / std::sqrt(c[j]);
    const double inertia = result.Eigenvalues[std::size_t(k - 1)];
    // The threshold is relative to the largest eigenvalue, and the 1e-300 floor keeps it positive
    // when every value is 0, so a zero root is never divided by.
    if (!(inertia > 1e-12 * std::max(largest, 1e-300))) continue;  // no spread: words stay at 0
    const double root = std::sqrt(inertia);
    for (std::size_t i = 0; i < R; ++i) {
      double projection = 0;
      for (std::size_t j = 0; j < C; ++j)
        projection += table.Counts[i * C + j] / rowSum[i] *
                      result.GroupCoordinates[j * 3 + std::size_t(k - 1)];
      result.WordCoordinates[i * 3 + std::size_t(k - 1)] = projection / root;
    }
  }

  std::vector<std::string> &lines = result.Statistics;
  lines.emplace_back();
  lines.emplace_back("EIGENVALUES");
  lines.emplace_back();
  lines.emplace_back("   Eigenvalues     Percentages    Cumul. Percent");
  lines.emplace_back("   -----------     -----------    --------------");
  double cumulative = 0;
  // Percentages are of the sum of all non-trivial eigenvalues, not only the listed axes, so the
  // cumulative column stays below 100 when more than three axes exist; with zero inertia every
  // share prints 0.
  for (int k = 0; k < result.Axes; ++k) {
    const double value = result.Eigenvalues[std::size_t(k)];
    const double percent = result.Inertia > 0 ? value / result.Inertia * 100 : 0;
    cumulative += percent;
    lines.push_back(EigenvalueLine(value, percent, cumulative));
  }
  ListCoordinates(lines, "VARIABLES COORDINATES", table.Groups, result.GroupCoordinates,
                  result.Axes);
  ListCoordinates(lines, "WORDS/CATEGORIES COORDINATES", table.Words, result.WordCoordinates,
                  result.Axes);
  // Set only here, after every Statistics line is written.
  result.Complete = true;
  return result;
}

CorrespondenceMap2D CorrespondencePoints2D(const CorrespondenceTable &table,
                                           const CorrespondenceResult &result, int whichAxis,
                                           bool words, bool groups) {
  CorrespondenceMap2D map;
  if (!result.Complete || result.Axes < 1) return map;
  static const int pairs[3][2] = {{1, 2}, {1, 3}, {2, 3}};
  // whichAxis is clamped, so values below 0 select axes 1 and 2 and values above 2 select axes 2
  // and 3.
  const int p = pairs[std::clamp(whichAxis, 0, 2)][0], q = pairs[std::clamp(whichAxis, 0, 2)][1];
  const int A = result.Axes;
  double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
  auto place = [&](const std::vector<double> &coordinates, std::size_t item,
                   const std::string &label) {
    CorrespondencePoint point;
    // With A = 2 and axes 1 and 3 selected, q = 3 exceeds A and every point gets y = 0.
    point.X = p <= A ? Coordinate(coordinates, item, p) : 0;
    point.Y = A == 1 ? point.X : (q <= A ? Coordinate(coordinates, item, q) : 0);
    point.Label = label;
    xLow = std::min(xLow, point.X);
    xHigh = std::max(xHigh, point.X);
    yLow = std::min(yLow, point.Y);
    yHigh = std::max(yHigh, point.Y);
    return point;
  };
  if (words)
    for (std::size_t i = 0; i < table.Words.size(); ++i)
      map.Words.push_back(place(result.WordCoordinates, i, table.Words[i]));
  if (groups)
    for (std::size_t j = 0; j < table.Groups.size(); ++j)
      map.Groups.push_back(place(result.GroupCoordinates, j, table.Groups[j]));
  // For example, x from -0.5 to 1.5 spans 2 and widens to -0.7..1.7. A zero span falls back to
  // -1..1: every point at the origin, or no points when both flags are off.
  auto widen = [](double low, double high, double &from, double &to) {
    const double span = high - low;
    if (span > 0) {
      from = low - 0.1 * span;
      to = high + 0.1 * span;
    } else {
      from = -1;
      to = 1;
    }
  };
  widen(xLow, xHigh, map.XMinimum, map.XMaximum);
  widen(yLow, yHigh, map.YMinimum, map.YMaximum);
  if (A >= 2) {
    map.Guides.push_back({0, map.YMinimum, 0, map.YMaximum});
    map.Guides.push_back({map.XMinimum, 0, map.XMaximum, 0});
  } else {
    // The tick runs from (-w, h) to (w, -h), w and h being a thirtieth of the widened ranges, so
    // it crosses the diagonal at the origin.
    const double w = (map.XMaximum - map.XMinimum) / 30, h = (map.YMaximum - map.YMinimum) / 30;
    map.Guides.push_back({map.XMaximum, map.YMaximum, map.XMinimum, map.YMinimum});
    map.Guides.push_back({-w, h, w, -h});
  }
  return map;
}

CorrespondenceMap3D CorrespondencePoints3D(const CorrespondenceTable &table,
                                           const CorrespondenceResult &result, bool words,
                                           bool groups) {
  CorrespondenceMap3D map;
  if (!result.Complete || result.Axes < 1) return map;
  // Unlike the 2D map, the extremes start from the first placed point (through `any`), so they
  // need not include the origin.
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  bool any = false;
  auto place = [&](const std::vector<double> &coordinates, std::size_t item, std::string label) {
    CorrespondencePoint point;
    // Axis 2 is forced to 0 when there is only one axis; axis 3 needs no test because slots beyond
    // Axes were stored as 0.
    const double v[3] = {std::round(100 * Coordinate(coordinates, item, 1)),
                         result.Axes < 2 ? 0 : std::round(100 * Coordinate(coordinates, item, 2)),
                         std::round(100 * Coordinate(coordinates, item, 3))};
    point.X = v[0];
    point.Y = v[1];
    point.Z = v[2];
    point.Label = std::move(label);
    for (int c = 0; c < 3; ++c) {
      low[c] = any ? std::min(low[c], v[c]) : v[c];
      high[c] = any ? std::max(high[c], v[c]) : v[c];
    }
    any = true;
    return point;
  };
  // Words are placed even when hidden, with a blank label, so they still count toward the axis
  // extents.
  for (std::size_t i = 0; i < table.Words.size(); ++i)
    map.Words.push_back(place(result.WordCoordinates, i, words ? table.Words[i] : " "));
  if (groups)
    for (std::size_t j = 0; j < table.Groups.size(); ++j)
      map.Groups.push_back(place(result.GroupCoordinates, j, table.Groups[j]));
  // The x and y axes each get their low end, high end and the origin; z gets only its two ends.
  // All are in the scaled, rounded units of the points.
  map.AxisLines = {{low[0], 0, 0, ""}, {high[0], 0, 0, ""}, {0, 0, 0, ""},
                   {0, low[1], 0, ""}, {0, high[1], 0, ""}, {0, 0, 0, ""},
                   {0, 0, low[2], ""}, {0, 0, high[2], ""}};
  return map;
}

}  // namespace kelvanor::cluster

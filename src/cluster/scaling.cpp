/*
 * Computes the concept maps by multidimensional scaling and then improves their fit with a
 * coordinate search. ReadMapData runs first and fills MapState with the symmetric dissimilarities
 * and the texts. ComputeMap seeds a random start, optionally replaces it with the classical
 * solution, and iterates the Guttman transform until the stress settles, recording stress, RSQ and
 * seed. OptimiseRsq and RunMdsAgain continue from a stored configuration and do nothing while it
 * is empty. Progress, redraws and stop requests pass through optional callbacks, and these three
 * runs hold the map's busy flag while they work.
 */
#include "cluster/scaling.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "cluster/cluster_files.h"
#include "cluster/cluster_run.h"
#include "cluster/symmetric_eigen.h"
#include "cluster/work_folder.h"
#include "core/random.h"

namespace kelvanor::cluster {

namespace {

// Every callback is optional: an unset one is skipped, and an unset StopRequested never stops a
// run.
void Say(const ScalingCallbacks &callbacks, const std::string &text) {
  if (callbacks.Info) callbacks.Info(text);
}
void Redraw(const ScalingCallbacks &callbacks) {
  if (callbacks.Redraw) callbacks.Redraw();
}
void Repaint(const ScalingCallbacks &callbacks) {
  if (callbacks.Repaint) callbacks.Repaint();
}
bool Stopped(const ScalingCallbacks &callbacks) {
  return callbacks.StopRequested && callbacks.StopRequested();
}

// One pass over the pairs i < j: the stress of x and, when `next` is given, the Guttman transform
// of x into it (B(x) x / n with unit weights, written as a sum over pairs so that no n x n matrix
// is held: row i gets sum over j of D/dist * (x_i - x_j)).
double StressPass(const std::vector<double> &D, int n, int d, const std::vector<double> &x,
                  std::vector<double> *next) {
  const std::size_t un = std::size_t(n), ud = std::size_t(d);
  double misfit = 0, total = 0;
  // The transform is accumulated into `next`, so it starts zeroed. Row j receives its share of
  // each pair when the pair is met, while row i gathers its share in `acc` and adds it once after
  // the inner loop.
  if (next) next->assign(un * ud, 0.0);
  // `diff` and `acc` hold three components, so d must not exceed 3.
  double diff[3];
  for (std::size_t i = 0; i < un; ++i) {
    const double *xi = x.data() + i * ud;
    const double *row = D.data() + i * un;
    double acc[3] = {0, 0, 0};
    for (std::size_t j = i + 1; j < un; ++j) {
      const double *xj = x.data() + j * ud;
      double squared = 0;
      for (std::size_t c = 0; c < ud; ++c) {
        diff[c] = xi[c] - xj[c];
        squared += diff[c] * diff[c];
      }
      const double distance = std::sqrt(squared);
      const double disparity = row[j];
      // A negative dissimilarity aborts the run with an exception. ReadMapData itself stores only
      // absolute values.
      if (disparity < 0) throw std::runtime_error("Negative DHat!");
      const double gap = distance - disparity;
      misfit += gap * gap;
      total += squared;
      // Coincident points add nothing to the transform, which avoids a division by zero.
      if (next && distance > 0) {
        const double w = disparity / distance;
        double *yj = next->data() + j * ud;
        for (std::size_t c = 0; c < ud; ++c) {
          acc[c] += w * diff[c];
          yj[c] -= w * diff[c];
        }
      }
    }
    if (next) {
      double *yi = next->data() + i * ud;
      for (std::size_t c = 0; c < ud; ++c) yi[c] += acc[c];
    }
  }
  if (next)
    for (double &v : *next) v /= n;
  // Stress is sqrt(sum of (distance - D)^2 / sum of distance^2), and coincident points give 0.
  // Example: one pair at distance 2 with D = 1 gives sqrt(1/4) = 0.5.
  return total > 0 ? std::sqrt(misfit / total) : 0.0;
}

// The running sums of the correlation between D and the distances.
struct CorrelationSums {
  double Count = 0, X = 0, Y = 0, XX = 0, YY = 0, XY = 0;
  double R() const {
    const double vx = Count * XX - X * X;
    const double vy = Count * YY - Y * Y;
    // A variable with no spread has no correlation, so 0 is returned. The negated tests also catch
    // NaN.
    if (!(vx > 0) || !(vy > 0)) return 0;
    return (Count * XY - X * Y) / std::sqrt(vx * vy);
  }
};

double Distance(const double *a, const double *b, int d) {
  double s = 0;
  for (int c = 0; c < d; ++c) s += (a[c] - b[c]) * (a[c] - b[c]);
  return std::sqrt(s);
}

CorrelationSums SumsOf(const std::vector<double> &D, int n, int d, const std::vector<double> &x) {
  CorrelationSums s;
  const std::size_t un = std::size_t(n), ud = std::size_t(d);
  for (std::size_t i = 0; i < un; ++i)
    for (std::size_t j = i + 1; j < un; ++j) {
      const double a = D[i * un + j];
      const double b = Distance(x.data() + i * ud, x.data() + j * ud, d);
      s.X += a;
      s.Y += b;
      s.XX += a * a;
      s.YY += b * b;
      s.XY += a * b;
    }
  // n div 2 pairs (0, 0) stand for the diagonal.
  s.Count = double(un * (un - (un > 0 ? 1 : 0)) / 2 + un / 2);
  return s;
}

std::string Format(const char *format, double value, int decimals) {
  char buffer[512];
  // `format` must take the precision before the value, as "%.*f" does, and text beyond 511
  // characters is cut off.
  std::snprintf(buffer, sizeof buffer, format, decimals, value);
  return buffer;
}

void AddToHistory(std::vector<std::string> &history, const std::string &entry) {
  // An entry goes in at its sorted position and is skipped if it is already present, so the
  // history stays sorted and free of duplicates.
  const auto at = std::lower_bound(history.begin(), history.end(), entry);
  if (at == history.end() || *at != entry) history.insert(at, entry);
}

// Each axis centred on the midpoint between its minimum and maximum.
void CentreAxes(std::vector<double> &x, int n, int d) {
  for (int c = 0; c < d; ++c) {
    // `low` and `high` start at the first item's value, and n = 0 moves nothing. Example: values
    // 1, 3 and 9 have midpoint 5 and become -4, -2 and 4.
    double low = 0, high = 0;
    for (int i = 0; i < n; ++i) {
      const double v = x[std::size_t(i) * std::size_t(d) + std::size_t(c)];
      if (i == 0 || v < low) low = v;
      if (i == 0 || v > high) high = v;
    }
    const double middle = (low + high) / 2;
    for (int i = 0; i < n; ++i) x[std::size_t(i) * std::size_t(d) + std::size_t(c)] -= middle;
  }
}

std::vector<double> &Configuration(MapState &maps, int d) {
  return d == 2 ? maps.X2 : maps.X3;
}
MapFigures &FiguresOf(MapState &maps, int d) {
  return d == 2 ? maps.Figures2D : maps.Figures3D;
}
std::string &InfoOf(MapState &maps, int d) {
  return d == 2 ? maps.Info2D : maps.Info3D;
}

// Holds the map's busy flag up for as long as it lives: the flag falls again however the run
// ends (an exception included).
struct BusyWhileRunning {
  explicit BusyWhileRunning(bool &flag) : Flag(flag) { Flag = true; }
  ~BusyWhileRunning() { Flag = false; }
  BusyWhileRunning(const BusyWhileRunning &) = delete;
  BusyWhileRunning &operator=(const BusyWhileRunning &) = delete;
  bool &Flag;
};

}  // namespace

std::string Fixed(double value, int decimals) {
  return Format("%.*f", value, decimals);
}

double ToleranceOf(int value) {
  double t = 1.0;
  // Example: 3 gives 0.001 by repeated multiplication, while 0 or a negative value gives 1.
  for (int k = 0; k < value; ++k) t *= 0.1;
  return t;
}

bool ParseRandomSeed(const std::string &text, uint32_t &seed) {
  std::size_t at = 0;
  bool negative = false;
  // An optional sign is read first, and a text that is empty or holds only a sign is refused.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at == text.size()) return false;
  uint32_t value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    value = value * 10u + uint32_t(text[at] - '0');  // modulo 2^32
  }
  // A negative seed wraps modulo 2^32, so "-1" gives 4294967295.
  seed = negative ? uint32_t(0u - value) : value;
  return true;
}

void ReadMapData(ClusterState &state, const std::string &folder) {
  const MapFile map = ReadMapFile(folder + MapFileName);
  const ClusterFile clusters = ReadClusterFile(folder + ClusterFileName);
  // The item counts of both files are compared before the state is touched, so a mismatch leaves
  // the old maps in place.
  if (clusters.N != map.N)
    throw std::runtime_error(std::string(ClusterFileName) + ", line 1: " + std::to_string(map.N) +
                             " items are expected, as in " + MapFileName);
  MapState maps;
  // Only the move counter carries over. The configurations, figures and seed history of the old
  // maps are replaced.
  maps.MoveCounter = state.Maps.MoveCounter;
  maps.N = map.N;
  const std::size_t n = std::size_t(map.N);
  maps.D.assign(n * n, 0.0);
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      // The map file lists the upper triangle row by row: pairs (1,2), (1,3) and so on, then
      // (2,3). Each value is mirrored and stored as its absolute value.
      const double value = std::fabs(map.Values[k++]);
      maps.D[i * n + j] = value;
      maps.D[j * n + i] = value;
    }
  maps.Texts = map.Texts;
  for (const Merge &merge : clusters.Merges)
    maps.Texts.push_back(std::to_string(merge.First) + " " + std::to_string(merge.Second));
  state.Maps = std::move(maps);
  LoadClusterResults(state);
  state.MapDataLoaded = true;
  // Both maps are marked as not done, since their configurations were dropped with the old
  // storage.
  state.Map2DDone = state.Map3DDone = false;
}

double Stress(const std::vector<double> &D, int n, int d, const std::vector<double> &x) {
  return StressPass(D, n, d, x, nullptr);
}

double MapCorrelation(const std::vector<double> &D, int n, int d, const std::vector<double> &x) {
  return SumsOf(D, n, d, x).R();
}

ClassicalResult ClassicalScaling(const std::vector<double> &D, int n, int d,
                                 std::vector<double> &x) {
  ClassicalResult result;
  const std::size_t un = std::size_t(n), ud = std::size_t(d);
  if (n < 1) {
    result.Converged = true;
    return result;
  }
  // B = J (-D^2/2) J: the matrix is symmetric, so row and column means agree.
  std::vector<double> b(un * un);
  std::vector<double> mean(un, 0.0);
  double grand = 0;
  for (std::size_t i = 0; i < un; ++i) {
    for (std::size_t j = 0; j < un; ++j) {
      const double v = -0.5 * D[i * un + j] * D[i * un + j];
      b[i * un + j] = v;
      mean[i] += v;
    }
    grand += mean[i];
    mean[i] /= n;
  }
  grand /= double(n) * double(n);
  double norm = 0;
  for (std::size_t i = 0; i < un; ++i)
    for (std::size_t j = 0; j < un; ++j) {
      double &v = b[i * un + j];
      v = v - mean[i] - mean[j] + grand;
      norm += v * v;
    }
  // The Frobenius norm of B sets the scale below which an eigenvalue counts as zero.
  norm = std::sqrt(norm);
  std::vector<double> values, vectors;
  const SymmetricProduct multiply = [&](const double *in, double *out) {
    for (std::size_t i = 0; i < un; ++i) {
      const double *row = b.data() + i * un;
      double s = 0;
      for (std::size_t j = 0; j < un; ++j) s += row[j] * in[j];
      out[i] = s;
    }
  };
  const int wanted = std::min(d, n);
  // When the eigen solver fails, Converged stays false and x is left untouched.
  if (!LargestEigenpairs(multiply, n, wanted, values, vectors)) return result;
  result.Converged = true;
  result.Eigenvalues = values;
  x.assign(un * ud, 0.0);
  std::vector<bool> drawn(ud, false);
  for (std::size_t c = 0; c < ud; ++c) {
    // An eigenvalue that is not above 0 gives no axis: the dimension is drawn instead.
    if (int(c) >= wanted || !(values[c] > 1e-10 * norm)) {
      drawn[c] = true;
      continue;
    }
    const double *v = vectors.data() + c * un;
    // Each eigenvector is divided by its largest-magnitude entry, keeping that entry's sign, and
    // the 1e-9 margin keeps the first of near-equal entries. Example: 0.2, -0.8 and 0.5 are
    // divided by -0.8 and give -0.25, 1 and -0.625.
    std::size_t largest = 0;
    for (std::size_t i = 1; i < un; ++i)
      if (std::fabs(v[i]) > std::fabs(v[largest]) * (1 + 1e-9)) largest = i;
    const double scale = std::fabs(v[largest]) > 1e-15 ? v[largest] : 1.0;
    for (std::size_t i = 0; i < un; ++i) x[i * ud + c] = v[i] / scale;
  }
  if (std::find(drawn.begin(), drawn.end(), true) != drawn.end()) {
    // The drawn axes come from a local generator seeded with 1, so the drawn values repeat on
    // every call.
    core::RandomGenerator own(1);
    for (std::size_t i = 0; i < un; ++i)
      for (std::size_t c = 0; c < ud; ++c)
        if (drawn[c]) x[i * ud + c] = own.Next() * 2 - 1;
  }
  return result;
}

StressResult StressIteration(const std::vector<double> &D, int n, int d, std::vector<double> &x,
                             int maxIterations, double tolerance, int decimals, bool animation,
                             const ScalingCallbacks &callbacks) {
  StressResult result;
  std::vector<double> next;
  // The first pass measures the start and, when iterating, prepares its transform. Each later pass
  // measures the configuration swapped in and prepares the next one.
  double previous = StressPass(D, n, d, x, maxIterations > 0 ? &next : nullptr);
  result.Stress = previous;
  if (maxIterations <= 0) return result;
  for (int k = 1;; ++k) {
    // x takes the transform from the previous pass, so each reported stress belongs to the
    // configuration now in x.
    x.swap(next);
    const double stress = StressPass(D, n, d, x, &next);
    result.Stress = stress;
    result.Iterations = k;
    Say(callbacks, "Stress = " + Fixed(stress, decimals) + "     Iteration = " + std::to_string(k));
    if (animation) {
      Redraw(callbacks);
      Repaint(callbacks);
    } else {
      // Without animation, the map is repainted every 5 iterations and redrawn every 25.
      if (k % 5 == 0) Repaint(callbacks);
      if (k % 25 == 0) Redraw(callbacks);
    }
    if (Stopped(callbacks)) {
      result.Stopped = true;
      break;
    }
    // At least two iterations run. After that the loop ends at maxIterations, or when the stress
    // changes by less than the tolerance. Example: a tolerance value of 4 gives 0.0001, so
    // stresses of 0.12345 and 0.12340 end it.
    if (k >= 2 && (k >= maxIterations || std::fabs(stress - previous) < tolerance)) break;
    previous = stress;
  }
  return result;
}

std::string ComputeMap(ClusterState &state, int d, const ScalingOptions &options,
                       const ScalingCallbacks &callbacks) {
  MapState &maps = state.Maps;
  const int n = maps.N;
  core::RandomGenerator &random = core::ProgramRandom();
  // The generator is reseeded from the clock on each computation, and a seed text that parses then
  // overrides that seed. The seed in use is recorded for the history and the report.
  random.SeedFromClock();
  (d == 2 ? state.Map2DDone : state.Map3DDone) = true;
  const BusyWhileRunning busy(maps.Busy);
  const auto start = std::chrono::steady_clock::now();
  const double tolerance = ToleranceOf(options.ToleranceValue);

  uint32_t seed = random.Seed();
  uint32_t given = 0;
  if (!options.RandomSeed.empty() && ParseRandomSeed(options.RandomSeed, given)) {
    random.SetSeed(given);
    seed = given;
  }
  std::vector<double> &x = Configuration(maps, d);
  x.assign(std::size_t(n) * std::size_t(d), 0.0);
  // The random start is drawn even when the classical solution later replaces it.
  for (double &v : x) v = random.Next() * 10 - 5;  // item by item, its coordinates in order
  if (d == 2) Redraw(callbacks);

  if (options.Classic) {
    std::vector<double> classical;
    // If classical scaling fails, the random start is kept and a warning is shown, provided a
    // Warning callback is set.
    if (ClassicalScaling(maps.D, n, d, classical).Converged)
      x = std::move(classical);
    else if (callbacks.Warning)
      callbacks.Warning(ClassicalFailedMessage);
  }
  Redraw(callbacks);
  const StressResult stress = StressIteration(maps.D, n, d, x, options.MaxIterations, tolerance,
                                              options.ToleranceValue, options.Animation, callbacks);
  Redraw(callbacks);
  // RSQ is the square of the Pearson correlation between the dissimilarities and the map
  // distances.
  const double r = MapCorrelation(maps.D, n, d, x);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  maps.LastStress = stress.Stress;
  const std::string info = "Stress = " + Fixed(stress.Stress, 5) + "    RSQ = " + Fixed(r * r, 4) +
                           "  Time: " + Fixed(seconds, 1);
  Say(callbacks, info);
  InfoOf(maps, d) = info;
  (d == 2 ? maps.Rsq2DShowsMds : maps.Rsq3DShowsMds) = false;
  // Only random starts add an entry to the seed history.
  if (!options.Classic)
    AddToHistory(maps.SeedHistory, std::string(d == 2 ? "2D" : "3D") + " - Stress: " +
                                       Fixed(stress.Stress, 8) + "  Seed: " + std::to_string(seed));
  MapFigures &figures = FiguresOf(maps, d);
  // Resetting the figures clears any earlier optimiser results for this map.
  figures = MapFigures();
  figures.Computed = true;
  figures.Classical = options.Classic;
  figures.Seed = seed;
  figures.Iterations = stress.Iterations;
  figures.Stress = stress.Stress;
  figures.Rsq = r * r;
  return info;
}

double ThreeDimensionalStepBase(const std::vector<double> &x3, int n, int wheel2) {
  const double theta = wheel2 * M_PI / 180;
  const double cosine = std::cos(theta), sine = std::sin(theta);
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const double *p = x3.data() + std::size_t(i) * 3;
    // The coordinates are computed as Map3DPoints draws them, with x and z rounded. Example: a
    // largest drawn range of 400 gives a step base of 2.
    const double drawn[3] = {std::round(100 * (p[0] * cosine + p[1] * sine)),
                             100 * (p[1] * cosine - p[0] * sine), std::round(100 * p[2])};
    for (int c = 0; c < 3; ++c) {
      if (i == 0 || drawn[c] < low[c]) low[c] = drawn[c];
      if (i == 0 || drawn[c] > high[c]) high[c] = drawn[c];
    }
  }
  return 0.005 * std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
}

std::vector<RsqPass> RsqPasses(int n, int d, double stepBase) {
  const std::vector<double> factors = d == 2
                                          ? std::vector<double>{1.0 / 3, 1.0 / 6, 0.1, 0.05, 0.02}
                                          : std::vector<double>{0.2, 0.1, 0.05, 0.02};
  std::vector<RsqPass> passes;
  for (std::size_t p = 0; p < factors.size(); ++p) {
    // The last two passes use a gain limit of 1e-5 when there are fewer than 31 items, and 1e-4
    // otherwise.
    const bool lastTwo = p + 2 >= factors.size();
    // For 2-D, the first three steps divide stepBase by 3, 6 and 10, and the rest use their
    // factor. Example: 3-D with base 2 gives steps 0.4, 0.2, 0.1 and 0.04.
    passes.push_back({d == 2 && p == 0   ? stepBase / 3
                      : d == 2 && p == 1 ? stepBase / 6
                      : d == 2 && p == 2 ? stepBase / 10
                                         : stepBase * factors[p],
                      lastTwo && n < 31 ? 1e-5 : 1e-4});
  }
  return passes;
}

double RunRsqPasses(const std::vector<double> &D, int n, int d, std::vector<double> &x,
                    const std::vector<RsqPass> &passes, int64_t &moves,
                    const ScalingCallbacks &callbacks) {
  const std::size_t un = std::size_t(n), ud = std::size_t(d);
  const int decimals = d == 2 ? 4 : 3;
  // Only the Y, YY and XY sums depend on the configuration, so a trial move updates just those
  // three from item i's changed distances.
  CorrelationSums sums = SumsOf(D, n, d, x);
  double best = sums.R();
  std::vector<double> current(un), trial(un);
  bool stop = false;
  auto moveText = [&](int places) {
    return "Move: " + std::to_string(moves) + "    RSQ = " + Fixed(best * best, places);
  };
  for (const RsqPass &pass : passes) {
    if (stop) break;
    double gain = 0;
    // A pass repeats rounds over all items until a round gains less correlation than its limit, or
    // until a stop is requested.
    do {
      // Fresh sums at every round, so that rounding in the updates does not drift.
      sums = SumsOf(D, n, d, x);
      const double roundStart = best;
      for (std::size_t i = 0; i < un && !stop; ++i) {
        // `moves` counts every item visited, whether or not it moves, and it keeps growing across
        // calls through MapState::MoveCounter.
        ++moves;
        bool changed = false;
        double *xi = x.data() + i * ud;
        const double *row = D.data() + i * un;
        for (std::size_t j = 0; j < un; ++j)
          current[j] = j == i ? 0 : Distance(xi, x.data() + j * ud, d);
        for (std::size_t c = 0; c < ud; ++c) {
          const double old = xi[c];
          bool accepted = false;
          // Each coordinate tries one step up, then one step down. The first trial that raises the
          // correlation is kept, and the other is then not tried.
          for (const double tried : {old + pass.Step, old - pass.Step}) {
            xi[c] = tried;
            double dy = 0, dyy = 0, dxy = 0;
            for (std::size_t j = 0; j < un; ++j) {
              if (j == i) continue;
              const double distance = Distance(xi, x.data() + j * ud, d);
              trial[j] = distance;
              dy += distance - current[j];
              dyy += distance * distance - current[j] * current[j];
              dxy += row[j] * (distance - current[j]);
            }
            CorrelationSums moved = sums;
            moved.Y += dy;
            moved.YY += dyy;
            moved.XY += dxy;
            const double r = moved.R();
            // A move is accepted only on a strict gain, so a round with no improvement ends the
            // pass.
            if (r > best) {
              best = r;
              sums = moved;
              for (std::size_t j = 0; j < un; ++j)
                if (j != i) current[j] = trial[j];
              accepted = changed = true;
              break;
            }
          }
          if (!accepted) xi[c] = old;
        }
        if (changed) {
          Redraw(callbacks);
          Say(callbacks, moveText(decimals));
          Repaint(callbacks);
        }
        stop = Stopped(callbacks);
      }
      gain = best - roundStart;
    } while (!stop && gain >= pass.Limit);
    Say(callbacks, moveText(3));
    // Re-centring after each pass shifts every item equally, so the distances and the correlation
    // are unchanged.
    CentreAxes(x, n, d);
    Redraw(callbacks);
  }
  return best;
}

std::string OptimiseRsq(ClusterState &state, int d, double stepBase,
                        const ScalingCallbacks &callbacks) {
  MapState &maps = state.Maps;
  std::vector<double> &x = Configuration(maps, d);
  // Without a computed configuration nothing runs, and the stored information text is returned.
  if (x.empty()) return InfoOf(maps, d);
  const BusyWhileRunning busy(maps.Busy);
  maps.BestR = RunRsqPasses(maps.D, maps.N, d, x, RsqPasses(maps.N, d, stepBase), maps.MoveCounter,
                            callbacks);
  const std::string info = "RSQ = " + Fixed(maps.BestR * maps.BestR, 4);
  Say(callbacks, info);
  InfoOf(maps, d) = info;
  (d == 2 ? maps.Rsq2DShowsMds : maps.Rsq3DShowsMds) = true;
  MapFigures &figures = FiguresOf(maps, d);
  figures.Optimised = true;
  figures.OptimisedRsq = maps.BestR * maps.BestR;
  figures.Moves = maps.MoveCounter;
  return info;
}

std::string RunMdsAgain(ClusterState &state, int d, const ScalingOptions &options,
                        const ScalingCallbacks &callbacks) {
  MapState &maps = state.Maps;
  std::vector<double> &x = Configuration(maps, d);
  if (x.empty()) return InfoOf(maps, d);
  const BusyWhileRunning busy(maps.Busy);
  // The stress iteration continues from the current configuration, an optimised one included,
  // without a new start or seed.
  const StressResult stress = StressIteration(maps.D, maps.N, d, x, options.MaxIterations,
                                              ToleranceOf(options.ToleranceValue),
                                              options.ToleranceValue, options.Animation, callbacks);
  Redraw(callbacks);
  maps.LastStress = stress.Stress;
  const double r = MapCorrelation(maps.D, maps.N, d, x);
  const std::string info =
      "Stress = " + Fixed(stress.Stress, options.ToleranceValue) + "    RSQ = " + Fixed(r * r, 4);
  Say(callbacks, info);
  InfoOf(maps, d) = info;
  (d == 2 ? maps.Rsq2DShowsMds : maps.Rsq3DShowsMds) = false;
  return info;
}

}  // namespace kelvanor::cluster

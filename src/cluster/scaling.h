#pragma once

// The concept maps: reading the map data, the classical (Torgerson) start, the stress iteration
// (SMACOF with unit weights, Kruskal's stress-1), RSQ and the RSQ optimiser. The pages and the
// batch mode call these; what they show goes through the callbacks. No Qt here.
//
// Configurations are row-major n x d vectors (item i in row i - 1).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cluster/cluster_state.h"

namespace kelvanor::cluster {

// The options of the "Multidimensional scaling options" group.
struct ScalingOptions {
  int ToleranceValue = 6;   // the tolerance is 10^-ToleranceValue
  int MaxIterations = 500;  // 0: no iteration
  bool Classic = true;      // "Classical scaling", else "Randomized location"
  bool Animation = false;   // redraw at every iteration
  std::string RandomSeed;   // empty: the clock's seed
};

// How a computation talks to its page. Every member may be empty.
struct ScalingCallbacks {
  std::function<void(const std::string &)> Info;     // the InfoPanel text
  std::function<void()> Repaint;                     // InfoPanel repainted, messages processed
  std::function<void()> Redraw;                      // the charts redrawn from the configuration
  std::function<bool()> StopRequested;               // Esc
  std::function<void(const std::string &)> Warning;  // a message for the person
};

inline constexpr const char *ClassicalFailedMessage =
    "The classical scaling did not converge; a random start is used.";

// Reads "DATA.MAP" and "DATA.CLU" of `folder` into state.Maps: D (absolute values, mirrored), the
// map texts (item texts, then the merge lines), n. Clears the seed history, sets ClusterCount
// from DefaultClusterCount (at least 1) with the membership, sets MapDataLoaded and clears the
// map flags. A bad file throws std::runtime_error naming the file and the line; the state is
// then left as it was.
void ReadMapData(ClusterState &state, const std::string &folder);

// The tolerance 10^-value as 1.0 multiplied `value` times by 0.1.
double ToleranceOf(int value);

// `RandomSeed`'s text as a generator seed: an optional sign and digits, taken modulo 2^32.
// Nothing for an empty or malformed text.
bool ParseRandomSeed(const std::string &text, uint32_t &seed);

// Kruskal's stress-1 of configuration x (n x d) against D: sqrt(sum (dist - D)^2 / sum dist^2)
// over the pairs; 0 when every distance is 0.
double Stress(const std::vector<double> &D, int n, int d, const std::vector<double> &x);

// The Pearson correlation between D and the map distances over the pairs i < j with n div 2
// further (0, 0) pairs; 0 when either variance is 0. RSQ is its square.
double MapCorrelation(const std::vector<double> &D, int n, int d, const std::vector<double> &x);

// The classical start: the eigenvectors of the doubly centred -D^2/2 that belong to its d
// algebraically largest eigenvalues, each scaled so that its component of largest magnitude
// (lowest index on ties) is 1. A dimension whose eigenvalue is not above 0 is drawn uniform in
// [-1, 1) from a generator of its own seeded with 1. False when the eigen-solver fails (x is
// then untouched).
struct ClassicalResult {
  bool Converged = false;
  std::vector<double> Eigenvalues;  // largest first
};
ClassicalResult ClassicalScaling(const std::vector<double> &D, int n, int d,
                                 std::vector<double> &x);

// The stress iteration from x: Guttman transforms until the stress changes by less than
// `tolerance` (tested from the second iteration on), `maxIterations` is reached or the stop
// request is set. Shows "Stress = <stress with decimals>     Iteration = <k>".
struct StressResult {
  double Stress = 0;
  int Iterations = 0;
  bool Stopped = false;
};
StressResult StressIteration(const std::vector<double> &D, int n, int d, std::vector<double> &x,
                             int maxIterations, double tolerance, int decimals, bool animation,
                             const ScalingCallbacks &callbacks);

// Computes the d-dimensional map (d = 2 or 3) into state.Maps as the page does: the program's
// generator seeded from the clock, the random start (RandomSeed when given), the classical
// start when chosen, the stress iteration, the information text and the seed history entry.
// Sets the page's done-flag. Returns the information text.
std::string ComputeMap(ClusterState &state, int d, const ScalingOptions &options,
                       const ScalingCallbacks &callbacks);

// The base of the 3-D optimiser's steps: 0.005 times the largest range of the drawn coordinates
// (x100, after the rotation by `wheel2` degrees).
double ThreeDimensionalStepBase(const std::vector<double> &x3, int n, int wheel2);

// One click on the RSQ panel reading "RSQ": the optimiser's passes on the d-dimensional map.
// `stepBase` is R for d = 2 and the 3-D base above for d = 3. Returns the final information text
// ("RSQ = ...").
std::string OptimiseRsq(ClusterState &state, int d, double stepBase,
                        const ScalingCallbacks &callbacks);

// The optimiser of a configuration, for the page and the tests: the passes with the given steps
// and limits, trial moves scored with running sums (O(n) per trial). `moves` counts the visits.
// Returns the best correlation.
struct RsqPass {
  double Step;
  double Limit;
};
std::vector<RsqPass> RsqPasses(int n, int d, double stepBase);
double RunRsqPasses(const std::vector<double> &D, int n, int d, std::vector<double> &x,
                    const std::vector<RsqPass> &passes, int64_t &moves,
                    const ScalingCallbacks &callbacks);

// A click on the panel reading "MDS": the stress iteration again from the current configuration.
// Returns the information text ("Stress = ...    RSQ = ...").
std::string RunMdsAgain(ClusterState &state, int d, const ScalingOptions &options,
                        const ScalingCallbacks &callbacks);

// Fixed notation with `decimals` decimals ("%.*f").
std::string Fixed(double value, int decimals);

}  // namespace kelvanor::cluster

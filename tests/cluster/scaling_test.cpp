// The concept maps' computations against figures made outside the program: R's cmdscale for the
// classical start (tests/data/cluster/classical_reference.R) and a numpy SMACOF for the stress
// iteration and RSQ (tests/data/cluster/maps_reference.py), plus the reading of the map data
// and the RSQ optimiser's running sums against a full recomputation.

#include "cluster/scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cluster/cluster_files.h"
#include "cluster/map_display.h"
#include "cluster/work_folder.h"
#include "core/file_io.h"

namespace kelvanor::cluster {
namespace {

namespace fs = std::filesystem;

// Reads the data root from KELVANOR_TEST_DATA. When the variable is unset it falls back to the
// relative "tests/data", which only resolves when the tests run from the source root. Every
// fixture is read from the "cluster" folder beneath that root.
fs::path DataFolder() {
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  return fs::path(data ? data : "tests/data") / "cluster";
}

// Expands a strict upper triangle, given row by row, into a full row-major n×n symmetric matrix
// with a zero diagonal. upper must hold n(n-1)/2 values. For n = 3 and {a, b, c}: D[0][1] =
// D[1][0] = a, D[0][2] = D[2][0] = b, D[1][2] = D[2][1] = c.
std::vector<double> Full(int n, const std::vector<double> &upper) {
  std::vector<double> D(std::size_t(n * n), 0.0);
  std::size_t k = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      D[std::size_t(i * n + j)] = D[std::size_t(j * n + i)] = upper[k++];
  return D;
}

// Reads doubles until the first token that does not parse. Any text after that token is dropped
// without an error.
std::vector<double> Numbers(std::istringstream &in) {
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// Points collects the "x" lines in file order. It is compared element for element with the
// row-major N×Dimensions output of ClassicalScaling.
struct ClassicalCase {
  int N = 0, Dimensions = 0;
  std::vector<double> D, Eigenvalues, Points;
};

// Each "case name N dims" line starts a new case, and later "D", "eig" and "x" lines fill the most
// recent one. A case line must therefore come before its data. A name seen twice overwrites the
// earlier case. Lines of any other kind are ignored. A missing file yields an empty map, which the
// first test's count check then catches.
std::map<std::string, ClassicalCase> ClassicalCases() {
  std::map<std::string, ClassicalCase> cases;
  std::ifstream in(DataFolder() / "classical_expected.txt");
  ClassicalCase *current = nullptr;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "case") {
      std::string name;
      ClassicalCase c;
      fields >> name >> c.N >> c.Dimensions;
      // The pointer into the std::map stays valid as later cases are inserted, because map
      // insertions never move existing elements.
      current = &(cases[name] = c);
    } else if (kind == "D") {
      // The D line holds only the upper triangle, so N must already be known from the case line.
      current->D = Full(current->N, Numbers(fields));
    } else if (kind == "eig") {
      current->Eigenvalues = Numbers(fields);
    } else if (kind == "x") {
      for (double v : Numbers(fields)) current->Points.push_back(v);
    }
  }
  return cases;
}

// Only N, D and Texts are set from the file. Every other MapState field keeps its default, so each
// test starts from a map that has never been computed.
MapState ReadFixtureMap(const std::string &name) {
  const MapFile file = ReadMapFile((DataFolder() / name).string());
  MapState maps;
  maps.N = file.N;
  maps.D = Full(file.N, file.Values);
  maps.Texts = file.Texts;
  return maps;
}

// Each reference case checks every eigenvalue within 1e-9 and, apart from pentagon, every
// coordinate within 1e-8. The flattened point lists must match in length before they are compared
// element by element.
TEST(ClassicalScaling, EqualsCmdscaleScaledPoints) {
  const auto cases = ClassicalCases();
  ASSERT_EQ(cases.size(), 5u);
  for (const auto &[name, c] : cases) {
    std::vector<double> x;
    const ClassicalResult result = ClassicalScaling(c.D, c.N, c.Dimensions, x);
    ASSERT_TRUE(result.Converged) << name;
    ASSERT_EQ(result.Eigenvalues.size(), std::size_t(c.Dimensions)) << name;
    for (int k = 0; k < c.Dimensions; ++k)
      EXPECT_NEAR(result.Eigenvalues[std::size_t(k)], c.Eigenvalues[std::size_t(k)], 1e-9)
          << name << " eigenvalue " << k + 1;
    if (name == "pentagon") continue;  // a double eigenvalue: the axes are not unique
    ASSERT_EQ(x.size(), c.Points.size()) << name;
    for (std::size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k], c.Points[k], 1e-8) << name << k;
  }
}

TEST(ClassicalScaling, NegativeEigenvalueNeverBecomesAnAxisAndZeroOnesAreDrawn) {
  const ClassicalCase c = ClassicalCases().at("noneuclidean");
  std::vector<double> x;
  const ClassicalResult result = ClassicalScaling(c.D, c.N, 2, x);
  // The second axis belongs to 2.42, not to the larger magnitude -3.10.
  EXPECT_NEAR(result.Eigenvalues[1], 2.42, 1e-9);

  // Three items on a 3-D map: the third eigenvalue is 0 and its axis is drawn in [-1, 1) by a
  // generator of its own, the same every time.
  const std::vector<double> three = Full(3, {1, 1, 1});
  // Three equidistant items placed in three dimensions. Two separate calls must give identical
  // output, which shows that the draw for the zero eigenvalue does not depend on earlier calls.
  std::vector<double> a, b;
  ClassicalScaling(three, 3, 3, a);
  ClassicalScaling(three, 3, 3, b);
  EXPECT_EQ(a, b);
  for (int i = 0; i < 3; ++i) {
    // The output is row-major n×d, so index i*3+2 is item i's third coordinate, the one drawn at
    // random.
    EXPECT_GE(a[std::size_t(i * 3 + 2)], -1);
    EXPECT_LT(a[std::size_t(i * 3 + 2)], 1);
  }
}

TEST(Stress, HandWorkedSquareAndAPlanarConfigurationThatConverges) {
  // The unit square's corners against dissimilarities all 1: the diagonals are sqrt(2) long, so
  // stress-1 = sqrt(2 (sqrt 2 - 1)^2 / 8) = (sqrt 2 - 1) / 2.
  const std::vector<double> ones = Full(4, {1, 1, 1, 1, 1, 1});
  EXPECT_NEAR(Stress(ones, 4, 2, {0, 0, 1, 0, 0, 1, 1, 1}), (std::sqrt(2.0) - 1) / 2, 1e-15);
  // With every point at the origin, every map distance is zero. The expected result is exactly
  // 0.0, not the outcome of dividing by a zero sum.
  EXPECT_EQ(Stress(ones, 4, 2, std::vector<double>(8, 0.0)), 0.0);

  const ClassicalCase c = ClassicalCases().at("planar");
  std::vector<double> x;
  ClassicalScaling(c.D, c.N, 2, x);
  // Starting from the classical solution, up to 500 iterations with tolerance 1e-9 are expected to
  // bring this case's stress below 1e-5.
  const StressResult result = StressIteration(c.D, c.N, 2, x, 500, 1e-9, 9, false, {});
  EXPECT_LT(result.Stress, 1e-5);
}

TEST(Stress, IterationLimitsAndTheStopRequest) {
  const MapState maps = ReadFixtureMap("fortune_jaccard.map");
  std::vector<double> start;
  ClassicalScaling(maps.D, maps.N, 2, start);
  struct Case {
    int Maximum;
    int Iterations;
  };
  // The end test starts at the second iteration, so a maximum of 1 makes two.
  for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 2}, Case{7, 7}}) {
    std::vector<double> x = start;
    const StressResult result = StressIteration(maps.D, maps.N, 2, x, c.Maximum, 0, 6, false, {});
    EXPECT_EQ(result.Iterations, c.Iterations) << c.Maximum;
    // With a maximum of 0 no update may touch the starting configuration.
    if (c.Maximum == 0) {
      EXPECT_EQ(x, start);
    }
    // The reported stress must belong to the configuration actually returned, to within 1e-15 of a
    // fresh recomputation.
    EXPECT_NEAR(result.Stress, Stress(maps.D, maps.N, 2, x), 1e-15);
  }
  std::vector<double> x = start;
  int asked = 0;
  std::vector<std::string> texts;
  ScalingCallbacks callbacks;
  // The stop callback answers true on its third call. The test expects the run to end with Stopped
  // set after three iterations, and with an Info line naming iteration 3.
  callbacks.StopRequested = [&] { return ++asked == 3; };
  callbacks.Info = [&](const std::string &t) { texts.push_back(t); };
  const StressResult stopped =
      StressIteration(maps.D, maps.N, 2, x, 500, 1e-6, 6, false, callbacks);
  EXPECT_TRUE(stopped.Stopped);
  EXPECT_EQ(stopped.Iterations, 3);
  EXPECT_EQ(texts.back().substr(0, 9), "Stress = ");
  EXPECT_NE(texts.back().find("     Iteration = 3"), std::string::npos);
}

// The expected iteration count, stress and RSQ of one reference SMACOF run.
struct Smacof {
  int Iterations;
  double Stress, Rsq;
};

// Only "mds name d iterations stress rsq" lines are used. The key joins the name and the
// dimension, so "classical" in 2-D is "classical2". A repeated key keeps the last line.
std::map<std::string, Smacof> SmacofFigures() {
  std::map<std::string, Smacof> figures;
  std::ifstream in(DataFolder() / "maps_expected.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind, name;
    int d = 0;
    Smacof s{};
    fields >> kind;
    if (kind != "mds") continue;
    fields >> name >> d >> s.Iterations >> s.Stress >> s.Rsq;
    figures[name + std::to_string(d)] = s;
  }
  return figures;
}

TEST(ComputeMap, EqualsAnIndependentSmacofFromBothStarts) {
  const auto expected = SmacofFigures();
  struct Case {
    const char *Name;
    int D;
    bool Classic;
    const char *Seed;
    int MaxIterations;
  };
  // Classical starts in 2-D and 3-D, a random start from seed "12345", and a classical start with
  // no iterations. The last one is looked up as "classical02".
  for (const Case c :
       {Case{"classical", 2, true, "", 500}, Case{"classical", 3, true, "", 500},
        Case{"seed12345", 2, false, "12345", 500}, Case{"classical0", 2, true, "", 0}}) {
    ClusterState state;
    state.Maps = ReadFixtureMap("fortune_jaccard.map");
    ScalingOptions options;
    options.Classic = c.Classic;
    options.RandomSeed = c.Seed;
    options.MaxIterations = c.MaxIterations;
    const std::string info = ComputeMap(state, c.D, options, {});
    const Smacof &want = expected.at(c.Name + std::to_string(c.D));
    const MapFigures &got = c.D == 2 ? state.Maps.Figures2D : state.Maps.Figures3D;
    EXPECT_EQ(got.Iterations, want.Iterations) << c.Name << c.D;
    EXPECT_NEAR(got.Stress, want.Stress, 1e-9) << c.Name << c.D;
    EXPECT_NEAR(got.Rsq, want.Rsq, 1e-9) << c.Name << c.D;
    // rfind(prefix, 0) == 0 is a starts-with test. The info line must open with the stress to 5
    // decimals and the RSQ to 4 decimals, followed by "  Time: ".
    EXPECT_EQ(info.rfind("Stress = " + Fixed(want.Stress, 5) + "    RSQ = " + Fixed(want.Rsq, 4) +
                             "  Time: ",
                         0),
              0u)
        << info;
    EXPECT_TRUE(c.D == 2 ? state.Map2DDone : state.Map3DDone);
    // Only random starts enter the seed history.
    if (c.Classic) {
      EXPECT_TRUE(state.Maps.SeedHistory.empty());
    } else {
      ASSERT_EQ(state.Maps.SeedHistory.size(), 1u);
      // The history entry gives the stress to 8 decimals, followed by the seed text as parsed.
      EXPECT_EQ(state.Maps.SeedHistory[0],
                "2D - Stress: " + Fixed(want.Stress, 8) + "  Seed: 12345");
    }
  }
}

TEST(ComputeMap, SameSeedSameMapAndOneHistoryEntry) {
  ClusterState state;
  state.Maps = ReadFixtureMap("fortune_jaccard.map");
  ScalingOptions options;
  options.Classic = false;
  options.RandomSeed = "-7";
  options.MaxIterations = 50;
  // The same seed run twice must give identical coordinates and add no second history entry.
  ComputeMap(state, 3, options, {});
  const std::vector<double> first = state.Maps.X3;
  ComputeMap(state, 3, options, {});
  EXPECT_EQ(state.Maps.X3, first);
  ASSERT_EQ(state.Maps.SeedHistory.size(), 1u);
  // Seed "-7" is kept modulo 2^32: 4294967296 - 7 = 4294967289.
  EXPECT_NE(state.Maps.SeedHistory[0].find("  Seed: 4294967289"), std::string::npos);
}

TEST(RandomSeed, SignAndDigitsModulo2To32) {
  struct Case {
    const char *Text;
    bool Ok;
    uint32_t Seed;
  };
  // A seed is an optional sign followed by digits only, taken modulo 2^32. So "-1" gives 2^32 - 1
  // and "4294967296" wraps to 0. Empty text, a lone sign, a decimal point or a leading space are
  // all rejected.
  for (const Case c :
       {Case{"12345", true, 12345}, Case{"+1", true, 1}, Case{"-1", true, 4294967295u},
        Case{"4294967296", true, 0}, Case{"", false, 0}, Case{"-", false, 0}, Case{"1.5", false, 0},
        Case{" 3", false, 0}}) {
    uint32_t seed = 0;
    EXPECT_EQ(ParseRandomSeed(c.Text, seed), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(seed, c.Seed) << c.Text;
    }
  }
  // ToleranceOf(6) must equal 1e-6, printed to 9 decimals.
  EXPECT_EQ(Fixed(ToleranceOf(6), 9), "0.000001000");
}

TEST(Rsq, EqualDissimilaritiesHaveASpreadAndZeroVarianceGivesZero) {
  // All dissimilarities 1: the n div 2 added (0, 0) pairs give them a spread.
  const std::vector<double> ones = Full(4, {1, 1, 1, 1, 1, 1});
  // Pairs (1,1,1,1,1,1,0,0) against (1,1,s,s,1,1,0,0), s = sqrt 2.
  const double r = MapCorrelation(ones, 4, 2, {0, 0, 1, 0, 0, 1, 1, 1});
  const double s = std::sqrt(2.0);
  // The means over the eight pairs: the x side holds six 1s and two 0s, giving 6/8 = 0.75. The y
  // side holds four 1s, two s and two 0s, giving (4 + 2s)/8.
  const double mx = 6.0 / 8, my = (4 + 2 * s) / 8;
  double sxy = 0, sxx = 0, syy = 0;
  for (const auto &[a, b] : std::vector<std::pair<double, double>>{
           {1, 1}, {1, 1}, {1, s}, {1, s}, {1, 1}, {1, 1}, {0, 0}, {0, 0}}) {
    sxy += (a - mx) * (b - my);
    sxx += (a - mx) * (a - mx);
    syy += (b - my) * (b - my);
  }
  // The function must return the Pearson correlation r of the pairs, not its square.
  EXPECT_NEAR(r, sxy / std::sqrt(sxx * syy), 1e-12);
  // Every point at one place: no spread of the distances.
  EXPECT_EQ(MapCorrelation(ones, 4, 2, std::vector<double>(8, 2.0)), 0.0);
}

// The optimiser as the plain reading of its rule: every trial scored by a full recomputation.
double ReferenceOptimiser(const std::vector<double> &D, int n, int d, std::vector<double> &x,
                          const std::vector<RsqPass> &passes, int64_t &moves) {
  double best = MapCorrelation(D, n, d, x);
  // Each pass repeats full sweeps over the items until a sweep improves the best RSQ by less than
  // the pass's Limit.
  for (const RsqPass &pass : passes) {
    double gain = 0;
    do {
      const double start = best;
      for (int i = 0; i < n; ++i) {
        // A move is counted once per item per sweep, not once per coordinate. This is the count
        // that RunRsqPasses must reproduce.
        ++moves;
        for (int c = 0; c < d; ++c) {
          double &v = x[std::size_t(i * d + c)];
          const double old = v;
          // Tries +Step, then -Step, keeping the first one that strictly raises the RSQ. A tie is
          // rejected and the coordinate is restored.
          v = old + pass.Step;
          double r = MapCorrelation(D, n, d, x);
          if (r > best) {
            best = r;
            continue;
          }
          v = old - pass.Step;
          r = MapCorrelation(D, n, d, x);
          if (r > best) {
            best = r;
            continue;
          }
          v = old;
        }
      }
      gain = best - start;
    } while (gain >= pass.Limit);
    // After each pass, every axis is centred on the midpoint of its range. A range of [-1, 3] is
    // shifted by -1 to [-2, 2]. low and high start from item 0's value, so an empty range never
    // arises when n ≥ 1.
    for (int c = 0; c < d; ++c) {
      double low = x[std::size_t(c)], high = low;
      for (int i = 0; i < n; ++i) {
        low = std::min(low, x[std::size_t(i * d + c)]);
        high = std::max(high, x[std::size_t(i * d + c)]);
      }
      for (int i = 0; i < n; ++i) x[std::size_t(i * d + c)] -= (low + high) / 2;
    }
  }
  return best;
}

TEST(RsqOptimiser, RunningSumsMakeTheMovesOfAFullRecomputation) {
  MapState maps = ReadFixtureMap("fortune_jaccard.map");
  // Copies the top-left 30×30 block of the full matrix, reading rows with the full matrix's stride
  // maps.N.
  const int n = 30;  // the first 30 items
  std::vector<double> D(std::size_t(n * n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) D[std::size_t(i * n + j)] = maps.D[std::size_t(i * maps.N + j)];
  for (const int d : {2, 3}) {
    std::vector<double> x;
    ClassicalScaling(D, n, d, x);
    // Twenty stress iterations leave a start that is not RSQ-optimal, so the passes have room to
    // make moves.
    StressIteration(D, n, d, x, 20, 1e-6, 6, false, {});
    std::vector<double> reference = x;
    const std::vector<RsqPass> passes = RsqPasses(n, d, d == 2 ? 1.0 : 0.5);
    ASSERT_EQ(passes.size(), d == 2 ? 5u : 4u);
    EXPECT_EQ(passes.back().Limit, 1e-5);  // n < 31
    // Both counters start at 10, which checks that the optimisers add to an existing count rather
    // than reset it.
    int64_t movesFast = 10, movesFull = 10;
    const double before = MapCorrelation(D, n, d, x);
    const double fast = RunRsqPasses(D, n, d, x, passes, movesFast, {});
    const double full = ReferenceOptimiser(D, n, d, reference, passes, movesFull);
    EXPECT_GT(fast, before);
    // Equal RSQ, equal move counts and coordinates equal to 1e-12 show that the running sums made
    // exactly the same accept or reject choice at every trial.
    EXPECT_NEAR(fast, full, 1e-12);
    EXPECT_EQ(movesFast, movesFull);
    for (std::size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k], reference[k], 1e-12);
    EXPECT_NEAR(fast, MapCorrelation(D, n, d, x), 1e-12);
  }
}

TEST(RsqOptimiser, TogglesWithTheStressIteration) {
  ClusterState state;
  state.Maps = ReadFixtureMap("fortune_jaccard.map");
  ScalingOptions options;
  options.MaxIterations = 50;
  ComputeMap(state, 2, options, {});
  double radius = 0;
  // Computing the 2-D points at 180 degrees also fills radius, which OptimiseRsq takes as an
  // argument.
  Map2DPoints(state.Maps, {}, 180, radius);
  const int64_t movesBefore = state.Maps.MoveCounter;
  const std::string info = OptimiseRsq(state, 2, radius, {});
  EXPECT_EQ(info, "RSQ = " + Fixed(state.Maps.Figures2D.OptimisedRsq, 4));
  EXPECT_GT(state.Maps.Figures2D.OptimisedRsq, state.Maps.Figures2D.Rsq);
  // Five passes of at least one sweep each add at least 5·N moves.
  EXPECT_GE(state.Maps.MoveCounter, movesBefore + state.Maps.N * 5);
  // The flag is set after OptimiseRsq and cleared again by RunMdsAgain.
  EXPECT_TRUE(state.Maps.Rsq2DShowsMds);
  const std::string again = RunMdsAgain(state, 2, options, {});
  EXPECT_EQ(again.rfind("Stress = ", 0), 0u);
  EXPECT_NE(again.find("    RSQ = "), std::string::npos);
  EXPECT_FALSE(state.Maps.Rsq2DShowsMds);
}

TEST(MapData, ReadsTheWorkingFilesAndNamesABadLine) {
  const fs::path folder = fs::temp_directory_path() / "kelvanor-map-data-test";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string f = folder.string() + "/";
  // Three items with the upper triangle (1,2) = 0.5, (1,3) = -0.25 and (2,3) = 1, written to the
  // working folder under the map and cluster file names.
  WriteLines(f + MapFileName, {"3", "A", "B", "C", "0.5", "-0.25", "1"});
  WriteLines(f + ClusterFileName, {"3", "B", "A", "C", "1 2", "1 3"});
  ClusterState state;
  state.ItemTexts = {"A", "B", "C"};
  state.Merges = {{1, 2, 0.5}, {1, 3, 0.25}};
  state.LeafOrder = {2, 1, 3};
  state.DefaultClusterCount = 2;
  // Earlier seed history, a move count and a finished 2-D map are set up first, to see which of
  // them the read resets and which it keeps.
  state.Maps.SeedHistory = {"old"};
  state.Maps.MoveCounter = 99;
  state.Map2DDone = true;
  ReadMapData(state, f);
  EXPECT_TRUE(state.MapDataLoaded);
  EXPECT_FALSE(state.Map2DDone);
  EXPECT_EQ(state.Maps.N, 3);
  // Dissimilarity takes 1-based item numbers and reads the matrix symmetrically.
  EXPECT_EQ(state.Maps.Dissimilarity(1, 3), 0.25);  // absolute value
  EXPECT_EQ(state.Maps.Dissimilarity(3, 1), 0.25);
  EXPECT_EQ(state.Maps.Dissimilarity(2, 3), 1.0);
  EXPECT_EQ(state.Maps.Texts, (std::vector<std::string>{"A", "B", "C", "1 2", "1 3"}));
  EXPECT_TRUE(state.Maps.SeedHistory.empty());
  EXPECT_EQ(state.Maps.MoveCounter, 99);
  // The cluster count comes from DefaultClusterCount, and membership gets one entry per item.
  EXPECT_EQ(state.ClusterCount, 2);
  EXPECT_EQ(state.Membership.size(), 3u);

  struct Bad {
    std::vector<std::string> Lines;
    const char *Message;
  };
  for (const Bad &bad :
       {Bad{{"3", "A", "B", "C", "0.5", "x", "1"}, "DATA.MAP, line 6"},
        Bad{{"3", "A", "B", "C", "0.5"}, "DATA.MAP, line 6"}, Bad{{"-2"}, "DATA.MAP, line 1"}}) {
    WriteLines(f + MapFileName, bad.Lines);
    try {
      ReadMapData(state, f);
      ADD_FAILURE() << bad.Message;
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(std::string(e.what()).rfind(bad.Message, 0), 0u) << e.what();
    }
    // A failed read must leave the previously loaded data untouched.
    EXPECT_EQ(state.Maps.N, 3);  // left as it was
    EXPECT_EQ(state.Maps.Texts.size(), 5u);
  }
  fs::remove_all(folder);
}

TEST(MapDisplay, WheelsFlipAndDepth) {
  MapState maps;
  maps.N = 2;
  maps.Texts = {"A", "B"};
  maps.X2 = {3, 4, -1, 0};
  maps.X3 = {0.011, 0.02, 0.5, 1, 0, -0.004};
  double radius = 0;
  const auto still = Map2DPoints(maps, {1, 2}, 0, radius);
  // The radius is the largest distance from the origin: |(3, 4)| = 5 beats |(-1, 0)| = 1.
  EXPECT_EQ(radius, 5);
  const auto turned = Map2DPoints(maps, {1, 2}, 180, radius);
  // Half a turn mirrors through the origin.
  EXPECT_NEAR(turned[0].X, -3, 1e-12);
  EXPECT_NEAR(turned[0].Y, -4, 1e-12);
  EXPECT_EQ(turned[1].Cluster, 2);
  EXPECT_EQ(turned[1].Label, "B");
  const auto quarter = Map2DPoints(maps, {}, 90, radius);
  EXPECT_NEAR(quarter[0].X, 4, 1e-12);   // x = a cos + b sin
  EXPECT_NEAR(quarter[0].Y, -3, 1e-12);  // y = b cos - a sin

  // The fixture's numbers imply a scale of 100: 0.011 gives 1.1, rounded to 1 for X; 0.02 gives 2;
  // 0.5 gives 50; and -0.004 gives -0.4, rounded to a signed zero.
  const auto three = Map3DPoints(maps, {}, 0);
  EXPECT_EQ(three[0].X, 1);  // round(1.1)
  EXPECT_NEAR(three[0].Y, 2, 1e-12);
  EXPECT_EQ(three[0].Z, 50);
  EXPECT_EQ(three[1].Z, -0.0);

  // Each point's coordinates (a, b, c) become (b, c, a), as the expected X3 shows for both points.
  EXPECT_EQ(FlipAxes(maps, 0), 181);
  EXPECT_EQ(maps.X3, (std::vector<double>{0.02, 0.5, 0.011, 0, -0.004, 1}));

  EXPECT_EQ(DepthForZoom(0, 20), 1);  // 31 div 30
  EXPECT_EQ(DepthForZoom(0, 100), 3);
  // DepthForZoom(-200, 100) must give 10.
  EXPECT_EQ(DepthForZoom(-200, 100), 10);
  EXPECT_EQ(ZoomResetHalfRange(0), 1);
  EXPECT_NEAR(ZoomResetHalfRange(2), 2.2, 1e-15);
}

}  // namespace
}  // namespace kelvanor::cluster

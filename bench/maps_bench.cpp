// The concept maps and the correspondence analysis, without drawing: the classical start and the
// stress iteration (500 iterations at most, tolerance 1e-6) for 500 and 2,000 items on the
// Jaccard dissimilarities of the counting benchmark's corpus and on a random configuration's
// distances; the RSQ optimiser's passes for 500 items in two dimensions; the correspondence
// analysis of a 5,000 x 50 table. Arguments: [megabytes of corpus (20)] [folder] [bench data].
// Times are processor seconds of this process.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "bench_data.h"
#include "cluster/correspondence.h"
#include "cluster/scaling.h"
#include "cluster/similarity.h"
#include "corpus_generator.h"
#include "engine/counting_run.h"

namespace fs = std::filesystem;
using namespace kelvanor;

namespace {

// Opens the corpus into the session and runs the word count, which fills
// session.Engine.RecordRows; CorpusDissimilarities reads those rows, so this must run first.
void Count(app::Session &session, const bench::Corpus &corpus, const fs::path &data,
           const fs::path &work) {
  bench::OpenCorpus(session, corpus, work);
  app::Options options = bench::CorpusCountOptions(data, work);
  app::UserInterface ui;
  engine::CountWords(session, options, ui);
}

// 1 - Jaccard of the `n` items found in most records, as an n x n matrix.
std::vector<double> CorpusDissimilarities(const app::Session &session, int n) {
  const std::vector<std::string> items = bench::TopItems(session, std::size_t(n));
  // TopItems can return fewer than `n` items, so the pair counter and the matrix are sized by the
  // `m` items actually found.
  const int m = int(items.size());
  cluster::PairCounter counter(m, cluster::SimilarityCoefficient::Jaccard, 0);
  cluster::CountPairs(session.Engine.RecordRows, items, counter, {});
  std::vector<double> values =
      cluster::Coefficients(counter, cluster::SimilarityCoefficient::Jaccard);
  // Turns each Jaccard similarity into a dissimilarity and sets the diagonal to 0; for example, a
  // coefficient of 0.25 becomes 0.75.
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      double &v = values[std::size_t(i) * std::size_t(m) + std::size_t(j)];
      v = i == j ? 0 : 1 - v;
    }
  return values;
}

// Places `n` points uniformly in the cube from -5 to 5 in three dimensions, with a fixed seed so
// that every run gets the same points, and returns their Euclidean distances as a row-major n x n
// matrix.
std::vector<double> RandomConfigurationDistances(int n) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> u(-5, 5);
  std::vector<double> x(std::size_t(n) * 3);
  for (double &v : x) v = u(random);
  std::vector<double> D(std::size_t(n) * std::size_t(n), 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      double s = 0;
      for (int c = 0; c < 3; ++c) {
        const double d = x[std::size_t(i * 3 + c)] - x[std::size_t(j * 3 + c)];
        s += d * d;
      }
      // Writes both halves of the matrix from one computed pair; the diagonal keeps its initial 0.
      D[std::size_t(i) * n + j] = D[std::size_t(j) * n + i] = std::sqrt(s);
    }
  return D;
}

// Times classical scaling on its own, then the whole 2-D map; the two times come from one
// processor clock started once.
void TimeMap(const char *what, const std::vector<double> &D, int n, double target) {
  cluster::ClusterState state;
  state.Maps.N = n;
  state.Maps.D = D;
  // Gives one label to each item, so the map state holds `n` texts beside its `n` x `n` distances.
  state.Maps.Texts.assign(std::size_t(n), "ITEM");
  const double start = bench::ProcessSeconds();
  std::vector<double> x;
  cluster::ClassicalScaling(D, n, 2, x);
  const double classical = bench::ProcessSeconds() - start;
  cluster::ScalingOptions options;
  cluster::ComputeMap(state, 2, options, {});
  // Leaves out the separate classical run; the per-iteration figure then also takes the classical
  // time off the map's own time, e.g. (2.0 - 0.5) s over 300 iterations gives 5 ms.
  const double total = bench::ProcessSeconds() - start - classical;
  const int iterations = state.Maps.Figures2D.Iterations;
  std::printf(
      "%s, n = %d: classical start %.3f s; whole 2-D map %.3f s (target %.1f), "
      "%d iterations, %.2f ms per iteration\n",
      what, n, classical, total, target, iterations,
      iterations ? (total - classical) / iterations * 1000 : 0.0);
}

}  // namespace

int main(int argc, char **argv) {
  // The size is in decimal megabytes; MakeCorpus receives it times 1,000,000 bytes.
  const uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20;
  const fs::path folder = bench::CorpusFolder(argc > 2 ? argv[2] : nullptr, "kelvanor-maps-bench");
  const fs::path data = FindBenchData(argc > 3 ? argv[3] : nullptr);
  const bench::Corpus corpus = bench::MakeCorpus(data, folder, megabytes * 1000000);
  const fs::path work = folder / "maps-work";
  fs::create_directories(work);
  app::Session session;
  Count(session, corpus, data, work);
  std::printf("Corpus %s: %u records\n", corpus.Path.c_str(), corpus.Records);
  // Each size runs on both kinds of distance, with a target of 0.5 s at 500 items and 10 s at
  // 2,000.
  for (const int n : {500, 2000}) {
    TimeMap("corpus 1 - Jaccard", CorpusDissimilarities(session, n), n, n == 500 ? 0.5 : 10);
    TimeMap("random configuration", RandomConfigurationDistances(n), n, n == 500 ? 0.5 : 10);
  }

  {
    const int n = 500;
    cluster::ClusterState state;
    state.Maps.N = n;
    state.Maps.D = CorpusDissimilarities(session, n);
    state.Maps.Texts.assign(std::size_t(n), "ITEM");
    cluster::ScalingOptions options;
    cluster::ComputeMap(state, 2, options, {});
    // The radius is the largest distance of a mapped point from the origin; X2 holds the points as
    // interleaved x, y pairs.
    double radius = 0;
    for (int i = 0; i < n; ++i)
      radius = std::max(radius, std::hypot(state.Maps.X2[std::size_t(2 * i)],
                                           state.Maps.X2[std::size_t(2 * i + 1)]));
    const double start = bench::ProcessSeconds();
    // Starts from the map ComputeMap just made; its RSQ is printed beside the optimised one.
    cluster::OptimiseRsq(state, 2, radius, {});
    std::printf(
        "RSQ optimiser, five passes, n = %d (2-D): %.3f s (target 1.0), RSQ %.4f -> %.4f, "
        "%lld visits\n",
        n, bench::ProcessSeconds() - start, state.Maps.Figures2D.Rsq,
        state.Maps.Figures2D.OptimisedRsq, static_cast<long long>(state.Maps.MoveCounter));
  }

  {
    cluster::CorrespondenceTable table;
    std::mt19937 random(3);
    for (int i = 0; i < 5000; ++i) table.Words.push_back("W" + std::to_string(i));
    for (int j = 0; j < 50; ++j) table.Groups.push_back("G" + std::to_string(j));
    // Fills the 5,000 x 50 table row by row, so k % 50 is the column. Each count is 0 to 6, with 1
    // added in the first column, which keeps that column's counts between 1 and 7.
    for (int k = 0; k < 5000 * 50; ++k)
      table.Counts.push_back(double(random() % 7 + (k % 50 == 0)));
    const double start = bench::ProcessSeconds();
    const cluster::CorrespondenceResult result = cluster::RunCorrespondence(table);
    std::printf("correspondence analysis 5,000 x 50: %.3f s (target 0.2), %d axes\n",
                bench::ProcessSeconds() - start, result.Axes);
  }
  return 0;
}

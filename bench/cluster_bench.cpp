// Cluster analysis figures on the counting benchmark's corpus: the row pass (pair counting) with
// about 2,000 items "By record" and "Window of n words" (n = 5), the coefficients and the writing
// of "CROSS.DAT" and "DATA.MAP" for n = 2,000, the agglomeration with the leaf order and the four
// tree files for n = 2,000 and 5,000 (corpus and tied random matrices), the literal scan's time
// against the fast search at n = 2,000, and the peak memory for n = 5,000. Last, (f) the chart
// file: a chart of 100 series x 10,000 points written and read back.
//
//   cluster_bench [MEGABYTES [FOLDER [TESTDATA]]]   (default 100 MB, as the counting benchmark)
//   cluster_bench chart                             (the chart file's figure alone)
//
// Times are processor seconds of this process (file writes included as far as they cost it).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "bench_data.h"
#include "cluster/chart_file.h"
#include "cluster/cluster_files.h"
#include "cluster/clustering.h"
#include "cluster/dendrogram_text.h"
#include "cluster/similarity.h"
#include "core/file_io.h"
#include "corpus_generator.h"
#include "engine/counting_run.h"

namespace fs = std::filesystem;
using namespace kelvanor;

namespace {

// A counting run over the corpus with the given co-occurrence unit.
void Count(app::Session &session, const bench::Corpus &corpus, const fs::path &data,
           const fs::path &work, int occurrence) {
  bench::OpenCorpus(session, corpus, work);
  // Every counted word is an item: enough to choose 5,000 from.
  app::Options options = bench::CorpusCountOptions(data, work);
  options.OccIndicator = occurrence;
  options.WindowWord = 5;
  app::UserInterface ui;
  engine::CountWords(session, options, ui);
}

double RowPass(const app::Session &session, const std::vector<std::string> &items,
               cluster::PairCounter &counter) {
  const double start = bench::ProcessSeconds();
  cluster::CountPairs(session.Engine.RecordRows, items, counter, {});
  return bench::ProcessSeconds() - start;
}

// Clustering, leaf order and the four files; returns seconds.
double ClusterAndWrite(std::vector<double> values, const std::vector<std::string> &items,
                       bool distance, const fs::path &work) {
  const int n = static_cast<int>(items.size());
  const double start = bench::ProcessSeconds();
  const std::vector<cluster::Merge> merges = cluster::Agglomerate(values, n, distance);
  const std::vector<int> leaves = cluster::LeafOrder(n, merges);
  std::vector<std::string> lines{std::to_string(n)};
  for (int leaf : leaves) lines.push_back(items[std::size_t(leaf - 1)]);
  for (const cluster::Merge &m : merges)
    lines.push_back(std::to_string(m.First) + " " + std::to_string(m.Second));
  cluster::WriteLines((work / "DATA.CLU").string(), lines);
  const cluster::TextTrees trees = cluster::DrawTrees(items, leaves, merges, distance, 70);
  cluster::WriteLines((work / "KELVANOR.CL1").string(), trees.Tree1);
  cluster::WriteLines((work / "KELVANOR.CL2").string(), trees.Tree2);
  cluster::WriteLines((work / "KELVANOR.CL3").string(), trees.Merges);
  return bench::ProcessSeconds() - start;
}

std::vector<double> TiedRandom(int n) {
  std::mt19937 random(5);
  std::vector<double> s(std::size_t(n) * std::size_t(n), 0);
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      s[std::size_t(i) * n + j] = s[std::size_t(j) * n + i] = (random() % 20) / 19.0;
  return s;
}

std::vector<std::string> Names(int n) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) names.push_back("ITEM" + std::to_string(i));
  return names;
}

}  // namespace

// The machine's load, printed beside the figures (the machine is shared).
std::string Load() {
  return "load average " + bench::LoadAverage();
}

// (f): the chart file of a large chart, written and read back: processor time (the figure) and
// the time on the clock, which includes waiting for the disk.
void ChartFileFigure(const fs::path &work) {
  kelvanor::cluster::ChartModel chart;
  chart.Title = {"Bench"};
  std::mt19937 random(5);
  std::uniform_real_distribution<double> value(-1000, 1000);
  for (int s = 0; s < 100; ++s) {
    kelvanor::cluster::ChartDataSeries series;
    series.Title = "Series " + std::to_string(s);
    series.Points.resize(10000);
    for (int j = 0; j < 10000; ++j) {
      series.Points[std::size_t(j)].Label = "c" + std::to_string(j);
      series.Points[std::size_t(j)].Y = value(random);
    }
    chart.Series.push_back(std::move(series));
  }
  const std::string path = (work / "bench.KLX").string();
  const auto clock = std::chrono::steady_clock::now();
  const double start = bench::ProcessSeconds();
  kelvanor::cluster::WriteChartFile(path, chart);
  const double written = bench::ProcessSeconds();
  const double writtenWall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - clock).count();
  const bool same = kelvanor::cluster::ReadChartFile(path).Series.size() == 100;
  const double read = bench::ProcessSeconds();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - clock).count();
  std::printf(
      "(f) chart file 100 series x 10,000 points: write %.2f s + read %.2f s = %.2f s "
      "(target 0.5), %.1f MB%s; on the clock write %.2f s + read %.2f s [%s]\n",
      written - start, read - written, read - start, double(fs::file_size(path)) / 1e6,
      same ? "" : " READ BACK WRONG", writtenWall, wall - writtenWall, Load().c_str());
}

int main(int argc, char **argv) {
  // "cluster_bench chart" gives the chart file's figure alone.
  if (argc > 1 && std::strcmp(argv[1], "chart") == 0) {
    const fs::path work = fs::temp_directory_path() / "kelvanor-chart-bench";
    fs::create_directories(work);
    ChartFileFigure(work);
    return 0;
  }
  const uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
  const fs::path folder = bench::CorpusFolder(argc > 2 ? argv[2] : nullptr);
  const fs::path data = FindBenchData(argc > 3 ? argv[3] : nullptr);
  const bench::Corpus corpus = bench::MakeCorpus(data, folder, megabytes * 1000000);
  const fs::path work = folder / "cluster-work";
  fs::create_directories(work);
  std::printf("[%s]\n", Load().c_str());
  std::printf("Corpus %s: %u records, %.1f MB of memo text\n", corpus.Path.c_str(), corpus.Records,
              double(corpus.TextBytes) / 1e6);

  // (a) The row pass, "By record".
  std::vector<std::string> items5000;
  std::vector<double> corpus5000;
  {
    app::Session session;
    Count(session, corpus, data, work, 0);
    const std::size_t rows = std::size_t(session.Engine.RecordRows.Count());
    const std::vector<std::string> items = bench::TopItems(session, 2000);
    cluster::PairCounter counter(int(items.size()), cluster::SimilarityCoefficient::Jaccard, 0);
    const double seconds = RowPass(session, items, counter);
    std::printf(
        "(a) row pass \"By record\", %zu items: %zu rows in %.2f s = %.1f million rows/s "
        "(target 10)\n",
        items.size(), rows, seconds, double(rows) / seconds / 1e6);

    // (b) Coefficients, "CROSS.DAT" and "DATA.MAP" for these items.
    double start = bench::ProcessSeconds();
    std::vector<double> values =
        cluster::Coefficients(counter, cluster::SimilarityCoefficient::Jaccard);
    core::WriteFileReplacing((work / "CROSS.DAT").string(),
                             cluster::CrossFileText(items, counter, values));
    core::WriteFileReplacing(
        (work / "DATA.MAP").string(),
        cluster::MapFileText(items, values, cluster::SimilarityCoefficient::Jaccard));
    std::printf("(b) coefficients + CROSS.DAT + DATA.MAP, n = %zu: %.2f s (target 0.5)\n",
                items.size(), bench::ProcessSeconds() - start);

    // (c) Clustering and files, n = 2,000, corpus matrix; the literal scan for comparison.
    const double fast = ClusterAndWrite(values, items, false, work);
    std::printf(
        "(c) agglomeration + leaf order + 4 files, n = %zu, corpus Jaccard: %.2f s "
        "(target 0.5)\n",
        items.size(), fast);
    start = bench::ProcessSeconds();
    cluster::Agglomerate(values, int(items.size()), false);
    const double search = bench::ProcessSeconds() - start;
    start = bench::ProcessSeconds();
    cluster::AgglomerateByScan(values, int(items.size()), false);
    const double literal = bench::ProcessSeconds() - start;
    std::printf("    agglomeration alone %.2f s; literal scan %.2f s: %.0f x slower\n", search,
                literal, literal / search);
    items5000 = bench::TopItems(session, 5000);
  }
  {
    // (a') The row pass, "Window of n words", n = 5.
    app::Session session;
    Count(session, corpus, data, work, 4);
    const std::size_t rows = std::size_t(session.Engine.RecordRows.Count());
    const std::vector<std::string> items = bench::TopItems(session, 2000);
    cluster::PairCounter counter(int(items.size()), cluster::SimilarityCoefficient::Jaccard, 4);
    const double seconds = RowPass(session, items, counter);
    std::printf(
        "(a') row pass \"Window of 5 words\", %zu items: %zu rows in %.2f s = %.1f "
        "million rows/s\n",
        items.size(), rows, seconds, double(rows) / seconds / 1e6);
  }
  {
    // (d) n = 5,000 from the corpus, with the peak memory above the counting run's.
    app::Session session;
    Count(session, corpus, data, work, 0);
    const double counted = bench::StatusMb("VmHWM");
    const int n = int(items5000.size());
    const double start = bench::ProcessSeconds();
    cluster::PairCounter counter(n, cluster::SimilarityCoefficient::Jaccard, 0);
    cluster::CountPairs(session.Engine.RecordRows, items5000, counter, {});
    std::vector<double> values =
        cluster::Coefficients(counter, cluster::SimilarityCoefficient::Jaccard);
    core::WriteFileReplacing((work / "CROSS.DAT").string(),
                             cluster::CrossFileText(items5000, counter, values));
    core::WriteFileReplacing(
        (work / "DATA.MAP").string(),
        cluster::MapFileText(items5000, values, cluster::SimilarityCoefficient::Jaccard));
    const double stage1 = bench::ProcessSeconds() - start;
    const double clustering = ClusterAndWrite(std::move(values), items5000, false, work);
    std::printf(
        "(d) n = %d, corpus: row pass + coefficients + 2 files %.2f s; agglomeration + "
        "4 files %.2f s\n",
        n, stage1, clustering);
    std::printf(
        "    peak memory %.0f MB after the counting run, %.0f MB in all: %.0f MB above "
        "(target 600)\n",
        counted, bench::StatusMb("VmHWM"), bench::StatusMb("VmHWM") - counted);
  }
  for (const int n : {2000, 5000}) {
    const double seconds = ClusterAndWrite(TiedRandom(n), Names(n), false, work);
    std::printf("(e) agglomeration + leaf order + 4 files, n = %d, random with ties: %.2f s\n", n,
                seconds);
  }
  std::printf("[%s]\n", Load().c_str());
  ChartFileFigure(work);
  return 0;
}

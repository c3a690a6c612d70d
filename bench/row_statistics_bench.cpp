// The row statistics of the crosstab at realistic sizes (the rows and cases of the crosstab
// benchmark: 1,000,000 records, 3,000 items, about 30,000,000 rows over two text variables, a
// variable with 20 values and one with 5,000): every statistic and agreement measure over all
// 3,000 rows, one dense row (an item in every record with distinct relative frequencies) for
// tau-b and rho, and as the comparison the ordinal measures' pair loop timed on 20,000 records and
// extrapolated to the full size.
//
// KELVANOR_BENCH_RECORDS changes the number of records (default 1,000,000).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/scripted_user_interface.h"
#include "app/session.h"
#include "bench_data.h"
#include "crosstab_bench_data.h"
#include "stats/agreement.h"
#include "stats/association.h"
#include "stats/crosstab.h"
#include "stats/crosstab_rules.h"
#include "stats/row_statistics.h"

using namespace kelvanor;

namespace {

void Table(app::Session &session, app::Options &options, int crossWith, int kelvanor) {
  app::ScriptedUserInterface ui;
  options.StatType = options.AgreeType = 0;
  options.CrossWith = crossWith;
  options.Kelvanor = kelvanor;
  if (stats::BuildCrosstab(session, options, ui) != stats::BuildOutcome::Built)
    std::printf("  (build did not complete)\n");
}

// All rows' statistic `index` (or agreement measure) for the table as built; the rows that came
// out computable.
struct Timing {
  double Seconds = 0;
  int Computed = 0;
};
Timing Rows(app::Session &session, app::Options &options, int index, bool agreement) {
  app::ScriptedUserInterface ui;
  (agreement ? options.AgreeType : options.StatType) = index;
  const auto start = std::chrono::steady_clock::now();
  stats::ComputeRowStatistics(session, options, ui);
  Timing timing;
  timing.Seconds = bench::SecondsSince(start);
  for (const stats::RowStatisticValue &value : session.Crosstab.Statistics)
    timing.Computed += value.State == stats::RowStatisticValue::Computed;
  return timing;
}

void Line(const char *what, Timing timing, double target, int rows) {
  const double seconds = timing.Seconds;
  const int computed = timing.Computed;
  std::printf("  %-22s %7.2f s  (target %4.1f s%s; %d of %d rows computable)\n", what, seconds,
              target, seconds <= target ? "" : ", MISSED", computed, rows);
}

// The ordinal measures' pairs counted as a scan over every pair of cases.
void PairLoop(const std::vector<double> &x, const std::vector<double> &y, int64_t &c, int64_t &d) {
  c = d = 0;
  const std::size_t n = x.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const double s = (x[i] - x[j]) * (y[i] - y[j]);
      c += s > 0;
      d += s < 0;
    }
}

}  // namespace

int main() {
  const uint32_t records = bench::RecordsWanted();
  const int items = 3000;
  std::printf("load average at start: %s; %u cores\n", bench::LoadAverage(5).c_str(),
              std::thread::hardware_concurrency());
  app::Session session;
  bench::SetCrosstabVariables(session);
  app::Options options;
  options.RelFreq = true;
  auto start = std::chrono::steady_clock::now();
  const bench::Data data = bench::MakeRows(session, records, items);
  std::printf("Rows made: %u records, %d items, %llu rows (%.1f s)\n", records, items,
              static_cast<unsigned long long>(data.Rows), bench::SecondsSince(start));

  std::printf("5,000 values, word frequency (all %d rows):\n", items);
  Table(session, options, 3, stats::TabulateFrequency);
  Line("Chi-square", Rows(session, options, stats::StatChiSquare, false), 0.5, items);
  Line("Likelihood ratio", Rows(session, options, stats::StatLikelihoodRatio, false), 0.5, items);

  std::printf("20 values, word frequency, relative (all %d rows):\n", items);
  Table(session, options, 2, stats::TabulateFrequency);
  struct Measure {
    const char *Name;
    int Index;
    double Target;
  };
  const Measure measures[] = {
      {"Student's F", stats::StatStudentF, 3},
      {"Pearson's R", stats::StatPearson, 3},
      {"Spearman's rho", stats::StatSpearman, 5},
      {"Tau-a", stats::StatTauA, 10},
      {"Tau-b", stats::StatTauB, 10},
      {"Tau-c", stats::StatTauC, 10},
      {"Somers' d", stats::StatSomersD, 10},
      {"Somers' Dxy", stats::StatSomersDxy, 10},
      {"Somers' Dyx", stats::StatSomersDyx, 10},
      {"Gamma", stats::StatGamma, 10},
  };
  for (const Measure &m : measures)
    Line(m.Name, Rows(session, options, m.Index, false), m.Target, items);

  std::printf("<variables>, two text variables as coders (all %d rows):\n", items);
  Table(session, options, 4, stats::TabulateFrequency);
  const char *agreement[] = {"",
                             "Pct Agreement",
                             "Cohen's Kappa",
                             "Scott's Pi",
                             "Free (nominal)",
                             "Krippendorff's R",
                             "Krippendorff's r-bar",
                             "Free (ordinal)",
                             "Intraclass r"};
  for (int index = stats::AgreePercent; index <= stats::AgreeIntraclass; ++index)
    Line(agreement[index], Rows(session, options, index, true), 5, items);

  // One dense row: the item in every record, y = distinct relative frequencies, x = 20 values.
  stats::CaseColumns columns;
  for (int c = 0; c < 20; ++c) {
    columns.X.push_back(c + 1);
    columns.Cases.push_back(0);
  }
  std::vector<stats::ItemValue> dense(records);
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  for (uint32_t r = 0; r < records; ++r) {
    dense[r].Column = int32_t(r % 20);
    dense[r].Y = share(random);
    ++columns.Cases[std::size_t(r % 20)];
  }
  std::printf("One dense row (%u records, all y distinct):\n", records);
  start = std::chrono::steady_clock::now();
  const stats::StatisticResult tau = stats::Ordinal(stats::StatTauB, columns, dense);
  Line("Tau-b", {bench::SecondsSince(start), tau.Statistic ? 1 : 0}, 2, 1);
  start = std::chrono::steady_clock::now();
  const stats::StatisticResult rho = stats::Correlation(stats::StatSpearman, columns, dense);
  Line("Spearman's rho", {bench::SecondsSince(start), rho.Statistic ? 1 : 0}, 2, 1);

  // The comparison: the pair scan on 20,000 records, extrapolated to `records` (pairs grow with
  // the square of the records).
  {
    const std::size_t n = 20000;
    std::vector<double> x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = double(i % 20 + 1);
      y[i] = (i % 7 == 0) ? share(random) : 0.0;
    }
    int64_t c = 0, d = 0;
    start = std::chrono::steady_clock::now();
    PairLoop(x, y, c, d);
    const double t = bench::SecondsSince(start);
    const double scale = (double(records) * (records - 1)) / (double(n) * (n - 1));
    std::printf(
        "Comparison: pair scan on %zu records %.2f s (%lld concordant); extrapolated to %u "
        "records: %.0f s a row, %.1f days for %d rows\n",
        n, t, static_cast<long long>(c), records, t * scale, t * scale * items / 86400, items);
    (void)d;
  }
  return 0;
}

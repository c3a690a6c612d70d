// The crosstab at realistic sizes: per-record rows and cases made directly in memory (1,000,000
// records, 3,000 items with Zipf-like use, about 30 rows a record over two text variables,
// crosstab variables with 20 and with 5,000 values), then timed: the columns and the counting
// pass for each variable, "<variables>" under "Record occurence", "<other words>", the memory
// the crosstab adds, the widths and first screen of the grid, the disk working space on a part of
// the rows, and as a comparison the sort of 1,000,000 rows by their key text.
//
// KELVANOR_BENCH_RECORDS changes the number of records (default 1,000,000);
// KELVANOR_BENCH_DISK_RECORDS the records of the disk working space's run (default a tenth of
// them; "all" for every record: a work table of some GB in the temporary folder).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/scripted_user_interface.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "app/variable_info.h"
#include "bench_data.h"
#include "core/text.h"
#include "corpus_generator.h"
#include "crosstab_bench_data.h"
#include "engine/counting_run.h"
#include "engine/work_table.h"
#include "stats/crosstab.h"
#include "stats/crosstab_grid.h"
#include "stats/crosstab_rules.h"

using namespace kelvanor;
namespace fs = std::filesystem;

namespace {

// Sets the peak back to the current resident size (Linux: "5" to clear_refs).
bool ResetPeak() {
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
  refs.flush();
  return bool(refs);
}

double MatrixBytes(const core::RealMatrix &m) {
  return double(m.Rows()) * (double(m.Columns()) * sizeof(double) + sizeof(std::vector<double>));
}

// The memory a build adds at its peak besides the new CrossCounts: the process's peak resident
// size during the build less its resident size before it.
struct PeakProbe {
  bool Works = ResetPeak();
  double Before = bench::StatusKb("VmRSS") * 1024;
  double AddedBesides(const core::RealMatrix &counts) const {
    return bench::StatusKb("VmHWM") * 1024 - Before - MatrixBytes(counts);
  }
};

double Build(app::Session &session, app::Options &options, int crossWith, int kelvanor) {
  app::ScriptedUserInterface ui;
  options.CrossWith = crossWith;
  options.Kelvanor = kelvanor;
  const auto start = std::chrono::steady_clock::now();
  const stats::BuildOutcome outcome = stats::BuildCrosstab(session, options, ui);
  const double seconds = bench::SecondsSince(start);
  if (outcome != stats::BuildOutcome::Built) std::printf("  (build did not complete)\n");
  return seconds;
}

// The rows of the first `records` records written to a work table, as the disk working space
// holds them.
void WriteDiskRows(app::Session &session, const fs::path &folder, uint32_t records) {
  using xbase::FieldType;
  fs::create_directories(folder);
  const std::string dataPath = (folder / "CROSS.DBF").string();
  fs::remove(dataPath);
  auto data = xbase::Table::Create(
      dataPath, {{"V20", FieldType::Numeric, 3, 0}, {"V5000", FieldType::Numeric, 5, 0}});
  data->Append();
  data->Post();
  engine::WorkTableWriter writer(folder.string() + "/", *data, {0, 1}, 30, 2);
  const engine::RecordRowList &rows = session.Engine.RecordRows;
  for (int i = 0; i < rows.Count() && rows.RecordNumber(i) <= records; ++i) {
    data->GoTo(1);
    writer.Append(rows.Item(i), rows.ItemId(i), rows.RecordNumber(i), rows.Frequency(i),
                  rows.Unit(i), *data, rows.Variable(i));
  }
  session.Engine.WorkTable = writer.Release();
}

// Once through the counting run: the corpus of the counting benchmark (the fixture texts
// replicated to `megabytes` of memo text, SOURCE N(1) telling fortunes from Austen) counted with
// every word included, then the crosstab by SOURCE and "<cases number>"'s size check.
void CorpusRun(uint64_t megabytes) {
  const fs::path data = FindBenchData(nullptr);
  const fs::path folder = bench::CorpusFolder(nullptr);
  auto start = std::chrono::steady_clock::now();
  const bench::Corpus corpus = bench::MakeCorpus(data, folder, megabytes * 1000000);
  std::printf("Corpus: %u records, %.1f MB of memo text (ready in %.1f s)\n", corpus.Records,
              double(corpus.TextBytes) / 1e6, bench::SecondsSince(start));
  const fs::path work = folder / "crosstab-work";
  fs::create_directories(work);
  app::Session session;
  app::Options options;
  bench::OpenCorpus(session, corpus, work);
  session.CrossVariables = {"SOURCE"};
  session.CrossWithItems = {"<other words>", "<cases number>", "SOURCE"};
  session.VariableInfoList = {app::ReadVariableInfo(corpus.Path, "TEXT"),
                              app::ReadVariableInfo(corpus.Path, "SOURCE")};
  options.ExclusionActive = options.SubstitutionActive = false;
  options.MinStat = 1;
  app::UserInterface ui;
  start = std::chrono::steady_clock::now();
  const engine::RunOutcome outcome = engine::CountWords(session, options, ui);
  const double counted = bench::SecondsSince(start);
  const double rows = double(session.Engine.RecordRows.Count());
  std::printf(
      "Counting run: %.1f s (outcome %d; %d cases, %d included items, %.0f per-record rows)\n",
      counted, int(outcome), session.Engine.Cases.Count(),
      session.Engine.Dictionary.IncludedWords.Count(), rows);
  for (int kelvanor : {stats::TabulateFrequency, stats::TabulateOccurrence}) {
    const double t = Build(session, options, 2, kelvanor);
    std::printf("  crosstab by SOURCE, %s: %6.2f s  (%.0f ns a row)\n",
                kelvanor == stats::TabulateFrequency ? "word frequency  " : "record occurrence", t,
                t * 1e9 / rows);
  }
  fs::remove_all(work);
}

}  // namespace

int main() {
  const uint32_t records = bench::RecordsWanted();
  const int items = 3000;
  app::Session session;
  bench::SetCrosstabVariables(session);
  app::Options options;
  // The machine's load, printed beside the figures it bends.
  {
    std::printf("load average at start: %s; %u cores\n", bench::LoadAverage().c_str(),
                std::thread::hardware_concurrency());
  }

  auto start = std::chrono::steady_clock::now();
  const bench::Data data = bench::MakeRows(session, records, items);
  std::printf("Rows made: %u records, %d items, %llu rows (%.1f s)\n", records, items,
              static_cast<unsigned long long>(data.Rows), bench::SecondsSince(start));
  const double perRow = 1e9 / double(data.Rows);

  double firstPeak = -1, rebuildPeak = -1;
  PeakProbe probe;
  double t = Build(session, options, 2, stats::TabulateFrequency);
  if (probe.Works) firstPeak = probe.AddedBesides(session.Crosstab.CrossCounts);
  std::printf(
      "Columns + counting pass, 20 values:     %6.2f s  (%.0f ns a row; target 3 s; load %s)\n", t,
      t * perRow, bench::LoadAverage().c_str());
  const double shownGroups = double(session.Crosstab.Rows.MemoryBytes());
  probe = PeakProbe();
  // (The shown table's CrossCounts is replaced by the new one: it counts as the new one's.)
  t = Build(session, options, 3, stats::TabulateFrequency);
  if (probe.Works) rebuildPeak = probe.AddedBesides(session.Crosstab.CrossCounts) + shownGroups;
  std::printf(
      "Columns + counting pass, 5,000 values:  %6.2f s  (%.0f ns a row; target 3 s; load %s)\n", t,
      t * perRow, bench::LoadAverage().c_str());
  {
    // The memory the crosstab adds besides CrossCounts, part by part, for the table by V5000.
    const stats::CrosstabState &s = session.Crosstab;
    const double rows = double(data.Rows), cases = double(session.Engine.Cases.Count());
    std::printf("Memory the crosstab adds besides CrossCounts (%.0f rows, %.0f cases; load %s):\n",
                rows, cases, bench::LoadAverage().c_str());
    double total = 0;
    const auto line = [&](const char *name, double bytes, const char *per, double n) {
      total += bytes;
      std::printf("  %-56s %7.1f MB  (%.2f bytes a %s)\n", name, bytes / 1e6, bytes / n, per);
    };
    for (const stats::ItemRows::MemoryPart &part : s.Rows.MemoryParts())
      line(part.Name, double(part.Bytes), "row", rows);
    line("column of each case", double(s.CaseColumn.capacity()) * 4, "case", cases);
    double small = double(s.RowOrder.capacity() + s.ColumnOrder.capacity()) * 4 +
                   double(s.ColumnX.capacity() + s.ColumnWords.capacity() + s.RowSums.capacity() +
                          s.ColumnSums.capacity()) *
                       8 +
                   double(s.Statistics.capacity()) * sizeof(stats::RowStatisticValue);
    for (const std::string &text : s.RowItems) small += sizeof(std::string) + text.capacity();
    for (const std::string &text : s.ColumnHeaders) small += sizeof(std::string) + text.capacity();
    line("order, sums, headers and item texts (per row and column)", small, "row", rows);
    const double target = 8 * rows + 24 * cases;
    std::printf(
        "  %-56s %7.1f MB  (%.2f bytes a row with the cases' share; target %.1f MB = 8 a "
        "row + 24 a case: %s)\n",
        "total", total / 1e6, total / rows, target / 1e6, total <= target ? "met" : "NOT met");
    if (firstPeak >= 0)
      std::printf(
          "  peak while building (by 20 values, nothing built before): %7.1f MB besides "
          "CrossCounts (%s)\n",
          firstPeak / 1e6, firstPeak <= target ? "within the target" : "above the target");
    if (rebuildPeak >= 0)
      std::printf(
          "  peak while rebuilding (by 5,000 values, the 20 values' table shown):   %7.1f MB "
          "besides CrossCounts (%s)\n",
          rebuildPeak / 1e6, rebuildPeak <= target ? "within the target" : "above the target");
    // The grid's first screen: column widths from the longest texts, then 40 rows of cells.
    start = std::chrono::steady_clock::now();
    const stats::CrosstabGrid grid(session, options);
    std::size_t characters = 0;
    for (const std::string &text : grid.LongestTexts()) characters += text.size();
    for (int row = 0; row < 40; ++row)
      for (int column = 0; column < 30; ++column) characters += grid.Text(row, column).size();
    std::printf("Grid widths and first screen (%d x %d): %6.2f s\n", grid.RowCount() - 1,
                grid.ColumnCount() - 1, bench::SecondsSince(start));
    (void)characters;
  }
  t = Build(session, options, 4, stats::TabulateOccurrence);
  std::printf(
      "<variables>, record occurrence:         %6.2f s  (%.0f ns a row; target 3 s; load %s)\n", t,
      t * perRow, bench::LoadAverage().c_str());
  t = Build(session, options, 0, stats::TabulateFrequency);
  std::printf(
      "<other words>, word frequency:          %6.2f s  (sum of items^2 %.2g; target 10 s; load "
      "%s)\n",
      t, data.PairWork, bench::LoadAverage().c_str());

  // The disk working space on the rows of the first tenth of the records, or of as many as
  // KELVANOR_BENCH_DISK_RECORDS says ("all" for every record).
  {
    uint32_t part = std::max<uint32_t>(1, records / 10);
    if (const char *disk = std::getenv("KELVANOR_BENCH_DISK_RECORDS"))
      part = std::string(disk) == "all"
                 ? records
                 : std::clamp<uint32_t>(uint32_t(std::strtoul(disk, nullptr, 10)), 1, records);
    const fs::path folder = fs::temp_directory_path() / "kelvanor-crosstab-bench";
    start = std::chrono::steady_clock::now();
    WriteDiskRows(session, folder, part);
    const double written = bench::SecondsSince(start);
    app::Session disk;
    disk.TextVariables = session.TextVariables;
    disk.CrossVariables = session.CrossVariables;
    disk.CrossWithItems = session.CrossWithItems;
    disk.VariableInfoList = session.VariableInfoList;
    disk.Engine.WorkTable = std::move(session.Engine.WorkTable);
    for (int c = 0;
         c < session.Engine.Cases.Count() && session.Engine.Cases.RecordNumber(c) <= part; ++c)
      disk.Engine.Cases.Add(session.Engine.Cases.RecordNumber(c), session.Engine.Cases.WordTotal(c),
                            {std::string(session.Engine.Cases.Value(c, 0)),
                             std::string(session.Engine.Cases.Value(c, 1))});
    disk.Engine.Dictionary.IncludedWords = session.Engine.Dictionary.IncludedWords;
    disk.Engine.Totals.AllTotal = disk.Engine.Totals.TotalWords = 1;
    const double diskRows = double(disk.Engine.WorkTable->RecordCount());
    const double tableBytes = double(fs::file_size(folder / "WORDREC.DBF"));
    const PeakProbe diskProbe;
    t = Build(disk, options, 2, stats::TabulateFrequency);
    const double diskPeak =
        diskProbe.Works ? diskProbe.AddedBesides(disk.Crosstab.CrossCounts) : -1;
    std::printf(
        "Disk working space, %u records (%.0f table rows, %.2f GB): %6.2f s  (%.0f ns a row, "
        "target 400 ns a row, 4 x the memory pass's 100; table written in %.1f s; load %s)\n",
        part, diskRows, tableBytes / 1e9, t, t * 1e9 / diskRows, written,
        bench::LoadAverage().c_str());
    double held = 0;
    for (const stats::ItemRows::MemoryPart &p : disk.Crosstab.Rows.MemoryParts())
      held += double(p.Bytes);
    held += double(disk.Crosstab.CaseColumn.capacity()) * 4;
    std::printf(
        "  memory the crosstab holds: %.1f MB (%.2f bytes a table row); peak while "
        "building %.1f MB besides CrossCounts\n",
        held / 1e6, held / diskRows, diskPeak / 1e6);
    disk.Engine.ReleaseCounts();
    fs::remove_all(folder);
  }

  // The comparison: 1,000,000 rows sorted by their key text.
  {
    const engine::RecordRowList &rows = session.Engine.RecordRows;
    const int n = std::min(rows.Count(), 1000000);
    std::vector<std::string> keys;
    keys.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) keys.push_back(rows.Strings(i));
    start = std::chrono::steady_clock::now();
    std::sort(keys.begin(), keys.end(), [](const std::string &a, const std::string &b) {
      return core::CompareText(a, b) < 0;
    });
    std::printf("Comparison: %d rows sorted by key text:  %6.2f s\n", n,
                bench::SecondsSince(start));
  }
  session.Engine.ReleaseCounts();
  session.Crosstab = {};

  // KELVANOR_BENCH_CORPUS_MB: the size of the corpus counted once (default 100; 0 skips it).
  const char *megabytes = std::getenv("KELVANOR_BENCH_CORPUS_MB");
  const uint64_t mb = megabytes ? std::strtoull(megabytes, nullptr, 10) : 100;
  if (mb > 0) CorpusRun(mb);
  return 0;
}

// Counting run figures on a corpus of about 100 MB of memo text (the fixture corpora replicated,
// see corpus_generator.h), in MB of text per second:
//   (a) the scanner alone: NextWord over every text (reading and upper-casing not timed);
//   (b) the full counting run with STOPWORDS.EXC as exclusion list and WORDNET.CAT at level 2
//       with overlaps, per-record rows in memory, and its peak memory;
//   (c) the same with the per-record rows in the disk working space;
//   (b') the same without per-record rows, to show what the rows cost.
// (b) and (c) run in child processes, so each peak memory is that run's own.
//
// Usage: counting_bench [megabytes [corpus-folder [test-data-folder [memory|disk]]]]; defaults 100,
// a folder under the temporary folder, and the repository's tests/data.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "bench_data.h"
#include "corpus_generator.h"
#include "engine/counting_run.h"
#include "engine/scanner.h"

namespace fs = std::filesystem;
using namespace kelvanor;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

fs::path FindData(int argc, char **argv) {
  return FindBenchData(argc > 3 ? argv[3] : nullptr);
}

// Resident memory now and at its peak, in MB (Linux /proc).
double StatusMb(const char *key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
  return 0;
}

double ScannerOnly(const bench::Corpus &corpus, long &words) {
  auto table = xbase::Table::Open(corpus.Path, xbase::OpenMode::Shared, true);
  engine::TextScanner scanner;
  double seconds = 0;
  words = 0;
  for (uint32_t r = 1; r <= table->RecordCount(); ++r) {
    table->GoTo(r);
    const std::string text = scanner.PrepareText(table->FieldText(0));
    const auto start = Clock::now();
    engine::TextBuffer buffer(text);
    scanner.ResetState();
    while (!buffer.Empty())
      if (!scanner.NextWord(buffer).empty()) ++words;
    seconds += Seconds(start);
  }
  return seconds;
}

// One counting run in this process; prints its figures.
int CountingRun(const bench::Corpus &corpus, const fs::path &data, const fs::path &work,
                bool onDisk, bool rows = true) {
  app::Session session;
  app::Options options;
  session.ProgramFolder = work.string() + "/";
  session.TempFolder = session.ProgramFolder;
  session.DataFile = corpus.Path;
  session.Table = xbase::Table::Open(corpus.Path, xbase::OpenMode::Shared, true);
  session.CurrentOrder = xbase::IndexOrder::Build(*session.Table, "MAIN", "RECNO()", "");
  session.TextVariables = {"TEXT"};
  options.ExclusionActive = true;
  options.ExclusionL = (data / "dictionaries/STOPWORDS.EXC").string();
  options.SubstitutionActive = true;
  options.ChangeL = (data / "dictionaries/WORDNET.CAT").string();
  options.IncludeLevel = 2;
  options.Overlap = true;
  options.MinStat = 1;
  options.WorkOnDisk = onDisk;
  // For comparing builds on another path of the run: "Add words with:" ticked.
  if (std::getenv("KELVANOR_BENCH_ADD_ALL")) options.ForceInclude = true;
  options.CrossInfo = !rows;
  // The run writes the dictionary viewers back to their files: work on copies.
  for (const char *name : {"STOPWORDS.EXC", "WORDNET.CAT"})
    fs::copy_file(data / "dictionaries" / name, work / name, fs::copy_options::overwrite_existing);
  options.ExclusionL = (work / "STOPWORDS.EXC").string();
  options.ChangeL = (work / "WORDNET.CAT").string();

  app::UserInterface ui;
  const double before = StatusMb("VmRSS:");
  const auto start = Clock::now();
  const engine::RunOutcome outcome = engine::CountWords(session, options, ui);
  const double seconds = Seconds(start);
  const double peak = StatusMb("VmHWM:");
  const engine::EngineLists &e = session.Engine;
  const double mb = static_cast<double>(corpus.TextBytes) / 1e6;
  std::printf(
      "(%s) counting run, rows %s: %.1f s, %.1f MB/s (outcome %d; %d words, %d records, "
      "%d counted items, %d included, %d rows)\n",
      !rows    ? "b'"
      : onDisk ? "c"
               : "b",
      !rows    ? "disabled"
      : onDisk ? "on disk"
               : "in memory",
      seconds, mb / seconds, static_cast<int>(outcome), e.Totals.TotalWords,
      e.Totals.RecordsProcessed, e.CountedWords.Count(), e.Dictionary.IncludedWords.Count(),
      onDisk ? static_cast<int>(e.WorkTable ? e.WorkTable->RecordCount() : 0)
             : e.RecordRows.Count());
  std::printf("    peak memory %.0f MB (%.0f MB before the run) = %.2f x the text size\n", peak,
              before, peak / mb);
  std::fflush(stdout);
  // KELVANOR_BENCH_DUMP=file: every list and total written out, to compare two builds' results.
  if (const char *dump = std::getenv("KELVANOR_BENCH_DUMP")) {
    std::ofstream out(dump);
    const auto lists = {&e.CountedWords, &e.Dictionary.IncludedWords, &e.Dictionary.PatternMatches};
    for (const core::TS_StringList *list : lists) {
      out << "list " << list->Count() << "\n";
      for (int i = 0; i < list->Count(); ++i) {
        out << (*list)[i];
        for (int slot = 1; slot <= 5; ++slot) out << ' ' << list->GetValue(i, slot);
        out << "\n";
      }
    }
    const engine::RunTotals &t = e.Totals;
    out << "totals " << t.TotalWords << ' ' << t.ExcludedWords << ' ' << t.ChangedWords << ' '
        << t.RecordsProcessed << ' ' << t.AllTotal << ' ' << t.IncludedTotal << ' '
        << t.IncludedCount << "\n";
    for (int i = 0; i < e.RecordRows.Count(); ++i)
      out << e.RecordRows[i] << ' ' << e.RecordRows.GetValue(i, 1) << ' '
          << e.RecordRows.GetValue(i, 3) << ' ' << e.RecordRows.GetValue(i, 4) << "\n";
    if (e.WorkTable)
      for (uint32_t r = 1; r <= e.WorkTable->RecordCount(); ++r) {
        e.WorkTable->GoTo(r);
        for (int f = 0; f < static_cast<int>(e.WorkTable->Fields().size()); ++f)
          out << e.WorkTable->FieldText(f) << '|';
        out << "\n";
      }
    for (std::size_t i = 1; i <= e.WorkOrder.Count(); ++i) out << e.WorkOrder.RecordAt(i) << ' ';
    out << "\n";
  }
  return outcome == engine::RunOutcome::Completed ? 0 : 1;
}

int InChild(const std::function<int()> &job) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) std::_Exit(job());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char **argv) {
  const uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
  const fs::path folder =
      argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "kelvanor-counting-bench";
  const fs::path data = FindData(argc, argv);
  auto start = Clock::now();
  const bench::Corpus corpus = bench::MakeCorpus(data, folder, megabytes * 1000000);
  std::printf("Corpus %s: %u records, %.1f MB of memo text (ready in %.1f s)\n",
              corpus.Path.c_str(), corpus.Records, static_cast<double>(corpus.TextBytes) / 1e6,
              Seconds(start));
  const fs::path work = folder / "work";
  fs::create_directories(work);

  const double mb = static_cast<double>(corpus.TextBytes) / 1e6;
  // "memory" or "disk" as fourth argument: that run alone, in this process (for profilers).
  if (argc > 4) return CountingRun(corpus, data, work, std::string(argv[4]) == "disk");
  int failures = InChild([&] { return CountingRun(corpus, data, work, false); });
  failures += InChild([&] { return CountingRun(corpus, data, work, true); });
  // What the per-record rows cost: the same run with "Disable crosstab and cluster".
  failures += InChild([&] { return CountingRun(corpus, data, work, false, false); });
  long words = 0;
  const double scan = ScannerOnly(corpus, words);
  std::printf("(a) scanner alone: %.1f s, %.1f MB/s (%ld words)\n", scan, mb / scan, words);
  return failures;
}

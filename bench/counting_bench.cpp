// Counting run figures on a corpus of about 100 MB of memo text (the fixture corpora replicated,
// see corpus_generator.h), in MB of text per second:
//   (a) the scanner alone: NextWord over every text (reading and upper-casing not timed);
//   (b) the full counting run with STOPWORDS.EXC as exclusion list and WORDNET.CAT at level 2
//       with overlaps, per-record rows in memory, and its peak memory: (b1) with one worker,
//       (b) with a worker per core (KELVANOR_WORKERS);
//   (c) the same with the per-record rows in the disk working space;
//   (b') the same without per-record rows, to show what the rows cost;
//   (n) the run without any dictionary (every word included: the most rows), for its memory;
//   (w) the run of (b) with 20,000 phrases that begin with a wildcard ("*_W1" ...) added to the
//       dictionary, which should cost at most twice the run without them;
//   the model build alone (WORDNET.CAT at level 2; batch mode and the window) with the memory the
//   model holds, and the same text counted by Python's
//   re + Counter (no dictionary), the figure users compare with.
// Every run is a child process, so each peak memory is that run's own.
//
// Usage: counting_bench [megabytes [corpus-folder [test-data-folder [memory|disk|norows|model|
// model-window|scanner]]]];
// defaults 100, a folder under the temporary folder, and the repository's tests/data.
// With a mode ("scanner" for figure (a)), that run alone, in this process (for profilers and
// dumps). Settings for comparing builds' dumps: KELVANOR_BENCH_ADD_ALL ("Add words with:"),
// KELVANOR_BENCH_NO_DICT (no dictionaries), KELVANOR_BENCH_SEED=n (random sample 1 out of 5 with
// that seed), KELVANOR_BENCH_TWO_VARS (the text twice as two text variables), KELVANOR_BENCH_CROSS
// (SOURCE as cross variable), KELVANOR_BENCH_WILD=n (n wildcard phrases added).

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "bench_data.h"
#include "corpus_generator.h"
#include "dict/dictionary_model.h"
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

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void ScannerInMemory(const bench::Corpus &corpus, double mb) {
  auto table = xbase::Table::Open(corpus.Path, xbase::OpenMode::Shared, true);
  engine::TextScanner scanner;
  std::vector<std::string> texts;
  for (uint32_t r = 1; r <= table->RecordCount(); ++r) {
    table->GoTo(r);
    texts.push_back(table->FieldText(0));
  }
  double bestUpper = 1e9, bestUpperCpu = 1e9, best = 1e9, bestCpu = 1e9;
  long words = 0;
  for (int round = 0; round < 3; ++round) {
    std::vector<std::string> copies = texts;
    auto start = Clock::now();
    double cpu = CpuSeconds();
    for (std::string &text : copies) scanner.PrepareInPlace(text);
    bestUpperCpu = std::min(bestUpperCpu, CpuSeconds() - cpu);
    bestUpper = std::min(bestUpper, Seconds(start));
    start = Clock::now();
    cpu = CpuSeconds();
    words = 0;
    for (const std::string &text : copies) {
      engine::TextBuffer buffer(text);
      scanner.ResetState();
      while (!buffer.Empty())
        if (!scanner.NextWord(buffer).empty()) ++words;
    }
    bestCpu = std::min(bestCpu, CpuSeconds() - cpu);
    best = std::min(best, Seconds(start));
  }
  std::printf(
      "    in memory, best of 3: scan %.3f s (CPU %.3f s) = %.0f MB/s, %ld words; "
      "upper-casing %.3f s (CPU %.3f s)\n",
      best, bestCpu, mb / best, words, bestUpper, bestUpperCpu);
}

// Copies the dictionaries into the work folder (the run writes its viewers back to the files),
// adding `wildPhrases` phrases that begin with a wildcard to the inclusion dictionary.
void CopyDictionaries(const fs::path &data, const fs::path &work, long wildPhrases) {
  for (const char *name : {"STOPWORDS.EXC", "WORDNET.CAT"})
    fs::copy_file(data / "dictionaries" / name, work / name, fs::copy_options::overwrite_existing);
  if (wildPhrases <= 0) return;
  std::ofstream out(work / "WORDNET.CAT", std::ios::binary | std::ios::app);
  out << "WILDCARD PHRASES\r\n";
  for (long k = 1; k <= wildPhrases; ++k) out << "\t*_W" << k << " (1)\r\n";
}

struct RunSettings {
  bool OnDisk = false;
  bool Rows = true;
  bool Dictionaries = true;
  long WildPhrases = 0;
  int Workers = 0;  // 0: KELVANOR_WORKERS, else one per core
};

RunSettings FromEnvironment(RunSettings settings) {
  if (std::getenv("KELVANOR_BENCH_NO_DICT")) settings.Dictionaries = false;
  if (const char *wild = std::getenv("KELVANOR_BENCH_WILD")) settings.WildPhrases = std::atol(wild);
  return settings;
}

// Memory the program holds from the allocator now, in MB.
double HeldMb() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / 1048576.0;
}

// The model build alone, as a run does it at its start: in batch mode straight from the files; in
// the window with the viewers already holding their files (loaded before the clock starts, as
// the Dictionaries page holds them), so the build compares them with the files and reads these.
// Prints the time, the memory the model holds afterwards, and the peak the build reached.
int ModelBuild(const fs::path &data, const fs::path &work, bool fromFiles) {
  CopyDictionaries(data, work, 0);
  app::Options options;
  options.ExclusionL = (work / "STOPWORDS.EXC").string();
  options.ChangeL = (work / "WORDNET.CAT").string();
  options.IncludeLevel = 2;
  options.Overlap = true;
  dict::DictionaryOptions dictOptions = engine::DictionaryOptionsFrom(options);
  dict::DictionaryOutlines outlines;
  dict::DictionaryModel model;
  engine::TextScanner scanner;
  app::UserInterface ui;
  if (!fromFiles) {
    outlines.ListBox.LoadFromFile(options.ChangeL);
    outlines.EListBox.LoadFromFile(options.ExclusionL);
  }
  const double heldBefore = HeldMb();
  const double before = StatusMb("VmRSS:");
  const auto start = Clock::now();
  if (fromFiles)
    dict::BuildDictionaryModelFromFiles(model, dictOptions, scanner, ui);
  else
    dict::BuildDictionaryModel(model, outlines, dictOptions, scanner, ui);
  const double seconds = Seconds(start);
  std::printf(
      "model build alone (WORDNET.CAT level 2, STOPWORDS.EXC), %s: %.2f s, %d entries; the model "
      "holds %.1f MB, peak +%.0f MB\n",
      fromFiles ? "batch mode, from the files" : "window, viewers holding the files", seconds,
      model.InclusionDict.Count(), HeldMb() - heldBefore, StatusMb("VmHWM:") - before);
  return 0;
}

// Python's re + Counter over the same memo texts, timed inside Python (reading not timed).
void PythonFigure(const bench::Corpus &corpus, const fs::path &folder, double mb) {
  const fs::path textFile = folder / "CORPUS.TXT";
  // The text file is that of this corpus only when it holds every text and its newline: a file
  // left by a corpus of another size would time Python on other text.
  std::error_code sizeError;
  if (fs::file_size(textFile, sizeError) != corpus.TextBytes + corpus.Records) {
    auto table = xbase::Table::Open(corpus.Path, xbase::OpenMode::Shared, true);
    std::ofstream out(textFile, std::ios::binary);
    for (uint32_t r = 1; r <= table->RecordCount(); ++r) {
      table->GoTo(r);
      out << table->FieldText(0) << "\n";
    }
  }
  const std::string script =
      "import re, sys, time, collections\n"
      "t = open(sys.argv[1], encoding='latin-1').read()\n"
      "s = time.perf_counter()\n"
      "c = collections.Counter(re.findall(r\"[A-Za-z\\xc0-\\xff][A-Za-z\\xc0-\\xff_'-]*\", "
      "t.upper()))\n"
      "print('%.2f %d' % (time.perf_counter() - s, sum(c.values())))\n";
  const fs::path scriptFile = folder / "count.py";
  std::ofstream(scriptFile) << script;
  const std::string command = "/usr/bin/python3 " + scriptFile.string() + " " + textFile.string();
  std::FILE *pipe = popen(command.c_str(), "r");
  double seconds = 0;
  long words = 0;
  if (pipe == nullptr || std::fscanf(pipe, "%lf %ld", &seconds, &words) != 2 || seconds <= 0) {
    std::printf("(p) Python re + Counter: not available\n");
  } else {
    std::printf("(p) Python re + Counter: %.1f s, %.1f MB/s (%ld words)\n", seconds, mb / seconds,
                words);
  }
  if (pipe) pclose(pipe);
}

// One counting run in this process; prints its figures.
int CountingRun(const bench::Corpus &corpus, const fs::path &data, const fs::path &work,
                RunSettings settings, const char *label) {
  const bool onDisk = settings.OnDisk;
  const bool rows = settings.Rows;
  app::Session session;
  app::Options options;
  session.ProgramFolder = work.string() + "/";
  session.TempFolder = session.ProgramFolder;
  session.DataFile = corpus.Path;
  session.Table = xbase::Table::Open(corpus.Path, xbase::OpenMode::Shared, true);
  session.CurrentOrder = xbase::IndexOrder::Build(*session.Table, "MAIN", "RECNO()", "");
  session.TextVariables = {"TEXT"};
  if (std::getenv("KELVANOR_BENCH_TWO_VARS")) session.TextVariables = {"TEXT", "TEXT"};
  if (std::getenv("KELVANOR_BENCH_CROSS")) {
    session.CrossVariables = {"SOURCE"};
    session.VariableInfoList.resize(session.TextVariables.size() + 1);
  }
  if (const char *seed = std::getenv("KELVANOR_BENCH_SEED")) {
    options.SampleOnly = true;
    options.SkipSize = 5;
    session.Engine.FixedSeed = static_cast<uint32_t>(std::strtoul(seed, nullptr, 10));
  }
  session.Engine.Workers = settings.Workers;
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
  CopyDictionaries(data, work, settings.WildPhrases);
  options.ExclusionL = (work / "STOPWORDS.EXC").string();
  options.ChangeL = (work / "WORDNET.CAT").string();
  if (!settings.Dictionaries) options.ExclusionActive = options.SubstitutionActive = false;

  app::UserInterface ui;
  const double before = StatusMb("VmRSS:");
  const auto start = Clock::now();
  const engine::RunOutcome outcome = engine::CountWords(session, options, ui);
  const double seconds = Seconds(start);
  const double peak = StatusMb("VmHWM:");
  const engine::EngineLists &e = session.Engine;
  const double mb = static_cast<double>(corpus.TextBytes) / 1e6;
  std::printf(
      "(%s) counting run, rows %s%s%s: %.1f s, %.1f MB/s (outcome %d; %lld words, %lld records, "
      "%d counted items, %d included, %d rows)\n",
      label,
      !rows    ? "disabled"
      : onDisk ? "on disk"
               : "in memory",
      settings.Dictionaries ? "" : ", no dictionary",
      settings.WildPhrases > 0 ? ", with wildcard phrases" : "", seconds, mb / seconds,
      static_cast<int>(outcome), static_cast<long long>(e.Totals.TotalWords),
      static_cast<long long>(e.Totals.RecordsProcessed), e.CountedWords.Count(),
      e.Dictionary.IncludedWords.Count(),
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
  if (pid == 0) {
    // _Exit skips stdio's flush: what the child printed into a pipe would be lost.
    const int result = job();
    std::fflush(stdout);
    std::_Exit(result);
  }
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
  // "memory", "disk" or "norows" as fourth argument: that run alone, in this process.
  // "model" / "model-window": the model build alone, in this process.
  if (argc > 4 && std::string(argv[4]).rfind("model", 0) == 0)
    return ModelBuild(data, work, std::string(argv[4]) == "model");
  // "scanner": figure (a) alone, then the scan alone on the texts held in memory (best of three,
  // with its CPU time, which a loaded machine bends less).
  if (argc > 4 && std::string(argv[4]) == "scanner") {
    long words = 0;
    const double scan = ScannerOnly(corpus, words);
    std::printf("(a) scanner alone: %.2f s, %.1f MB/s (%ld words)\n", scan, mb / scan, words);
    ScannerInMemory(corpus, mb);
    return 0;
  }
  if (argc > 4) {
    RunSettings settings = FromEnvironment({});
    settings.OnDisk = std::string(argv[4]) == "disk";
    settings.Rows = std::string(argv[4]) != "norows";
    return CountingRun(corpus, data, work, settings, "one");
  }
  // The machine's load, printed beside the figures it bends.
  std::ifstream loadavg("/proc/loadavg");
  std::string load;
  std::getline(loadavg, load);
  std::printf("load average at start: %s; %u cores\n", load.c_str(),
              std::thread::hardware_concurrency());
  long words = 0;
  const double scan = ScannerOnly(corpus, words);
  std::printf("(a) scanner alone: %.1f s, %.1f MB/s (%ld words)\n", scan, mb / scan, words);
  int failures = InChild([&] { return ModelBuild(data, work, true); });
  failures += InChild([&] { return ModelBuild(data, work, false); });
  failures += InChild([&] { return CountingRun(corpus, data, work, {.Workers = 1}, "b1"); });
  failures += InChild([&] { return CountingRun(corpus, data, work, {}, "b"); });
  failures += InChild([&] { return CountingRun(corpus, data, work, {.OnDisk = true}, "c"); });
  // What the per-record rows cost: the same run with "Disable crosstab and cluster".
  failures += InChild([&] { return CountingRun(corpus, data, work, {.Rows = false}, "b'"); });
  failures +=
      InChild([&] { return CountingRun(corpus, data, work, {.Dictionaries = false}, "n"); });
  failures += InChild([&] { return CountingRun(corpus, data, work, {.WildPhrases = 20000}, "w"); });
  PythonFigure(corpus, folder, mb);
  return failures;
}

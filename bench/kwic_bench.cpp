// Keyword-in-context figures on the benchmark corpus (about 100 MB of memo text, see
// corpus_generator.h) and on the same text in records of about 2 MB, in MB of text per second:
//   (a) the scanner alone over every text (reading not timed), and reading plus scanning;
//   (b) mode 2, a rare word, no lists;
//   (c) mode 0, the SENTIMENT.CAT category NEGATIVE with STOPWORDS.EXC and overlaps;
//   (d) mode 0, the WORDNET.CAT level-2 category FOOD with STOPWORDS.EXC and overlaps;
//   (e) mode 2 "THE" with "None" and with "Window of n words", small and 2 MB records: rows per
//       second, peak memory, and the list's memory against the text of the records it keeps;
//   (f) SortKwicRows of (e)'s list by "Record number" and by "Keyword & After";
//   (g) KwicWordChoices in mode 1 over a million counted words, and the report of (e)'s first
//       100,000 rows into an HtmlReportDocument.
// Searches (b)-(e) read the table like the page does (reading included). Each runs in a child
// process, so each peak memory is that search's own.
//
// Usage: kwic_bench [megabytes [corpus-folder [test-data-folder]]]; defaults 100, a folder under
// the temporary folder, and the repository's tests/data. KWIC_BENCH_ONLY, when set, names the
// figures to print (for instance "abd"); (a) is always measured, as the others are shares of it.
// KWIC_BENCH_DUMP, when set, is the start of file names the searches' rows are written to (one
// file per search, and the orders of (f)), so that two builds can be compared.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "bench_data.h"
#include "core/text.h"
#include "corpus_generator.h"
#include "dict/dictionary_model.h"
#include "engine/counting_run.h"
#include "kwic/kwic_report.h"
#include "kwic/kwic_search.h"
#include "kwic/kwic_sort.h"
#include "output/report_document.h"

namespace fs = std::filesystem;
using namespace kelvanor;
using Clock = std::chrono::steady_clock;

namespace {

// The corpus text again in records of about 2 MB.
bench::Corpus LargeRecords(const bench::Corpus &small, const fs::path &folder) {
  bench::Corpus big;
  big.Path = (folder / "BIG.DBF").string();
  const fs::path stamp = folder / "BIG.SIZE";
  if (fs::exists(big.Path) && fs::exists(stamp)) {
    std::ifstream in(stamp);
    unsigned long long source = 0;
    in >> source >> big.TextBytes >> big.Records;
    if (source == small.TextBytes) return big;
  }
  big.TextBytes = 0;
  big.Records = 0;
  auto from = xbase::Table::Open(small.Path, xbase::OpenMode::Shared, true);
  auto table = xbase::Table::Create(big.Path, {{"TEXT", xbase::FieldType::Memo, 10, 0}},
                                    xbase::TableVersion::FoxPro2);
  std::string text;
  auto flush = [&] {
    table->Append();
    table->SetMemo(0, text);
    table->Post();
    big.TextBytes += text.size();
    ++big.Records;
    text.clear();
  };
  for (uint32_t r = 1; r <= from->RecordCount(); ++r) {
    from->GoTo(r);
    text += from->FieldText(0);
    text += "\r\n";
    if (text.size() >= 2000000) flush();
  }
  if (!text.empty()) flush();
  table->Close();
  std::ofstream(stamp) << small.TextBytes << ' ' << big.TextBytes << ' ' << big.Records << "\n";
  return big;
}

struct Setup {
  app::Session Session;
  app::Options Options;
  app::UserInterface Ui;
};

// The session over a corpus table, the dictionaries built as a counting run builds them (the
// search reads the model; no counting is needed for it).
void Open(Setup &s, const bench::Corpus &corpus, const fs::path &data, const fs::path &work,
          const char *dictionary, int level) {
  s.Session.ProgramFolder = s.Session.TempFolder = work.string() + "/";
  s.Session.DataFile = corpus.Path;
  s.Session.Table = xbase::Table::Open(corpus.Path, xbase::OpenMode::Shared, true);
  s.Session.CurrentOrder = xbase::IndexOrder::Build(*s.Session.Table, "MAIN", "RECNO()", "");
  s.Session.TextVariables = {"TEXT"};
  s.Session.KWICSortItems = app::KWICSortFixedItems;
  app::Options &o = s.Options;
  o.ExclusionActive = dictionary != nullptr;
  o.SubstitutionActive = dictionary != nullptr;
  o.IncludeLevel = level;
  o.Overlap = true;
  if (dictionary) {
    for (const char *name : {"STOPWORDS.EXC", dictionary})
      fs::copy_file(data / "dictionaries" / name, work / name,
                    fs::copy_options::overwrite_existing);
    o.ExclusionL = (work / "STOPWORDS.EXC").string();
    o.ChangeL = (work / dictionary).string();
  }
  engine::EngineLists &e = s.Session.Engine;
  e.DictOptions = engine::DictionaryOptionsFrom(o);
  dict::BuildDictionaryModel(e.Dictionary, e.Outlines, e.DictOptions, e.Scanner, s.Ui);
  e.AddAllWords = e.Dictionary.IncludedWords.Count() == 0;
}

// The processor time of this process so far, in seconds: on a shared machine it moves less than
// the time on the clock.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The search's time on the clock; `cpu` gets its processor time.
double Search(Setup &s, int mode, const std::string &word, int delimiter, double *cpu = nullptr) {
  s.Options.KWICList = mode;
  s.Options.ContextDelimitor = delimiter;
  s.Options.KwicUserWord = word;
  s.Session.Kwic.KWICWord = word;
  s.Session.Kwic.KwicWindowSize = 5;
  const double cpuStart = CpuSeconds();
  const auto start = Clock::now();
  kwic::RunKwicSearch(s.Session, s.Options, s.Ui, false);
  if (cpu) *cpu = CpuSeconds() - cpuStart;
  return bench::SecondsSince(start);
}

// FNV-1a, for the context cells in the dumps.
uint64_t HashOf(std::string_view text, uint64_t h = 1469598103934665603ull) {
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// The rows of a list in its current order: search order, record, text variable, the matched
// characters, the bracket and brace state, the keyword cell and a hash of the context cells.
void DumpRows(const kwic::KwicList &list, const std::string &name) {
  const char *prefix = std::getenv("KWIC_BENCH_DUMP");
  if (prefix == nullptr) return;
  std::FILE *out = std::fopen((prefix + name).c_str(), "w");
  if (out == nullptr) return;
  for (int i = 0; i < list.Count(); ++i) {
    const kwic::KwicRow &row = list.Row(i);
    const uint64_t cells = HashOf(list.After(i), HashOf(list.Before(i)));
    std::fprintf(out, "%u %u %u %u %u %d%d %s %016llx\n", row.SearchOrder, list.RecordNumber(i),
                 list.TextOf(i).Variable, row.Start, row.End, row.InBracketSpan, row.InBraceSpan,
                 list.Keyword(i).c_str(), static_cast<unsigned long long>(cells));
  }
  std::fclose(out);
}

// The order of the rows only (their search order numbers).
void DumpOrder(const kwic::KwicList &list, const std::string &name) {
  const char *prefix = std::getenv("KWIC_BENCH_DUMP");
  if (prefix == nullptr) return;
  std::FILE *out = std::fopen((prefix + name).c_str(), "w");
  if (out == nullptr) return;
  for (int i = 0; i < list.Count(); ++i) std::fprintf(out, "%u\n", list.Row(i).SearchOrder);
  std::fclose(out);
}

int InChild(const std::function<int()> &job) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    const int status = job();
    std::fflush(stdout);
    std::_Exit(status);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

double ScannerAlone(const bench::Corpus &corpus, double &withReading, double &cpu) {
  auto table = xbase::Table::Open(corpus.Path, xbase::OpenMode::Shared, true);
  engine::TextScanner scanner;
  double seconds = 0;
  const double cpuStart = CpuSeconds();
  const auto all = Clock::now();
  for (uint32_t r = 1; r <= table->RecordCount(); ++r) {
    table->GoTo(r);
    const std::string text = table->FieldText(0);
    const auto start = Clock::now();
    engine::TextBuffer buffer(text);
    scanner.ResetState();
    while (!buffer.Empty()) scanner.NextWord(buffer);
    seconds += bench::SecondsSince(start);
  }
  withReading = bench::SecondsSince(all);
  cpu = CpuSeconds() - cpuStart;
  return seconds;
}

}  // namespace

int main(int argc, char **argv) {
  const char *only = std::getenv("KWIC_BENCH_ONLY");
  const auto wanted = [&](char figure) { return only == nullptr || std::strchr(only, figure); };
  const uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
  const fs::path folder = bench::CorpusFolder(argc > 2 ? argv[2] : nullptr, "kelvanor-kwic-bench");
  const fs::path data = FindBenchData(argc > 3 ? argv[3] : nullptr);
  const bench::Corpus corpus = bench::MakeCorpus(data, folder, megabytes * 1000000);
  const bench::Corpus big = LargeRecords(corpus, folder);
  const double mb = static_cast<double>(corpus.TextBytes) / 1e6;
  std::printf("Corpus: %u records, %.1f MB of memo text; the same in %u records of about 2 MB\n",
              corpus.Records, mb, big.Records);
  const fs::path work = folder / "kwic-work";
  fs::create_directories(work);

  double reading = 0, readingCpu = 0;
  const double scan = ScannerAlone(corpus, reading, readingCpu);
  std::printf(
      "(a) scanner alone: %.1f MB/s; reading and scanning: %.1f MB/s (%.2f s; processor %.2f s)\n",
      mb / scan, mb / reading, reading, readingCpu);
  int failures = 0;
  const auto searchFigure = [&](const char *label, const char *dictionary, int level, int mode,
                                const char *word, const char *dump) {
    failures += InChild([&] {
      Setup s;
      Open(s, corpus, data, work, dictionary, level);
      double cpu = 0;
      const double seconds = Search(s, mode, word, 0, &cpu);
      std::printf("%s: %.1f MB/s = %.0f %% of (a) (%d rows, %.2f s; processor %.2f s)\n", label,
                  mb / seconds, 100 * (mb / seconds) / (mb / scan), s.Session.Kwic.List.Count(),
                  seconds, cpu);
      DumpRows(s.Session.Kwic.List, dump);
      return 0;
    });
  };
  if (wanted('b'))
    searchFigure("(b) mode 2, a rare word", nullptr, 1, kwic::ModeUserDefined, "ZEPHYR", "b");
  if (wanted('c'))
    searchFigure("(c) mode 0, SENTIMENT.CAT NEGATIVE", "SENTIMENT.CAT", 1, kwic::ModeIncluded,
                 "NEGATIVE", "c");
  if (wanted('d'))
    searchFigure("(d) mode 0, WORDNET.CAT level 2 FOOD", "WORDNET.CAT", 2, kwic::ModeIncluded,
                 "FOOD", "d");

  for (const bench::Corpus *c : {&corpus, &big})
    for (int delimiter : {kwic::DelimiterNone, kwic::DelimiterWindow}) {
      if (!wanted('e') &&
          !(c == &corpus && delimiter == kwic::DelimiterNone && (wanted('f') || wanted('g'))))
        continue;
      failures += InChild([&] {
        Setup s;
        Open(s, *c, data, work, nullptr, 1);
        const double before = bench::StatusMb("VmRSS");
        const double seconds = Search(s, kwic::ModeUserDefined, "THE", delimiter);
        const kwic::KwicList &list = s.Session.Kwic.List;
        uint64_t kept = 0;
        for (const kwic::KwicText &t : list.Texts) kept += t.Text.size();
        const double budget = static_cast<double>(kept) + 64.0 * list.Count();
        std::printf(
            "(e) THE, %s, %s records: %.1f s, %.0f rows/s, %.1f MB/s; peak %.0f MB (%.0f before); "
            "list %.1f MB = %.2f x (kept text + 64 B a row)\n",
            delimiter == kwic::DelimiterNone ? "None" : "Window of 5 words",
            c == &corpus ? "small" : "2 MB", seconds, list.Count() / seconds,
            static_cast<double>(c->TextBytes) / 1e6 / seconds, bench::StatusMb("VmHWM"), before,
            static_cast<double>(list.MemoryBytes()) / 1e6,
            static_cast<double>(list.MemoryBytes()) / budget);
        DumpRows(list, std::string("e-") + (c == &corpus ? "small-" : "big-") +
                           (delimiter == kwic::DelimiterNone ? "none" : "window"));
        if (c == &corpus && delimiter == kwic::DelimiterNone) {
          // With the dumps, the order by "Keyword & Before" too.
          std::vector<int> sorts = {0, 2};
          if (std::getenv("KWIC_BENCH_DUMP")) sorts.push_back(1);
          for (int sort : sorts) {
            const auto start = Clock::now();
            kwic::SortKwicRows(s.Session.Kwic, sort);
            const double t = bench::SecondsSince(start);
            std::printf("(f) sort by %s: %.2f s for %d rows = %.2f s a million rows\n",
                        sort == 0   ? "Record number"
                        : sort == 1 ? "Keyword & Before"
                                    : "Keyword & After",
                        t, list.Count(), t * 1e6 / list.Count());
            DumpOrder(list, "f-" + std::to_string(sort));
          }
          kwic::KwicList first = list;
          if (first.Rows.size() > 100000) first.Rows.resize(100000);
          output::HtmlReportDocument document;
          const auto start = Clock::now();
          kwic::BuildKwicReport(first, document);
          const double t = bench::SecondsSince(start);
          std::printf("(g) report of %d rows into HTML: %.2f s = %.0f rows/s\n", first.Count(), t,
                      first.Count() / t);
        }
        return 0;
      });
    }

  if (wanted('g'))
    failures += InChild([&] {
      app::Session session;
      // The counted words as a counting run leaves them: a sorted list filled in its own order,
      // each entry with its counters.
      std::vector<std::string> words;
      words.reserve(1000000);
      for (int i = 0; i < 1000000; ++i)
        words.push_back("W" + std::to_string(int64_t{i} * 7919 % 1000003));
      std::sort(words.begin(), words.end(), [](const std::string &a, const std::string &b) {
        return core::CompareText(a, b) < 0;
      });
      core::TS_StringList &counted = session.Engine.CountedWords;
      counted.Clear();
      counted.SetSorted(true);
      core::WordCounts counts;
      counts.Frequency = 1;
      for (const std::string &word : words) counted.SetCounts(counted.Add(word), counts);
      for (int i = 0; i < 1000; ++i)
        session.Engine.Dictionary.IncludedWords.Add("W" +
                                                    std::to_string(int64_t{i} * 7919 % 1000003));
      const auto start = Clock::now();
      const std::vector<std::string> items = kwic::KwicWordChoices(session, kwic::ModeNotIncluded);
      std::printf("(g) KwicWordChoices, mode 1, %d counted words: %.2f s (%zu items)\n",
                  counted.Count(), bench::SecondsSince(start), items.size());
      return 0;
    });
  return failures;
}

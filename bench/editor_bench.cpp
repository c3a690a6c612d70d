// Text editor figures on the corpus of about 100 MB of memo text (corpus_generator.h) with the
// WORDNET.CAT dictionary at level 2:
//   (a) building the "<all categories>" keyword list, and HighlightSpans over every memo text
//       (MB/s);
//   (b) Find of a string that does not occur, across every record, matching case and not (MB/s);
//   (c) Replace all of a word found in about 30 % of the records, on a copy of the corpus: MB of
//       text per second, the memo file's growth against the size of the changed texts, and the
//       number of flushes against changed records / 1,000 + 2;
//   (d) the batch spelling list over the fortune corpus with Debian's en_US: MB/s, and Hunspell
//       calls against distinct words.
//
// Usage: editor_bench [megabytes [corpus-folder [test-data-folder]]]; defaults 100, the counting
// benchmark's corpus folder under the temporary folder, and the repository's tests/data.

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "bench_data.h"
#include "corpus_generator.h"
#include "dict/speller.h"
#include "engine/counting_run.h"
#include "output/text_editor.h"
#include "output/text_editor_highlight.h"
#include "output/text_editor_search.h"
#include "output/text_editor_words.h"

namespace fs = std::filesystem;
using namespace kelvanor;
using Clock = std::chrono::steady_clock;

namespace {

void Open(app::Session &session, const std::string &path, bool readOnly) {
  bench::OpenTable(session, path, xbase::OpenMode::Exclusive, readOnly);
}

void Highlighting(const bench::Corpus &corpus, const fs::path &data, const fs::path &work) {
  app::Session session;
  app::Options options;
  session.ProgramFolder = work.string() + "/";
  session.TempFolder = session.ProgramFolder;
  Open(session, corpus.Path, true);
  fs::copy_file(data / "dictionaries/WORDNET.CAT", work / "WORDNET.CAT",
                fs::copy_options::overwrite_existing);
  options.ExclusionActive = false;
  options.ChangeL = (work / "WORDNET.CAT").string();
  options.IncludeLevel = 2;
  options.Overlap = true;
  options.MinStat = 1;
  options.CrossInfo = true;
  app::UserInterface ui;
  // The run fills the words coded through patterns, which the keyword list takes in.
  engine::CountWords(session, options, ui);
  auto start = Clock::now();
  const double buildCpu = bench::ThreadSeconds();
  const output::KeywordList list =
      output::HighlightWords(session, "", (work / "CORPUS.OPT").string());
  const double build = bench::SecondsSince(start);
  std::printf(
      "(a) keyword list \"<all categories>\": %zu keywords in %.2f s, processor %.2f s (target "
      "<= 0.5 s)\n",
      list.Size(), build, bench::ThreadSeconds() - buildCpu);
  double seconds = 0, processor = 0;
  uint64_t bytes = 0, spans = 0;
  // A digest of every span (record, place, length, colours), to show that a faster matcher
  // finds exactly the same spans.
  uint64_t digest = 1469598103934665603ull;
  auto mix = [&digest](uint64_t v) { digest = (digest ^ v) * 1099511628211ull; };
  for (uint32_t r = 1; r <= session.Table->RecordCount(); ++r) {
    session.Table->GoTo(r);
    const std::string text = output::ShownText(session.Table->FieldText(0));
    start = Clock::now();
    const double cpu = bench::ThreadSeconds();
    const std::vector<output::HighlightSpan> found = list.Spans(text);
    processor += bench::ThreadSeconds() - cpu;
    seconds += bench::SecondsSince(start);
    spans += found.size();
    for (const output::HighlightSpan &span : found) {
      mix(r);
      mix(span.Start);
      mix(span.Length);
      mix(uint32_t(span.TextColour));
      mix(uint32_t(span.Background));
    }
    bytes += text.size();
  }
  std::printf(
      "    HighlightSpans over every memo: %.1f MB/s (%.1f s, %llu spans, digest %016llx; "
      "target >= 30); %.1f MB per second of processor time\n",
      double(bytes) / 1e6 / seconds, seconds, static_cast<unsigned long long>(spans),
      static_cast<unsigned long long>(digest), double(bytes) / 1e6 / processor);
}

void Finding(const bench::Corpus &corpus) {
  app::Session session;
  app::Options options;
  Open(session, corpus.Path, true);
  app::UserInterface ui;
  for (bool matchCase : {true, false}) {
    output::TextEditor editor(session, options, ui);
    output::EditorSearch search(editor);
    search.FindString = "qzxjv never found";
    search.MatchCase = matchCase;
    const auto start = Clock::now();
    const bool found = search.FindNext();
    const double seconds = bench::SecondsSince(start);
    std::printf("(b) Find, %s: %.1f MB/s (%.1f s, found %d; target >= %d)\n",
                matchCase ? "matching case" : "ignoring case",
                double(corpus.TextBytes) / 1e6 / seconds, seconds, found, matchCase ? 200 : 100);
  }
}

void Replacing(const bench::Corpus &corpus, const fs::path &work) {
  const fs::path copy = work / "REPLACE.DBF";
  fs::copy_file(corpus.Path, copy, fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(corpus.Path).replace_extension(".FPT"), work / "REPLACE.FPT",
                fs::copy_options::overwrite_existing);
  app::Session session;
  Open(session, copy.string(), false);
  // The word whose share of records is nearest 30 %.
  const char *candidates[] = {"which", "would", "said", "very", "could", "time", "love"};
  std::string word;
  double best = 2;
  for (const char *candidate : candidates) {
    uint32_t holding = 0;
    for (uint32_t r = 1; r <= session.Table->RecordCount(); r += 7) {
      session.Table->GoTo(r);
      holding +=
          output::FindText(session.Table->FieldText(0), candidate, 0, true) != std::string::npos;
    }
    const double share = double(holding) * 7 / session.Table->RecordCount();
    if (std::abs(share - 0.3) < best) {
      best = std::abs(share - 0.3);
      word = candidate;
    }
  }
  uint64_t changedBytes = 0, changedRecords = 0;
  for (uint32_t r = 1; r <= session.Table->RecordCount(); ++r) {
    session.Table->GoTo(r);
    std::string text = session.Table->FieldText(0);
    if (output::ReplaceAllIn(text, word, word + "s", true) > 0) {
      changedBytes += text.size();
      ++changedRecords;
    }
  }
  const uint64_t before = fs::file_size(work / "REPLACE.FPT");
  const uint64_t syncs = session.Table->SyncCount();
  const auto start = Clock::now();
  const output::ReplaceAllResult result =
      output::ReplaceInRecords(session, 0, 1, word, word + "s", true);
  const double seconds = bench::SecondsSince(start);
  const uint64_t growth = fs::file_size(work / "REPLACE.FPT") - before;
  std::printf(
      "(c) Replace all \"%s\" (%llu records, %.0f %%): %.1f MB/s (%.1f s, %ld "
      "replacements%s%s; target >= 20)\n",
      word.c_str(), static_cast<unsigned long long>(changedRecords),
      100.0 * double(changedRecords) / session.Table->RecordCount(),
      double(corpus.TextBytes) / 1e6 / seconds, seconds, result.Replacements,
      result.Error.empty() ? "" : ", error: ", result.Error.c_str());
  std::printf("    memo growth %.1f MB for %.1f MB of changed texts; %llu flushes (at most %llu)\n",
              double(growth) / 1e6, double(changedBytes) / 1e6,
              static_cast<unsigned long long>(session.Table->SyncCount() - syncs),
              static_cast<unsigned long long>(changedRecords / 1000 + 2));
}

void Spelling(const fs::path &data, const fs::path &work) {
  app::Session session;
  Open(session, (data / "fortunes/FORTUNE.DBF").string(), true);
  dict::Speller speller;
  dict::SpellerSettings settings;
  settings.Languages.assign(dict::SpellerLanguages.size(), false);
  settings.Languages[0] = true;
  settings.UserDict = false;
  if (!speller.SetDictionaryOptions(settings, work.string() + "/").empty()) {
    std::printf("(d) spelling list: Debian's en_US is not installed\n");
    return;
  }
  uint64_t bytes = 0;
  std::set<std::string> distinct;
  const int field = session.Table->FieldIndex("TEXT");
  for (uint32_t r = 1; r <= session.Table->RecordCount(); ++r) {
    session.Table->GoTo(r);
    const std::string text = session.Table->FieldText(field);
    bytes += text.size();
    for (dict::SpellWord w = dict::NextSpellWord(text, 0); w.Length > 0;
         w = dict::NextSpellWord(text, w.Offset + w.Length)) {
      const std::string one = text.substr(w.Offset, w.Length);
      if (!speller.Skips(one)) distinct.insert(one);
    }
  }
  app::UserInterface ui;
  const auto start = Clock::now();
  const output::SpellListResult list = output::SpellCheckRecords(session, field, speller, ui);
  const double seconds = bench::SecondsSince(start);
  std::printf(
      "(d) spelling list of the fortunes: %.1f MB/s (%.2f s, %zu unknown occurrences; "
      "target >= 5); %llu Hunspell calls for %zu distinct words\n",
      double(bytes) / 1e6 / seconds, seconds, list.Entries.size(),
      static_cast<unsigned long long>(speller.HunspellCalls), distinct.size());
}

}  // namespace

int main(int argc, char **argv) {
  const uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
  const fs::path folder = bench::CorpusFolder(argc > 2 ? argv[2] : nullptr);
  const fs::path data = FindBenchData(argc > 3 ? argv[3] : nullptr);
  auto start = Clock::now();
  const bench::Corpus corpus = bench::MakeCorpus(data, folder, megabytes * 1000000);
  std::printf("Corpus %s: %u records, %.1f MB of memo text (ready in %.1f s)\n",
              corpus.Path.c_str(), corpus.Records, double(corpus.TextBytes) / 1e6,
              bench::SecondsSince(start));
  const fs::path work = folder / "editor";
  fs::create_directories(work);
  Highlighting(corpus, data, work);
  Finding(corpus);
  Replacing(corpus, work);
  Spelling(data, work);
  return 0;
}

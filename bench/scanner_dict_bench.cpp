// Scanner and dictionary figures on the real data: building the dictionary model from
// WORDNET.CAT at level 2 with its pattern lists, exact lookups per second, and words per second
// over a real text (scan + inclusion lookup with phrases), with and without the dictionary's
// 66,000 phrase entries, to show that the pattern index keeps the per-word cost flat.
//
// Times are processor time of the benchmark's thread.
//
// Usage: scanner_dict_bench [test-data-folder]; by default the repository's tests/data, found from
// the program's own path or the current folder.

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/user_interface.h"
#include "bench_data.h"
#include "dict/dictionary_files.h"
#include "dict/dictionary_model.h"
#include "dict/lookup.h"
#include "engine/scanner.h"

namespace fs = std::filesystem;
using namespace kelvanor;
// Figures are in processor time of this thread, so that other programs sharing the machine do
// not inflate them.
struct Clock {
  using time_point = double;
  static double now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
  }
};

namespace {

double Seconds(Clock::time_point start) {
  return Clock::now() - start;
}

fs::path FindData(int argc, char **argv) {
  return FindBenchData(argc > 1 ? argv[1] : nullptr);
}

std::string ReadBytes(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Built {
  dict::DictionaryModel Model;
  double BuildSeconds = 0;
};

void Build(Built &b, const std::string &path, engine::TextScanner &scanner) {
  dict::DictionaryOptions options;
  options.ChangeL = path;
  options.IncludeLevel = 2;
  options.Overlap = true;  // WORDNET lists 17,696 lemmas under several categories
  dict::DictionaryOutlines outlines;
  outlines.ListBox.LoadFromFile(path);  // the viewer holds the file, as after start-up
  app::UserInterface ui;
  const auto start = Clock::now();
  dict::BuildDictionaryModel(b.Model, outlines, options, scanner, ui);
  b.BuildSeconds = Seconds(start);
}

// Scans the text and looks every word up as the counting run does; returns words per second.
double WordsPerSecond(dict::DictionaryModel &model, engine::TextScanner &scanner,
                      const std::string &text, long &words, long &coded) {
  words = coded = 0;
  const auto start = Clock::now();
  engine::TextBuffer buffer(text);
  scanner.ResetState();
  while (!buffer.Empty()) {
    const std::string_view word = scanner.NextWord(buffer);
    if (word.empty()) continue;
    ++words;
    const engine::LookAhead ahead = scanner.StartLookAhead(buffer);
    const int r = dict::Lookup(model, dict::DictionaryList::Inclusion, word, scanner, &ahead);
    if (r >= 0) ++coded;
    for (int skip = 1; skip < model.PhraseLength && !buffer.Empty();)
      if (!scanner.NextWord(buffer).empty()) ++skip;
    model.OverlapHits.clear();
  }
  return words / Seconds(start);
}

}  // namespace

int main(int argc, char **argv) {
  const fs::path data = FindData(argc, argv);
  const std::string wordnet = (data / "dictionaries/WORDNET.CAT").string();
  if (!fs::exists(wordnet)) {
    std::fprintf(stderr, "WORDNET.CAT not found under %s\n", data.string().c_str());
    return 1;
  }
  engine::TextScanner scanner;

  Built full;
  Build(full, wordnet, scanner);
  std::printf(
      "BuildDictionaryModel WORDNET.CAT level 2 (with pattern lists): %.3f s, %d entries, "
      "%d categories, %zu patterns\n",
      full.BuildSeconds, full.Model.InclusionDict.Count(), full.Model.IncludedWords.Count(),
      full.Model.InclusionPatterns.Entries.size());

  // The same dictionary without its phrase entries.
  const std::string plainPath = (fs::temp_directory_path() / "kelvanor_bench_plain.CAT").string();
  std::vector<std::string> plainLines;
  for (const std::string &line : dict::ReadTextLines(wordnet))
    if (line.find('_') == std::string::npos) plainLines.push_back(line);
  dict::WriteTextLinesAtomic(plainPath, plainLines);
  Built plain;
  Build(plain, plainPath, scanner);
  fs::remove(plainPath);

  // Exact lookups: every entry text, over and over.
  std::vector<std::string> keys;
  for (int i = 0; i < full.Model.InclusionDict.Count(); i += 7)
    keys.push_back(full.Model.InclusionDict.Strings(i));
  long found = 0, lookups = 0;
  auto start = Clock::now();
  while (Seconds(start) < 1.0) {
    for (const std::string &key : keys) {
      found += dict::Lookup(full.Model, dict::DictionaryList::Inclusion, key, scanner) >= 0;
      full.Model.OverlapHits.clear();
    }
    lookups += static_cast<long>(keys.size());
  }
  std::printf(
      "Exact Lookup (WORDNET, phrase index consulted): %.2f million lookups/s (%ld of %ld "
      "found)\n",
      lookups / Seconds(start) / 1e6, found, lookups);

  // Words per second over real text: the memo files of the test corpora.
  std::string text;
  for (const char *memo : {"austen/AUSTEN.FPT", "fortunes/FORTUNE.FPT"})
    text += ReadBytes(data / memo);
  text = scanner.PrepareText(text);
  long words = 0, coded = 0;
  double best[2] = {0, 0};
  for (int round = 0; round < 3; ++round) {
    best[0] = std::max(best[0], WordsPerSecond(plain.Model, scanner, text, words, coded));
    best[1] = std::max(best[1], WordsPerSecond(full.Model, scanner, text, words, coded));
  }
  // The full dictionary with its phrase step switched off: what the phrases themselves cost.
  double noPhrases = 0;
  full.Model.HasInclusionPhrases = false;
  for (int round = 0; round < 3; ++round)
    noPhrases = std::max(noPhrases, WordsPerSecond(full.Model, scanner, text, words, coded));
  full.Model.HasInclusionPhrases = true;
  std::printf("Scan + Lookup over %.1f MB of text (%ld words, %ld coded with WORDNET):\n",
              text.size() / 1e6, words, coded);
  std::printf("  no patterns:        %.2f million words/s\n", best[0] / 1e6);
  std::printf("  WORDNET, phrase step off: %.2f million words/s\n", noPhrases / 1e6);
  std::printf("  WORDNET (%zu phrase/pattern entries): %.2f million words/s (ratio %.2f)\n",
              full.Model.InclusionPatterns.Entries.size(), best[1] / 1e6, best[1] / best[0]);

  // What the index saves: trying every phrase of the pattern list in order for each text word
  // (first element, then the following words), on a sample of the text.
  {
    const dict::PatternList &patterns = full.Model.InclusionPatterns;
    const std::string sample = text.substr(0, 20000);
    engine::TextBuffer buffer(sample);
    scanner.ResetState();
    long sampled = 0, matched = 0;
    const auto begin = Clock::now();
    while (!buffer.Empty()) {
      const std::string_view word = scanner.NextWord(buffer);
      if (word.empty()) continue;
      ++sampled;
      engine::LookAhead ahead = scanner.StartLookAhead(buffer);
      const std::string next(scanner.PeekNonEmptyWord(ahead));
      for (int p = 0; p < static_cast<int>(patterns.Patterns.size()); ++p)
        if (patterns.Patterns[std::size_t(p)].ElementCount > 1 &&
            dict::GlobMatch(patterns.Element(p, 0), word) &&
            dict::GlobMatch(patterns.Element(p, 1), next)) {
          ++matched;
          break;
        }
    }
    std::printf("  linear scan of the pattern list (for comparison): %.4f million words/s\n",
                sampled / Seconds(begin) / 1e6);
  }
  return 0;
}

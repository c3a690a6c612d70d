// Figures of the suggestions: building ENGLISH.THS from Debian's MyThes data, RelatedWords
// look-ups, opening WordNet and LookUpWord, and the proposal run over SENTIMENT.CAT and WORDNET.CAT
// (level 2) with the thesaurus and the speller's word forms (WordsWithPrefix on Debian's en_US).
// Parts whose Debian data is not installed are skipped with a note.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/scripted_user_interface.h"
#include "bench_data.h"
#include "dict/definitions.h"
#include "dict/dictionary_model.h"
#include "dict/speller_words.h"
#include "dict/suggestions.h"
#include "dict/thesaurus.h"
#include "dict/thesaurus_builder.h"

using namespace kelvanor;
using Clock = std::chrono::steady_clock;

// Builds a dictionary model from a temporary copy of the given category file at the given
// inclusion level, then times only RunSuggestions over it. It prints the number of words proposed
// on the two pages and the process's peak resident size. The model build happens before the clock
// starts, so it is not part of the printed seconds.
static void ProposalRun(const std::filesystem::path &cat, int level, const dict::Thesaurus &ths,
                        const dict::WordsWithPrefixFunction &words) {
  // The options point at a copy in a temporary folder rather than at the test data itself.
  // Overwrite_existing lets a second call, or a later run of the program, replace a copy that is
  // still there.
  const std::filesystem::path work = std::filesystem::temp_directory_path() / "kv_suggest_bench";
  std::filesystem::create_directories(work);
  std::filesystem::copy_file(cat, work / cat.filename(),
                             std::filesystem::copy_options::overwrite_existing);
  dict::DictionaryOptions options;
  options.ChangeL = (work / cat.filename()).string();
  options.IncludeLevel = level;
  options.Overlap = true;
  dict::DictionaryOutlines outlines;
  dict::DictionaryModel model;
  engine::TextScanner scanner;
  app::ScriptedUserInterface ui;
  // BuildDictionaryModel uses the same scanner that RunSuggestions is given after it.
  dict::BuildDictionaryModel(model, outlines, options, scanner, ui);
  const auto start = Clock::now();
  const dict::SuggestionPages pages =
      dict::RunSuggestions(outlines.ListBox, model, scanner, &ths, words, ui);
  // Proposals are counted as the words summed over every group of each page, not as the number of
  // groups.
  std::size_t proposals = 0, inflected = 0;
  for (const auto &g : pages.Synonyms) proposals += g.Words.size();
  for (const auto &g : pages.InflectedForms) inflected += g.Words.size();
  rusage usage{};
  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes. It is the peak of the
  // whole process so far, including the thesaurus, WordNet and speller data loaded earlier in
  // main, so the second run's figure can never be lower than the first's.
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "proposal run %s (level %d, %d nodes): %.2f s, %zu synonym and %zu inflected proposals, "
      "peak %ld MB\n",
      cat.filename().c_str(), level, outlines.ListBox.Count(), bench::SecondsSince(start),
      proposals, inflected, usage.ru_maxrss / 1024);
}

int main(int argc, char **argv) {
  const std::filesystem::path data = FindBenchData(argc > 1 ? argv[1] : nullptr);
  // Thesaurus figures, and the proposal runs that need the thesaurus, depend on this MyThes file
  // being present.
  const std::string dat = "/usr/share/mythes/th_en_US_v2.dat";
  dict::Thesaurus ths;
  if (std::filesystem::exists(dat)) {
    auto start = Clock::now();
    const dict::ThesaurusBuildResult built = dict::BuildEnglishThesaurus(dat);
    std::printf("ENGLISH.THS from th_en_US_v2.dat: %.2f s (target <= 3 s), %zu headwords\n",
                bench::SecondsSince(start), built.Headwords);
    // The thesaurus is opened from the built bytes in memory; no ENGLISH.THS file is written.
    ths.OpenThesaurusBytes(built.Bytes);
    std::vector<std::string> words;
    for (const char *w : {"happy", "sad", "glad", "car", "good", "nation", "mass", "big", "house",
                          "run", "computer", "x-ray", "zebra", "take", "make"})
      words.emplace_back(w);
    // 20,000 rounds over the 15 words give 300,000 look-ups. The variable found adds up the sizes
    // of the returned lists, so it counts related words rather than words that had entries.
    const int rounds = 20000;
    start = Clock::now();
    std::size_t found = 0;
    for (int r = 0; r < rounds; ++r)
      for (const std::string &w : words) found += ths.RelatedWords(w).size();
    const double s = bench::SecondsSince(start);
    std::printf("RelatedWords: %.0f look-ups per second (target >= 200,000; %zu words found)\n",
                rounds * words.size() / s, found);
  } else {
    std::printf("mythes-en-us not installed: thesaurus figures skipped\n");
  }

  dict::DefinitionsDatabase db;
  auto start = Clock::now();
  // The timed span covers opening the database.
  if (db.OpenDatabase(dict::DefaultWordNetFolders)) {
    std::printf("WordNet OpenDatabase: %.3f s (target <= 0.5 s)\n", bench::SecondsSince(start));
    const std::vector<std::string> words = {"cars",  "saw",   "happiest",  "running", "ice cream",
                                            "women", "geese", "computers", "better",  "quickly"};
    // 200 rounds over the 10 words give 2,000 calls, and their results are discarded. The words
    // include regular and irregular inflections and a two-word entry.
    const int rounds = 200;
    start = Clock::now();
    for (int r = 0; r < rounds; ++r)
      for (const std::string &w : words) db.LookUpWord(w);
    std::printf("LookUpWord: %.3f ms per word (target <= 5 ms)\n",
                bench::SecondsSince(start) * 1000 / (rounds * words.size()));
  } else {
    std::printf("wordnet-base not installed: definition figures skipped\n");
  }

  std::unique_ptr<dict::DictionaryWords> english;
  dict::WordsWithPrefixFunction wordsWithPrefix;
  if (std::filesystem::exists("/usr/share/hunspell/en_US.dic")) {
    start = Clock::now();
    english = std::make_unique<dict::DictionaryWords>(
        "/usr/share/hunspell/en_US.aff", std::vector<std::string>{"/usr/share/hunspell/en_US.dic"});
    // This first call is inside the timed span, so reading and sorting the en_US data are part of
    // the printed figure.
    english->WordsWithPrefix("compu", 50);
    std::printf(
        "WordsWithPrefix first call (en_US read and sorted, %zu stems): %.3f s (target "
        "<= 0.5 s)\n",
        english->StemCount(), bench::SecondsSince(start));
    const std::vector<std::string> prefixes = {"compu", "happi", "natio", "table",
                                               "runni", "think", "rewri", "undoi",
                                               "quick", "teach", "light", "write"};
    // 500 rounds over 12 prefixes give 6,000 calls, each capped at 50 words. Dividing listed by
    // rounds prints the words returned for one pass over all 12 prefixes.
    const int rounds = 500;
    std::size_t listed = 0;
    start = Clock::now();
    for (int r = 0; r < rounds; ++r)
      for (const std::string &p : prefixes) listed += english->WordsWithPrefix(p, 50).size();
    std::printf(
        "WordsWithPrefix: %.3f ms per call, 5-letter prefixes (target <= 0.2 ms; %zu "
        "words)\n",
        bench::SecondsSince(start) * 1000 / (rounds * prefixes.size()), listed / rounds);
    // The lambda holds english by reference; english lives until main returns, after both proposal
    // runs. Without the hunspell data, wordsWithPrefix stays default-constructed.
    wordsWithPrefix = [&english](const std::string &prefix, int limit) {
      return english->WordsWithPrefix(prefix, static_cast<std::size_t>(limit));
    };
  } else {
    std::printf("hunspell-en-us not installed: WordsWithPrefix figures skipped\n");
  }

  // Proposal runs are made only when the thesaurus was opened, but they still run when the
  // speller's word forms are missing.
  if (ths.IsOpen()) {
    ProposalRun(data / "dictionaries/SENTIMENT.CAT", 1, ths, wordsWithPrefix);
    ProposalRun(data / "dictionaries/WORDNET.CAT", 2, ths, wordsWithPrefix);
  }
  return 0;
}

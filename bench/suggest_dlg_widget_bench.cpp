// "Suggested words" at the size of WORDNET.CAT (level 2) on the offscreen platform: the proposal
// run with the thesaurus made from Debian's MyThes data and the word forms of Debian's en_US, then
// the time from the run's end until the dialog shows both pages (models filled, groups expanded,
// drawn). Skipped with a note when the Debian data is not installed.
//
// Usage: suggest_dlg_widget_bench [test-data-folder]

#include <QApplication>
#include <QTabWidget>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/scripted_user_interface.h"
#include "bench_data.h"
#include "dict/dictionary_model.h"
#include "dict/speller_words.h"
#include "dict/suggestions.h"
#include "dict/thesaurus.h"
#include "dict/thesaurus_builder.h"
#include "dict/ui/suggest_dlg.h"

namespace fs = std::filesystem;
using namespace kelvanor;
using Clock = std::chrono::steady_clock;

int main(int argc, char **argv) {
  // The offscreen platform must be chosen before QApplication is constructed, since Qt picks its
  // platform plugin at that point.
  bench::UseOffscreenPlatform();
  QApplication app(argc, argv);
  const fs::path data = FindBenchData(argc > 1 ? argv[1] : nullptr);
  const std::string dat = "/usr/share/mythes/th_en_US_v2.dat";
  // Both data sets are required, and a missing one ends the program with status 0, so an absent
  // package does not count as a failure.
  if (!fs::exists(dat) || !fs::exists("/usr/share/hunspell/en_US.dic")) {
    std::printf("mythes-en-us or hunspell-en-us not installed: dialog figures skipped\n");
    return 0;
  }
  dict::Thesaurus ths;
  ths.OpenThesaurusBytes(dict::BuildEnglishThesaurus(dat).Bytes);
  const dict::DictionaryWords english("/usr/share/hunspell/en_US.aff",
                                      {"/usr/share/hunspell/en_US.dic"});
  // The model is built from a copy of WORDNET.CAT in a temporary folder; overwrite_existing lets a
  // later run replace the copy.
  const fs::path work = fs::temp_directory_path() / "kv_suggest_dlg_bench";
  fs::create_directories(work);
  fs::copy_file(data / "dictionaries/WORDNET.CAT", work / "WORDNET.CAT",
                fs::copy_options::overwrite_existing);
  dict::DictionaryOptions options;
  options.ChangeL = (work / "WORDNET.CAT").string();
  options.IncludeLevel = 2;
  options.Overlap = true;
  dict::DictionaryOutlines outlines;
  dict::DictionaryModel model;
  engine::TextScanner scanner;
  app::ScriptedUserInterface ui;
  dict::BuildDictionaryModel(model, outlines, options, scanner, ui);

  // Set at the end of the Run callback, so the display time printed later leaves out the proposal
  // run itself.
  Clock::time_point runEnd;
  dict::ui::SuggestDialogContext context;
  context.Run = [&](dict::SuggestionPages &pages) {
    const auto start = Clock::now();
    pages = dict::RunSuggestions(
        outlines.ListBox, model, scanner, &ths,
        [&english](const std::string &prefix, int limit) {
          return english.WordsWithPrefix(prefix, static_cast<std::size_t>(limit));
        },
        ui);
    std::size_t proposals = 0;
    for (const auto &g : pages.Synonyms) proposals += g.Words.size();
    for (const auto &g : pages.InflectedForms) proposals += g.Words.size();
    // Standard output is made unbuffered so this line is written immediately rather than held back
    // while the dialog works.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("WORDNET.CAT level 2: run %.2f s, %zu proposals in %zu + %zu groups\n",
                std::chrono::duration<double>(Clock::now() - start).count(), proposals,
                pages.Synonyms.size(), pages.InflectedForms.size());
    runEnd = Clock::now();
    return true;
  };
  dict::ui::TSuggestDlg dlg(context);
  dlg.resize(460, 520);
  dlg.RunProposals();
  // Pending events are handled first, then repaint draws both tree views' viewports immediately.
  // This puts the drawing inside the measured span.
  QApplication::processEvents();
  dlg.Suggestions->viewport()->repaint();
  dlg.Suggestions2->viewport()->repaint();
  const double shown = std::chrono::duration<double>(Clock::now() - runEnd).count();
  std::printf("dialog shows both pages %.3f s after the run's end (target <= 2 s)\n", shown);
  // Turning to "Inflected Forms" and showing its largest group.
  QAbstractItemModel *inflected = dlg.Suggestions2->model();
  // Finds the group with the most child rows on the Inflected Forms page, starting from group 0;
  // on a tie the earlier group is kept.
  int largest = 0;
  for (int g = 1; g < inflected->rowCount(); ++g)
    if (inflected->rowCount(inflected->index(g, 0)) >
        inflected->rowCount(inflected->index(largest, 0)))
      largest = g;
  const auto start = Clock::now();
  // Index 1 of the notebook is the Inflected Forms page. Switching tabs, expanding the group and
  // repainting are all inside the timed span.
  dlg.Notebook->setCurrentIndex(1);
  QApplication::processEvents();
  dlg.Suggestions2->expand(inflected->index(largest, 0));
  QApplication::processEvents();
  dlg.Suggestions2->viewport()->repaint();
  std::printf("turning to \"Inflected Forms\" with its largest group (%d words) open: %.3f s\n",
              inflected->rowCount(inflected->index(largest, 0)),
              std::chrono::duration<double>(Clock::now() - start).count());
  return 0;
}

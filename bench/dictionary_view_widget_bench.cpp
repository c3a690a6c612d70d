// The Dictionaries page at the size of real dictionaries, on the offscreen platform: for
// WORDNET.CAT (178,503 words under three levels) and SENTIMENT.CAT, the time to show the window
// with the inclusion view's top level, to expand every category of level 1, an edit (add a word,
// rename a category, remove a word) and a tab switch with and without pending changes, with the
// resident memory after each step. Then the memory the dictionary outline takes by itself against
// what the two viewers add over it.
//
// Usage: dictionary_view_widget_bench [test-data-folder]

#include <QApplication>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/page_change.h"
#include "app/ui/main_window.h"
#include "bench_data.h"
#include "dict/outline.h"
#include "dict/ui/dictionaries_page.h"
#include "dict/ui/outline_model.h"

namespace fs = std::filesystem;
using namespace kelvanor;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void Report(const char *step, double ms, double target) {
  std::printf("  %-44s %9.1f ms  (target <= %4.0f ms: %s)  RSS %7.1f MB\n", step, ms, target,
              ms <= target ? "ok" : "OVER", bench::StatusMb("VmRSS"));
}

// A copy of the fortune table with an option file naming the dictionary, in a fresh folder.
fs::path Prepare(const fs::path &data, const std::string &dictionary) {
  const fs::path root = fs::temp_directory_path() / ("kelvanor-view-bench-" + dictionary);
  fs::remove_all(root);
  for (const char *sub : {"data", "prog", "win"}) fs::create_directories(root / sub);
  for (const char *file : {"FORTUNE.DBF", "FORTUNE.FPT", "FORTUNE.STR", "FORTUNE.VLB"})
    fs::copy_file(data / "fortunes" / file, root / "data" / file);
  fs::copy_file(data / "dictionaries" / dictionary, root / "data" / dictionary);
  fs::copy_file(data / "dictionaries/STOPWORDS.EXC", root / "data/STOPWORDS.EXC");
  std::ofstream(root / "data/FORTUNE.OPT", std::ios::binary)
      << "[Kelvanor]\r\nCategory List=" << (root / "data" / dictionary).string()
      << "\r\nExclusion List=" << (root / "data/STOPWORDS.EXC").string() << "\r\n";
  setenv("KELVANOR_HOME", (root / "prog").c_str(), 1);
  setenv("KELVANOR_WINDIR", (root / "win").c_str(), 1);
  return root;
}

void RunPage(const fs::path &data, const std::string &dictionary, double bigTarget) {
  const fs::path root = Prepare(data, dictionary);
  std::printf("%s\n", dictionary.c_str());
  auto start = Clock::now();
  app::ui::TForm1 window({(root / "data/FORTUNE.DBF").string(), "TEXT", "/", "TOPIC"});
  window.resize(900, 700);
  window.show();
  window.FormActivate();
  Settle();
  Report("open the window (table, both dictionaries)", Ms(start), 1000);

  dict::ui::TDictionariesPage *page = window.DictionariesPage;
  QTreeView *tree = page->ListBox;
  page->ShowExclusion->click();
  Settle();
  start = Clock::now();
  page->ShowInclusion->click();
  Settle();
  Report("show the inclusion view with the top level", Ms(start), bigTarget);
  start = Clock::now();
  for (int row = 0; row < tree->model()->rowCount(); ++row)
    tree->expand(tree->model()->index(row, 0));
  Settle();
  Report("expand every category of level 1", Ms(start), bigTarget == 1000 ? 1000 : 50);

  dict::Outline &outline = window.Dictionaries().Outlines.ListBox;
  dict::DictionaryEditor &editor = window.Dictionaries().Editor;
  // The first category that holds words.
  dict::OutlineNode *category = nullptr;
  for (dict::OutlineNode *node : outline.Nodes())
    if (node->HasChildren() && node->Children().front()->Text.find('(') != std::string::npos) {
      category = node;
      break;
    }
  if (category == nullptr) return;
  tree->expand(page->ListModel->IndexOf(category));
  Settle();

  // Every edit writes the dictionary file at once: that part of each edit, measured alone.
  start = Clock::now();
  outline.SaveToFile(window.Opts().ChangeL);
  Report("writing the dictionary file (in each edit)", Ms(start), 50);

  start = Clock::now();
  editor.RebuildExistingWords();
  Report("the words already there (add dialog opens)", Ms(start), 50);

  start = Clock::now();
  editor.AddInclusionWord("ZZBENCHWORD", category->FullPath());
  Settle();
  Report("edit: add a word", Ms(start), 50);

  start = Clock::now();
  outline.SetText(category, category->Text + "X");
  editor.SaveDictionaryOutline();
  Settle();
  Report("edit: rename a category", Ms(start), 50);

  start = Clock::now();
  editor.RemoveInclusionNode(category->Children().front().get());
  Settle();
  Report("edit: remove a word", Ms(start), 50);

  window.TheSession().RecountPending = false;
  start = Clock::now();
  window.Notebook->setCurrentIndex(app::OptionsPage);
  window.Notebook->setCurrentIndex(app::DictionariesPage);
  Settle();
  Report("tab switch and back, nothing pending", Ms(start), 50);

  window.MarkRecountNeeded();
  start = Clock::now();
  window.Notebook->setCurrentIndex(app::OptionsPage);
  window.Notebook->setCurrentIndex(app::DictionariesPage);
  Settle();
  Report("tab switch and back, changes pending", Ms(start), 50);
  window.TheSession().RecountPending = false;
  window.CancelBtnClick();
  fs::remove_all(root);
}

// The outline alone, then the two viewers over it: what the viewers add.
void Memory(const fs::path &data) {
  const double before = bench::StatusMb("VmRSS");
  auto outline = std::make_unique<dict::Outline>();
  outline->LoadFromFile((data / "dictionaries/WORDNET.CAT").string());
  dict::Outline exclusion;
  exclusion.LoadFromFile((data / "dictionaries/STOPWORDS.EXC").string());
  const double withOutline = bench::StatusMb("VmRSS");

  QTreeView inclusionView, exclusionView;
  dict::ui::OutlineModel inclusionModel(*outline, true), exclusionModel(exclusion, false);
  inclusionView.setUniformRowHeights(true);
  exclusionView.setUniformRowHeights(true);
  inclusionView.setModel(&inclusionModel);
  exclusionView.setModel(&exclusionModel);
  inclusionView.resize(600, 500);
  inclusionView.show();
  exclusionView.show();
  Settle();
  inclusionView.expandAll();
  Settle();
  inclusionView.scrollToBottom();
  Settle();
  const double withViews = bench::StatusMb("VmRSS");
  const double model = withOutline - before;
  const double views = withViews - withOutline;
  std::printf(
      "memory: WORDNET.CAT outline %.1f MB; both viewers, every node expanded, add %.1f MB "
      "(%.2fx the outline; target <= 2x: %s)\n",
      model, views, views / model, views <= 2 * model ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char **argv) {
  bench::UseOffscreenPlatform();
  QApplication app(argc, argv);
  const fs::path data = FindBenchData(argc > 1 ? argv[1] : nullptr);
  std::printf("Dictionaries page (offscreen)\n");
  // Memory first, while the process has freed nothing it could reuse.
  Memory(data);
  RunPage(data, "WORDNET.CAT", 1000);
  RunPage(data, "SENTIMENT.CAT", 50);
  return 0;
}

// Opening the Crosstab page on a table of 3,000 rows and 5,000 columns, on the offscreen
// platform: per-record rows for `records` records made in memory (3,000 items, a crosstab
// variable with 5,000 values; the rows of the crosstab benchmark), the page shown at 1280 x 800,
// then its entry steps with "W&ith:" on that variable. Timed from the build's end (the moment the
// build hands the grid back to the page) to the model and column widths being set, and to the
// first screen painted (the page grabbed into a picture, which paints every visible cell).
// Target: the first screen within a second of the build's end.
//
// Usage: crosstab_page_widget_bench [records [picture.png]]; default 100,000 records (the time
// after the build depends on the table's size, not on the rows), the picture is not saved
// unless named.

#include <QApplication>
#include <QPixmap>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "app/session.h"
#include "app/user_interface.h"
#include "bench_data.h"
#include "crosstab_bench_data.h"
#include "dict/dictionary_editor.h"
#include "stats/crosstab_rules.h"
#include "stats/ui/crosstab_page.h"

using namespace kelvanor;

namespace {

double Seconds(std::chrono::steady_clock::time_point from,
               std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

int main(int argc, char **argv) {
  bench::UseOffscreenPlatform();
  QApplication application(argc, argv);
  const uint32_t records =
      argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 100000;
  const char *picture = argc > 2 ? argv[2] : nullptr;

  app::Session session;
  bench::SetCrosstabVariables(session);
  app::Options options;
  options.CrossWith = 3;
  auto clock = std::chrono::steady_clock::now;
  const auto made = clock();
  const bench::Data data = bench::MakeRows(session, records, 3000);
  std::printf("Rows made: %u records, 3000 items, %llu rows (%.1f s)\n", records,
              static_cast<unsigned long long>(data.Rows), Seconds(made, clock()));

  app::UserInterface ui;
  engine::EngineLists &engine = session.Engine;
  dict::DictionaryEditor editor(dict::DictionaryWorkspace{
      engine.Outlines, engine.DictOptions, engine.Dictionary, engine.Scanner, ui, {}});
  std::chrono::steady_clock::time_point buildStart, buildEnd;
  double processorAtEnd = 0;
  stats::ui::CrosstabPageContext context{session, options, ui, editor};
  context.RunStateChanged = [&](bool building) { (building ? buildStart : buildEnd) = clock(); };
  stats::ui::TCrosstabPage page(context);
  page.resize(1280, 800);
  page.show();
  QApplication::processEvents();

  const stats::BuildOutcome outcome = page.Enter();
  const auto drawn = clock();  // model reset, column widths from the longest texts
  QApplication::processEvents();
  const QPixmap screen = page.grab();
  const auto painted = clock();
  const double processor = bench::ProcessSeconds() - processorAtEnd;
  if (outcome != stats::BuildOutcome::Built) std::printf("  (build did not complete)\n");

  const stats::CrosstabState &state = session.Crosstab;
  std::printf("Crosstab page opened on a %zu x %zu table (load %s):\n", state.RowOrder.size(),
              state.ColumnOrder.size(), bench::LoadAverage().c_str());
  std::printf("  build (columns + counting pass):            %6.2f s\n",
              Seconds(buildStart, buildEnd));
  std::printf("  build's end -> model and column widths set: %6.3f s\n", Seconds(buildEnd, drawn));
  std::printf("  build's end -> first screen painted:        %6.3f s  (target 1 s: %s)\n",
              Seconds(buildEnd, painted), Seconds(buildEnd, painted) <= 1.0 ? "met" : "NOT met");
  std::printf("    (processor time of the same span: %.3f s)\n", processor);
  if (picture) {
    screen.save(QString::fromLocal8Bit(picture));
    std::printf("  first screen saved to %s\n", picture);
  }
  return 0;
}

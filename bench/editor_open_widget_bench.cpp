// The text editor window on one very large memo: the fortune corpus's texts repeated to 10 MB in
// a single record, with the WORDNET.CAT dictionary at level 2 highlighted under "<all
// categories>". Prints the time from opening the window to its first painted screen (wall clock
// and processor), then the mean and worst time of keys typed in the middle of the text, each key
// measured until the window has drawn it. Targets: the first screen within 2 s, typing immediate.
//
// Usage: editor_open_widget_bench [megabytes [test-data-folder]]; defaults 10 and the
// repository's tests/data.

#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/options.h"
#include "app/session.h"
#include "app/ui/dictionary_state.h"
#include "app/ui/qt_user_interface.h"
#include "bench_data.h"
#include "corpus_generator.h"
#include "engine/counting_run.h"
#include "output/ui/text_editor_window.h"
#include "xbase/index_order.h"
#include "xbase/table.h"

namespace fs = std::filesystem;
using namespace kelvanor;
using Clock = std::chrono::steady_clock;

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  int Paints = 0;
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

}  // namespace

int main(int argc, char **argv) {
  bench::UseOffscreenPlatform();
  QApplication app(argc, argv);
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 10;
  const fs::path data = FindBenchData(argc > 2 ? argv[2] : nullptr);
  const fs::path work =
      fs::temp_directory_path() / ("kelvanor-editor-open-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  fs::copy_file(data / "dictionaries/WORDNET.CAT", work / "WORDNET.CAT");

  // The dictionary model and the words coded through patterns come from a count of the
  // fortunes, as a user counts before opening the editor.
  app::Session session;
  session.ProgramFolder = work.string() + "/";
  session.TempFolder = session.ProgramFolder;
  app::Options options;
  options.ExclusionActive = false;
  options.ChangeL = (work / "WORDNET.CAT").string();
  options.IncludeLevel = 2;
  options.Overlap = true;
  options.MinStat = 1;
  options.CrossInfo = true;
  options.CustomColors = true;  // "<all categories>"
  options.ShowRecord = true;
  app::ui::QtUserInterface ui;
  bench::OpenTable(session, (data / "fortunes/FORTUNE.DBF").string(), xbase::OpenMode::Exclusive,
                   false);
  std::string fortunes;
  for (uint32_t r = 1; r <= session.Table->RecordCount(); ++r) {
    session.Table->GoTo(r);
    fortunes += session.Table->FieldText("TEXT");
    fortunes += "\r\n\r\n";
  }
  engine::CountWords(session, options, ui);

  std::string memo;
  const auto size = static_cast<std::size_t>(megabytes * 1e6);
  while (memo.size() < size) memo += fortunes;
  memo.resize(size);
  const std::string path = (work / "LARGE.DBF").string();
  {
    auto table = xbase::Table::Create(path, {{"TOPIC", xbase::FieldType::Character, 20, 0},
                                             {"TEXT", xbase::FieldType::Memo, 10, 0}});
    table->Append();
    table->SetFieldText(0, "large");
    table->SetMemo(1, memo);
    table->Post();
  }
  bench::OpenTable(session, path, xbase::OpenMode::Exclusive, false);
  std::size_t lines = 1;
  for (char c : memo) lines += c == '\n';

  app::ui::DictionaryState dictionaries(session.Engine.Outlines, ui, {});
  const auto start = Clock::now();
  const double cpu = bench::ProcessSeconds();
  output::ui::TFieldEditor editor(
      output::ui::FieldEditorContext{session, options, ui, dictionaries.Editor, nullptr, {}}, {});
  editor.resize(900, 600);
  PaintCounter painted;
  editor.Fmemo->viewport()->installEventFilter(&painted);
  editor.show();
  while (painted.Paints == 0) QApplication::processEvents(QEventLoop::AllEvents, 50);
  QApplication::processEvents();
  const double openWall = bench::SecondsSince(start), openCpu = bench::ProcessSeconds() - cpu;
  std::printf(
      "Text editor on one memo of %.1f MB (%zu lines), WORDNET.CAT level 2, "
      "\"<all categories>\" (load average %s)\n",
      double(memo.size()) / 1e6, lines, bench::LoadAverage(1).c_str());
  std::printf("  opened to the first painted screen: %.2f s (processor %.2f s; target <= 2 s)\n",
              openWall, openCpu);

  // Keys typed in the middle of the text, each until the window has drawn it.
  QTextCursor cursor = editor.Fmemo->textCursor();
  cursor.setPosition(editor.Fmemo->document()->characterCount() / 2);
  editor.Fmemo->setTextCursor(cursor);
  editor.Fmemo->ensureCursorVisible();
  QApplication::processEvents();
  const QString keys = "the quick brown fox jumps over the lazy dog";
  double total = 0, worst = 0;
  for (const QChar key : keys) {
    const int before = painted.Paints;
    const auto keyStart = Clock::now();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(key));
    QApplication::sendEvent(editor.Fmemo, &press);
    QApplication::sendEvent(editor.Fmemo, &release);
    while (painted.Paints == before) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double took = bench::SecondsSince(keyStart);
    total += took;
    worst = std::max(worst, took);
  }
  std::printf("  typing %lld keys in the middle: mean %.1f ms, worst %.1f ms (load average %s)\n",
              static_cast<long long>(keys.size()), 1000 * total / double(keys.size()), 1000 * worst,
              bench::LoadAverage(1).c_str());
  editor.State().Discard();
  editor.hide();
  session.Table.reset();
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}

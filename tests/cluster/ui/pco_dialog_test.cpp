// The "Correspondence Analysis" window: its three pages on the smoking table (drawn into
// $KELVANOR_TEST_OUT/screens, the statistics printed to PDF), a table of two groups (one axis: no
// 3-D page, no axis choice), a refused table, and `PCOChart` opening it on the sample crosstab.

#include "cluster/ui/pco_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "app/page_change.h"
#include "app/ui/main_window.h"
#include "cluster/ui/chart_view.h"
#include "core/file_io.h"
#include "stats/ui/crosstab_page.h"

namespace kelvanor::cluster::ui {
namespace {

namespace fs = std::filesystem;

fs::path Out() {
  const char *out = std::getenv("KELVANOR_TEST_OUT");
  return out ? out : "/tmp/kelvanor-tests";
}

fs::path Data() {
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  return data ? data : "tests/data";
}

void Screen(QWidget &widget, const char *name) {
  fs::create_directories(Out() / "screens");
  QApplication::processEvents();
  EXPECT_TRUE(widget.grab().save(QString::fromStdString((Out() / "screens" / name).string())));
}

CorrespondenceTable Smoking() {
  return {{"SM", "JM", "SE", "JE", "SC"},
          {"none", "light", "medium", "heavy"},
          {4, 2, 3, 2, 4, 3, 7, 4, 25, 10, 12, 4, 18, 24, 33, 13, 10, 6, 7, 2}};
}

std::size_t Labelled(const ChartDataSeries &series) {
  std::size_t n = 0;
  for (const ChartPoint &p : series.Points) n += !p.Label.empty();
  return n;
}

TEST(PcoDialogTest, ThreeAxesShowEveryPageAndTheStatisticsText) {
  TPcoDLG dialog(Smoking());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ASSERT_TRUE(dialog.Result().Complete);
  EXPECT_TRUE(dialog.isModal());
  EXPECT_TRUE(dialog.PageControl1->isTabVisible(1));
  EXPECT_TRUE(dialog.WhichAxis->isVisible());
  EXPECT_EQ(dialog.findChildren<QPushButton *>("HelpBtn").size(), 1);

  // 2-D: five words, four groups, the two red axes through the origin.
  const ChartModel &map = dialog.Map2D();
  ASSERT_GE(map.Series.size(), 4u);
  EXPECT_EQ(map.Series[0].Points.size(), 5u);
  EXPECT_EQ(map.Series[1].Points.size(), 4u);
  EXPECT_EQ(map.Series[0].Points[0].Label, "SM");
  EXPECT_EQ(map.Series.size(), 4u) << "two guide lines";
  EXPECT_EQ(map.Series[2].Color, 0xFF0000u);
  dialog.resize(900, 620);
  Screen(dialog, "correspondence-2d.png");
  // "Words" off: the word points go, the groups stay.
  dialog.Cat2D->setChecked(false);
  EXPECT_EQ(Labelled(dialog.Map2D().Series[0]), 0u);
  EXPECT_EQ(Labelled(dialog.Map2D().Series[1]), 4u);
  dialog.Cat2D->setChecked(true);
  // Another pair of axes draws other coordinates.
  const double x = map.Series[0].Points[0].X, y = map.Series[0].Points[0].Y;
  dialog.WhichAxis->setCurrentIndex(2);
  EXPECT_FALSE(dialog.Map2D().Series[0].Points[0].X == x &&
               dialog.Map2D().Series[0].Points[0].Y == y);

  // 3-D: the map keeps its depth; the page shows it flat.
  dialog.PageControl1->setCurrentIndex(1);
  EXPECT_EQ(dialog.Map3D().Kind, ChartKind::Map3D);
  EXPECT_EQ(dialog.Chart2->Model().Kind, ChartKind::Map2D);
  std::size_t axisLines = 0;
  for (const ChartDataSeries &s : dialog.Map3D().Series)
    axisLines += s.Kind == SeriesKind::AxisLines;
  EXPECT_EQ(axisLines, 4u) << "eight end points";
  Screen(dialog, "correspondence-3d.png");

  // Statistics: the text of the analysis, as the golden file has it.
  dialog.PageControl1->setCurrentIndex(2);
  const std::vector<std::string> golden =
      core::ReadTextLines((Data() / "cluster" / "smoking_statistics.txt").string());
  EXPECT_EQ(dialog.Memo1->toPlainText().split('\n').size(), static_cast<int>(golden.size()));
  EXPECT_EQ(dialog.Memo1->toPlainText().split('\n').front().toStdString(), golden.front());
  EXPECT_EQ(dialog.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
  Screen(dialog, "correspondence-statistics.png");
  const fs::path pdf = Out() / "correspondence-statistics.pdf";
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    dialog.PrintStatisticsTo(printer);
  }
  EXPECT_GT(fs::file_size(pdf), 1000u);
}

TEST(PcoDialogTest, OneAxisHasNoThreeDimensionalPageAndARefusedTableOnlyItsMessage) {
  {
    TPcoDLG dialog({{"a", "b", "c"}, {"x", "y"}, {5, 1, 2, 2, 1, 5}});
    dialog.show();
    ASSERT_TRUE(dialog.Result().Complete);
    EXPECT_EQ(dialog.Result().Axes, 1);
    EXPECT_FALSE(dialog.PageControl1->isTabVisible(1));
    EXPECT_FALSE(dialog.WhichAxis->isVisible());
    // One axis: every point on the diagonal.
    for (const ChartPoint &p : dialog.Map2D().Series[0].Points) EXPECT_DOUBLE_EQ(p.X, p.Y);
    dialog.resize(700, 500);
    Screen(dialog, "correspondence-one-axis.png");
  }
  {
    TPcoDLG dialog({{"a", "b"}, {"only"}, {3, 4}});
    dialog.show();
    EXPECT_FALSE(dialog.Result().Complete);
    EXPECT_EQ(dialog.PageControl1->currentIndex(), 2);
    EXPECT_EQ(dialog.Memo1->toPlainText(), TooSmallTableMessage);
    EXPECT_TRUE(dialog.Map2D().Series.empty());
  }
  {
    // An all-zero row: the message names the row, shown once on the page, no box waits.
    TPcoDLG dialog({{"a", "empty", "c"}, {"x", "y"}, {5, 1, 0, 0, 1, 5}});
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    EXPECT_FALSE(dialog.Result().Complete);
    EXPECT_TRUE(dialog.Memo1->toPlainText().startsWith(AllZeroRowMessage));
    EXPECT_TRUE(dialog.Memo1->toPlainText().contains("empty"));
  }
}

TEST(PcoDialogTest, PcoChartOpensTheWindowOnTheSampleCrosstab) {
  const fs::path demo = (Data() / ".." / ".." / "demo").lexically_normal();
  const fs::path root = Out() / "pco-crosstab";
  fs::remove_all(root);
  fs::create_directories(root / "settings");
  for (const char *folder : {"fortunes", "dictionaries"}) {
    fs::copy(demo / folder, root / folder);
    for (const auto &entry : fs::directory_iterator(root / folder))
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
  }
  setenv("KELVANOR_HOME", root.c_str(), 1);
  setenv("KELVANOR_WINDIR", (root / "settings").c_str(), 1);
  {
    app::ui::TForm1 window(std::vector<std::string>{(root / "fortunes" / "FORTUNE.DBF").string(),
                                                    "TEXT", "/", "TOPIC"});
    ASSERT_EQ(window.Status(), app::StartStatus::Ready);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.Notebook->setCurrentIndex(app::CrosstabPage);
    stats::ui::TCrosstabPage &page = *window.CrosstabPage;
    ASSERT_TRUE(page.PCOChart->isEnabled());
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<TPcoDLG *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      shown = true;
      EXPECT_TRUE(dialog->Result().Complete);
      EXPECT_GT(dialog->Map2D().Series.at(0).Points.size(), 10u);
      dialog->resize(900, 620);
      Screen(*dialog, "correspondence-fortunes.png");
      dialog->OKBtn->click();
    });
    QTest::mouseClick(page.PCOChart, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  unsetenv("KELVANOR_HOME");
  unsetenv("KELVANOR_WINDIR");
}

}  // namespace
}  // namespace kelvanor::cluster::ui

// The "Correspondence Analysis" window: its three pages on the smoking table (drawn into
// $KELVANOR_TEST_OUT/screens, the statistics printed to PDF), a table of two groups (one axis: no
// 3-D page, no axis choice), a refused table, and `PCOChart` opening it on the sample crosstab.

#include "cluster/ui/pco_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/page_change.h"
#include "app/ui/main_window.h"
#include "batch_test_support.h"
#include "cluster/ui/chart_view.h"
#include "cluster/ui/map3d_view.h"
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
  // Word labels plain, group labels framed in small type, no pointers, no visible axes.
  EXPECT_FALSE(map.Series[0].MarksFramed);
  EXPECT_TRUE(map.Series[1].MarksFramed);
  EXPECT_GT(map.Series[1].MarksFontSize, 0);
  EXPECT_EQ(map.Series[1].Pointer, PointerStyle::None);
  EXPECT_FALSE(map.Axis(AxisSide::Left).Visible);
  EXPECT_FALSE(map.Axis(AxisSide::Bottom).Visible);
  EXPECT_EQ(dialog.WhichAxis->itemText(0), "Axis 1 vs Axis 2");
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

TEST(PcoDialogTest, OneAxisHasNoThreeDimensionalPageAndARefusedTableTellsItsMessageOnce) {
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
  struct Refusal {
    CorrespondenceTable Table;
    QString Message;
  } const refusals[] = {
      {{{"a", "b"}, {"only"}, {3, 4}}, TooSmallTableMessage},
      // The all-zero row is named on a line of its own.
      {{{"a", "empty", "c"}, {"x", "y"}, {5, 1, 0, 0, 1, 5}},
       QString(AllZeroRowMessage) + "\nempty"},
  };
  for (const Refusal &r : refusals) {
    TPcoDLG dialog(r.Table);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.Result().Complete);
    EXPECT_TRUE(dialog.Map2D().Series.empty());
    // The message on the "Statistics" page and, once, in a plain box over the window.
    EXPECT_EQ(dialog.PageControl1->currentIndex(), 2);
    EXPECT_EQ(dialog.Memo1->toPlainText(), r.Message);
    ASSERT_NE(dialog.RefusalBox, nullptr);
    EXPECT_TRUE(dialog.RefusalBox->isVisible());
    EXPECT_EQ(dialog.RefusalBox->text(), r.Message);
    EXPECT_EQ(dialog.RefusalBox->standardButtons(), QMessageBox::Ok);
    if (r.Message.contains("empty")) {
      dialog.RefusalBox->resize(420, 140);
      Screen(*dialog.RefusalBox, "correspondence-refused.png");
    }
    dialog.RefusalBox->button(QMessageBox::Ok)->click();
    QApplication::processEvents();
    // Returning to the window shows nothing again.
    dialog.hide();
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    EXPECT_FALSE(dialog.RefusalBox->isVisible());
  }
  // A complete analysis has no box.
  TPcoDLG fine(Smoking());
  fine.show();
  EXPECT_EQ(fine.RefusalBox, nullptr);
}

// With OpenGL (the test runs again under a virtual X server with Mesa's software renderer) the
// "&3D Map" page shows the map in perspective; rotate and zoom act on it.
TEST(PcoDialogTest, ThreeDimensionalMapInPerspective) {
  if (!ThreeDimensionalViewAvailable()) GTEST_SKIP() << "no OpenGL context on this platform";
  TPcoDLG dialog(Smoking());
  dialog.resize(900, 620);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.PageControl1->setCurrentIndex(1);
  QApplication::processEvents();
  ASSERT_NE(dialog.Graph3D, nullptr);
  EXPECT_TRUE(dialog.Graph3D->isVisible());
  EXPECT_FALSE(dialog.Chart2->isVisible());
  const QImage picture = dialog.Graph3D->Picture();
  ASSERT_FALSE(picture.isNull());
  QImage screen = dialog.grab().toImage();
  {
    QPainter painter(&screen);
    painter.drawImage(dialog.Graph3D->mapTo(&dialog, QPoint()), picture);
  }
  fs::create_directories(Out() / "screens");
  EXPECT_TRUE(screen.save(
      QString::fromStdString((Out() / "screens" / "correspondence-3d-perspective.png").string())));
  // Something besides the walls' colour is drawn (labels, axis lines).
  std::set<QRgb> colours;
  for (int y = 0; y < picture.height(); y += 3)
    for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 20u);

  // Rotate: a drag across the width turns the map by 100 degrees.
  ASSERT_TRUE(dialog.RotateBtn->isChecked());
  QWindow *window = dialog.Graph3D->Window();
  const double rotation = dialog.Map3D().View.Rotation;
  const int w = dialog.Graph3D->width();
  QTest::mousePress(window, Qt::LeftButton, {}, QPoint(0, 20));
  QMouseEvent move(QEvent::MouseMove, QPointF(w / 2, 20), window->mapToGlobal(QPointF(w / 2, 20)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &move);
  QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(w / 2, 20));
  EXPECT_NEAR(dialog.Map3D().View.Rotation, rotation + 50, 0.2) << "half the width: 50 degrees";
  // "Zoom In" leaves rotate mode; a click zooms a step, which the saved model keeps.
  dialog.Zoom3DBtn->setChecked(true);
  EXPECT_FALSE(dialog.RotateBtn->isChecked());
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(w / 2, 100));
  EXPECT_NEAR(dialog.Map3D().View.Zoom, 73 * 1.25, 1e-3);
  QTest::mouseClick(dialog.BitBtn5, Qt::LeftButton);
  EXPECT_EQ(dialog.Map3D().View.Zoom, 73);
}

TEST(PcoDialogTest, PcoChartOpensTheWindowOnTheSampleCrosstab) {
  const fs::path root = Out() / "pco-crosstab";
  batch_test::CopyDemo(root);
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
  batch_test::ClearProgramFolders();
}

}  // namespace
}  // namespace kelvanor::cluster::ui

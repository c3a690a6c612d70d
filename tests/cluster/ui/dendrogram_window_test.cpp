// The "Dendrogram & Concept maps" window inside the main window, on a copy of the sample data:
// opened from "Tree/Map", a result page computes everything first, Esc stops a run before any
// file is written, closing is refused while busy; the pages are drawn into
// $KELVANOR_TEST_OUT/screens and the tree and the grid printed to PDF.

#include "cluster/ui/dendrogram_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDial>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QValueAxis>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "app/page_change.h"
#include "app/ui/main_window.h"
#include "batch_test_support.h"
#include "cluster/ui/chart_output.h"
#include "cluster/ui/chart_view.h"
#include "cluster/ui/map3d_view.h"
#include "cluster/work_folder.h"
#include "engine/ui/word_count_page.h"

namespace kelvanor::cluster::ui {
namespace {

namespace fs = std::filesystem;

class DendrogramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *out = std::getenv("KELVANOR_TEST_OUT");
    Out = out ? out : "/tmp/kelvanor-tests";
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    Root = Out / "dendrogram" / info->name();
    batch_test::CopyDemo(Root);
    Window = std::make_unique<app::ui::TForm1>(std::vector<std::string>{
        (Root / "fortunes" / "FORTUNE.DBF").string(), "TEXT", "/", "TOPIC"});
    ASSERT_EQ(Window->Status(), app::StartStatus::Ready);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Window->Notebook->setCurrentIndex(app::WordCountPage);
    ASSERT_TRUE(Window->WordCountPage->TreeButton->isEnabled());
    QTest::mouseClick(Window->WordCountPage->TreeButton, Qt::LeftButton);
    ASSERT_TRUE(Dendrogram().isVisible());
  }
  void TearDown() override {
    Window.reset();
    batch_test::ClearProgramFolders();
  }

  TDendrogram &Dendrogram() { return *Window->Dendrogram; }
  ClusterState &State() { return Window->TheSession().Cluster; }
  void Screen(QWidget &widget, const char *name) {
    fs::create_directories(Out / "screens");
    QApplication::processEvents();  // the charts lay out their axes
    widget.grab().save(QString::fromStdString((Out / "screens" / name).string()));
    // The manual's and the README's pictures are drawn the same way.
    if (const char *docs = std::getenv("KELVANOR_SCREENSHOT_DIR"))
      widget.grab().save(QString::fromLocal8Bit(docs) + "/" + name);
  }
  fs::path Pdf(const char *name) {
    const fs::path path = Root / name;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path.string()));
    if (std::string(name).find("grid") != std::string::npos)
      Dendrogram().PrintGridTo(printer);
    else
      Dendrogram().PrintDendrogramTo(printer);
    return path;
  }

  fs::path Out;
  fs::path Root;
  std::unique_ptr<app::ui::TForm1> Window;
};

TEST_F(DendrogramWindowTest, StatisticsFirstComputesEverythingThenTheTreeIsColoured) {
  EXPECT_EQ(Dendrogram().OvcNotebook1->currentIndex(), 0);
  Dendrogram().resize(900, 620);
  Screen(Dendrogram(), "dendrogram-options.png");

  Dendrogram().OvcNotebook1->setCurrentIndex(4);
  ASSERT_TRUE(State().MatrixCurrent);
  const int n = static_cast<int>(State().ItemTexts.size());
  ASSERT_GT(n, 10);
  for (const char *file :
       {CrossFileName, MapFileName, ClusterFileName, TreeFile1, TreeFile2, MergeFile})
    EXPECT_TRUE(fs::exists(State().WorkFolder.Path() + file)) << file;
  EXPECT_EQ(Dendrogram().Grid().RowCount(), 3 * n + 13);
  EXPECT_EQ(Dendrogram().CGrid->model()->columnCount(), n + 1);
  EXPECT_EQ(Dendrogram().Grid().Text(1, 0), "CLUSTER ANALYSIS");
  EXPECT_TRUE(Dendrogram().Grid().Bold(6, 1)) << "an item heading is drawn bold";
  Screen(Dendrogram(), "dendrogram-statistics.png");
  EXPECT_GT(fs::file_size(Pdf("grid.pdf")), 1000u);

  Dendrogram().OvcNotebook1->setCurrentIndex(1);
  EXPECT_GT(Dendrogram().Memo1->document()->blockCount(), 2 * n);
  EXPECT_FALSE(Dendrogram().HasColourMarks() && State().ClusterCount <= 1);
  Dendrogram().NbCluster3->setValue(4);
  EXPECT_EQ(State().ClusterCount, 4);
  EXPECT_TRUE(Dendrogram().HasColourMarks());
  EXPECT_EQ(Dendrogram().Memo1->extraSelections().size(), n);
  // Back to one cluster: the marks stay and take the colour of cluster 1.
  Dendrogram().NbCluster3->setValue(1);
  EXPECT_EQ(Dendrogram().Memo1->extraSelections().size(), n);
  Dendrogram().NbCluster3->setValue(12);
  Screen(Dendrogram(), "dendrogram-tree.png");
  EXPECT_GT(fs::file_size(Pdf("tree.pdf")), 1000u);
}

TEST_F(DendrogramWindowTest, EscStopsTheRunBeforeAnyFileIsWritten) {
  // The key waits in the queue until the run lets window messages through.
  QApplication::postEvent(Dendrogram().Memo1,
                          new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  Dendrogram().OvcNotebook1->setCurrentIndex(1);
  EXPECT_FALSE(State().MatrixCurrent);
  EXPECT_EQ(Dendrogram().InfoPanel->text(), "Stopped");
  const std::string folder = State().WorkFolder.Path();
  EXPECT_FALSE(fs::exists(folder + CrossFileName));
  EXPECT_FALSE(fs::exists(folder + TreeFile1));
  // The next visit runs again.
  Dendrogram().OvcNotebook1->setCurrentIndex(0);
  Dendrogram().OvcNotebook1->setCurrentIndex(1);
  EXPECT_TRUE(State().MatrixCurrent);
}

TEST_F(DendrogramWindowTest, CloseIsRefusedWhileBusyAndTreeMapReopensOnOptions) {
  Dendrogram().OvcNotebook1->setCurrentIndex(1);
  Dendrogram().Busy = true;
  QTest::mouseClick(Dendrogram().OKBtn, Qt::LeftButton);
  EXPECT_TRUE(Dendrogram().isVisible());
  Dendrogram().Busy = false;
  QTest::mouseClick(Dendrogram().OKBtn, Qt::LeftButton);
  EXPECT_FALSE(Dendrogram().isVisible());
  // A stop request left over from a finished run does not keep the window shut.
  Window->Ui().StopRequested = true;
  QTest::mouseClick(Window->WordCountPage->TreeButton, Qt::LeftButton);
  EXPECT_TRUE(Dendrogram().isVisible());
  EXPECT_EQ(Dendrogram().OvcNotebook1->currentIndex(), 0);
  EXPECT_FALSE(State().MatrixCurrent);
}

// The points of the first series of a map page's chart with their colours and labels.
const ChartDataSeries &Points(const TChartView &view) {
  static const ChartDataSeries none;
  return view.Model().Series.empty() ? none : view.Model().Series.front();
}

TEST_F(DendrogramWindowTest, TwoDimensionalMapComputesOnceAndFollowsClustersWheelAndRsq) {
  Dendrogram().resize(900, 620);
  Dendrogram().OvcNotebook1->setCurrentIndex(2);
  ASSERT_TRUE(State().Map2DDone);
  const int n = State().Maps.N;
  ASSERT_GT(n, 10);
  const ChartDataSeries &drawn = Points(*Dendrogram().Chart1);
  ASSERT_EQ(static_cast<int>(drawn.Points.size()), n);
  EXPECT_EQ(drawn.Points[0].Label, State().Maps.Texts[0]);
  // Small points on hidden axes, in the model that is saved, copied and printed as well.
  EXPECT_EQ(drawn.PointerSize, 4);
  for (AxisSide side : {AxisSide::Left, AxisSide::Bottom})
    EXPECT_FALSE(Dendrogram().Map2DModel().Axis(side).Visible);
  for (QAbstractAxis *axis : Dendrogram().Chart1->chart()->axes()) EXPECT_FALSE(axis->isVisible());
  EXPECT_TRUE(Dendrogram().InfoPanel->text().startsWith("Stress = "));
  EXPECT_TRUE(Dendrogram().RSQ2D->isVisible());
  EXPECT_EQ(Dendrogram().RSQ2D->text(), "RSQ");
  // Classical scaling: no "New random location", and the panels stay put.
  EXPECT_FALSE(Dendrogram().Shuffle2->isVisible());
  const std::vector<double> computed = State().Maps.X2;

  // Clusters: the points take the colours of the new membership; nothing is computed again.
  Dendrogram().NbCluster1->setValue(5);
  EXPECT_EQ(State().ClusterCount, 5);
  std::set<ChartColor> colours;
  for (const ChartPoint &p : Points(*Dendrogram().Chart1).Points) colours.insert(p.Color.value());
  EXPECT_EQ(colours.size(), 5u);
  EXPECT_EQ(State().Maps.X2, computed);

  // The wheel turns the drawing, not the map: a half turn mirrors every point.
  const ChartPoint before = Points(*Dendrogram().Chart1).Points[0];
  Dendrogram().Wheel1->setValue(0);
  const ChartPoint after = Points(*Dendrogram().Chart1).Points[0];
  EXPECT_NEAR(after.X, -before.X, 1e-9);
  EXPECT_NEAR(after.Y, -before.Y, 1e-9);
  Dendrogram().Wheel1->setValue(180);
  Screen(Dendrogram(), "map-2d.png");
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((Root / "map-2d.pdf").string()));
    PrintChartOnPrinter(Dendrogram().Map2DModel(), printer, Dendrogram().Chart1->size());
  }
  EXPECT_GT(fs::file_size(Root / "map-2d.pdf"), 1000u);

  // Leaving the page and coming back keeps the map and restores its information text.
  const QString info = Dendrogram().InfoPanel->text();
  Dendrogram().OvcNotebook1->setCurrentIndex(0);
  EXPECT_FALSE(Dendrogram().RSQ2D->isVisible());
  Dendrogram().OvcNotebook1->setCurrentIndex(2);
  EXPECT_EQ(Dendrogram().InfoPanel->text(), info);
  EXPECT_EQ(State().Maps.X2, computed);

  // The RSQ panel: the optimiser raises the correlation, then the panel offers "MDS".
  const double rsq = State().Maps.Figures2D.Rsq;
  QTest::mouseClick(Dendrogram().RSQ2D, Qt::LeftButton);
  EXPECT_EQ(Dendrogram().RSQ2D->text(), "MDS");
  EXPECT_TRUE(Dendrogram().InfoPanel->text().startsWith("RSQ = "));
  EXPECT_GE(State().Maps.Figures2D.OptimisedRsq, rsq);
  QTest::mouseClick(Dendrogram().RSQ2D, Qt::LeftButton);
  EXPECT_EQ(Dendrogram().RSQ2D->text(), "RSQ");
  EXPECT_TRUE(Dendrogram().InfoPanel->text().startsWith("Stress = "));
  EXPECT_TRUE(Dendrogram().ZoomOut2->isEnabled()) << "controls come back after a computation";
  EXPECT_TRUE(Dendrogram().Wheel1->isVisible());
}

TEST_F(DendrogramWindowTest, RandomLocationShowsShuffleAndKeepsTheSeedHistory) {
  Dendrogram().RandomLocation->setChecked(true);
  Dendrogram().RandomSeed->setText("12345");
  Dendrogram().OvcNotebook1->setCurrentIndex(2);
  ASSERT_TRUE(State().Map2DDone);
  EXPECT_TRUE(Dendrogram().Shuffle2->isVisible());
  ASSERT_EQ(Dendrogram().SeedHistory->count(), 1);
  EXPECT_TRUE(Dendrogram().SeedHistory->item(0)->text().endsWith("Seed: 12345"));
  const std::vector<double> first = State().Maps.X2;
  // The same seed again gives the same map and one history line.
  QTest::mouseClick(Dendrogram().Shuffle2, Qt::LeftButton);
  EXPECT_EQ(State().Maps.X2, first);
  EXPECT_EQ(Dendrogram().SeedHistory->count(), 1);
  // An option change makes the map stale: the next visit computes again.
  Dendrogram().OvcNotebook1->setCurrentIndex(0);
  Dendrogram().RandomSeed->setText("777");
  Dendrogram().MaxIterations->setValue(Dendrogram().MaxIterations->value() + 1);
  EXPECT_FALSE(State().Map2DDone);
  Dendrogram().OvcNotebook1->setCurrentIndex(2);
  EXPECT_EQ(Dendrogram().SeedHistory->count(), 2);
  EXPECT_NE(State().Maps.X2, first);
}

TEST_F(DendrogramWindowTest, ThreeDimensionalMapIsDrawnFlatAndTurnsWithFlipAndRotate) {
  Dendrogram().resize(900, 620);
  Dendrogram().OvcNotebook1->setCurrentIndex(3);
  ASSERT_TRUE(State().Map3DDone);
  EXPECT_FALSE(State().Map2DDone) << "each page computes its own map";
  const int n = State().Maps.N;
  const ChartModel map = Dendrogram().Map3DModel();
  EXPECT_EQ(map.Kind, ChartKind::Map3D);
  EXPECT_EQ(map.View.Rotation, 336);
  EXPECT_EQ(map.View.Elevation, 343);
  ASSERT_EQ(static_cast<int>(map.Series.at(0).Points.size()), n);
  // What the page shows is the flat projection of that map.
  EXPECT_EQ(Dendrogram().Chart2->Model().Kind, ChartKind::Map2D);
  EXPECT_FALSE(Dendrogram().RotateBtn->isChecked()) << "a computation leaves Rotate up";
  EXPECT_TRUE(Dendrogram().RSQ->isVisible());
  EXPECT_EQ(map.Series[0].PointerSize, 4) << "depth 3 is the usual size";
  Screen(Dendrogram(), "map-3d.png");
  // A zoom sets the depth from the left axis' range (a range of 300 gives depth 10), and the
  // points grow with it; "Zoom Reset" brings depth 3 back.
  auto *left = qobject_cast<QValueAxis *>(Dendrogram().Chart2->chart()->axes(Qt::Vertical).at(0));
  ASSERT_NE(left, nullptr);
  left->setRange(-150, 150);
  EXPECT_EQ(Dendrogram().Map3DModel().Series[0].PointerSize, 13);
  QTest::mouseClick(Dendrogram().ZoomOut3, Qt::LeftButton);
  EXPECT_EQ(Dendrogram().Map3DModel().Series[0].PointerSize, 4);

  // "Flip axes" cycles the coordinates and sets the wheel to 181.
  const ChartPoint before = map.Series[0].Points[0];
  QTest::mouseClick(Dendrogram().FlipAxes, Qt::LeftButton);
  EXPECT_EQ(Dendrogram().Wheel2->value(), 181);
  EXPECT_NE(Dendrogram().Map3DModel().Series[0].Points[0], before);

  // Rotate down: a drag across the whole width turns the map by 100 degrees.
  QTest::mouseClick(Dendrogram().RotateBtn, Qt::LeftButton);
  ASSERT_TRUE(Dendrogram().RotateBtn->isChecked());
  QWidget *viewport = Dendrogram().Chart2->viewport();
  const int w = viewport->width();
  QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(0, 10));
  QMouseEvent move(QEvent::MouseMove, QPointF(w, 10), viewport->mapToGlobal(QPointF(w, 10)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(w, 10));
  EXPECT_NEAR(Dendrogram().Map3DModel().View.Rotation, 436, 1e-9);
  EXPECT_NEAR(Dendrogram().Map3DModel().View.Elevation, 343, 1e-9);
  // Dragging up by half the height raises the elevation by 50.
  const int h = viewport->height();
  QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(10, h));
  QMouseEvent up(QEvent::MouseMove, QPointF(10, h / 2.0),
                 viewport->mapToGlobal(QPointF(10, h / 2.0)), Qt::NoButton, Qt::LeftButton,
                 Qt::NoModifier);
  QApplication::sendEvent(viewport, &up);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(10, h / 2));
  EXPECT_NEAR(Dendrogram().Map3DModel().View.Elevation, 343 + 100.0 * (h - h / 2) / h, 1e-9);
  EXPECT_NEAR(Dendrogram().Map3DModel().View.Rotation, 436, 1e-9);

  // The RSQ panel on the 3-D map.
  QTest::mouseClick(Dendrogram().RSQ, Qt::LeftButton);
  EXPECT_EQ(Dendrogram().RSQ->text(), "MDS");
  EXPECT_TRUE(State().Maps.Figures3D.Optimised);
}

// With OpenGL (the test runs again under a virtual X server with Mesa's software renderer) the
// "&3D Map" page shows the map in perspective, in the clusters' colours.
TEST_F(DendrogramWindowTest, ThreeDimensionalMapInPerspective) {
  if (!ThreeDimensionalViewAvailable()) GTEST_SKIP() << "no OpenGL context on this platform";
  Dendrogram().resize(900, 620);
  Dendrogram().OvcNotebook1->setCurrentIndex(3);
  ASSERT_TRUE(State().Map3DDone);
  QApplication::processEvents();
  ASSERT_NE(Dendrogram().Graph3D, nullptr);
  EXPECT_TRUE(Dendrogram().Graph3D->isVisible());
  EXPECT_FALSE(Dendrogram().Chart2->isVisible());
  const QImage picture = Dendrogram().Graph3D->Picture();
  ASSERT_FALSE(picture.isNull());
  QImage screen = Dendrogram().grab().toImage();
  {
    QPainter painter(&screen);
    painter.drawImage(Dendrogram().Graph3D->mapTo(&Dendrogram(), QPoint()), picture);
  }
  fs::create_directories(Out / "screens");
  EXPECT_TRUE(
      screen.save(QString::fromStdString((Out / "screens" / "map-3d-perspective.png").string())));
  // A zoom by the user sets the depth, and the saved model keeps zoom and point size.
  Dendrogram().Zoom3DBtn->setChecked(true);
  QTest::mouseClick(Dendrogram().Graph3D->Window(), Qt::LeftButton, {}, QPoint(200, 100));
  const ChartModel map = Dendrogram().Map3DModel();
  EXPECT_NEAR(map.View.Zoom, 73 * 1.25, 1e-3);
  EXPECT_NE(map.Series.at(0).PointerSize, 0);
}

}  // namespace
}  // namespace kelvanor::cluster::ui

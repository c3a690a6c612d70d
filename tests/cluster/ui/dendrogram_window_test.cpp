// The "Dendrogram & Concept maps" window inside the main window, on a copy of the sample data:
// opened from "Tree/Map", a result page computes everything first, Esc stops a run before any
// file is written, closing is refused while busy; the pages are drawn into
// $KELVANOR_TEST_OUT/screens and the tree and the grid printed to PDF.

#include "cluster/ui/dendrogram_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/page_change.h"
#include "app/ui/main_window.h"
#include "cluster/work_folder.h"
#include "engine/ui/word_count_page.h"

namespace kelvanor::cluster::ui {
namespace {

namespace fs = std::filesystem;

class DendrogramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *data = std::getenv("KELVANOR_TEST_DATA");
    const char *out = std::getenv("KELVANOR_TEST_OUT");
    const fs::path source =
        (fs::path(data ? data : "tests/data") / ".." / ".." / "demo").lexically_normal();
    Out = out ? out : "/tmp/kelvanor-tests";
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    Root = Out / "dendrogram" / info->name();
    fs::remove_all(Root);
    fs::create_directories(Root / "settings");
    for (const char *folder : {"fortunes", "dictionaries"}) {
      fs::copy(source / folder, Root / folder);
      for (const auto &entry : fs::directory_iterator(Root / folder))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    }
    setenv("KELVANOR_HOME", Root.c_str(), 1);
    setenv("KELVANOR_WINDIR", (Root / "settings").c_str(), 1);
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
    unsetenv("KELVANOR_HOME");
    unsetenv("KELVANOR_WINDIR");
  }

  TDendrogram &Dendrogram() { return *Window->Dendrogram; }
  ClusterState &State() { return Window->TheSession().Cluster; }
  void Screen(QWidget &widget, const char *name) {
    fs::create_directories(Out / "screens");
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

}  // namespace
}  // namespace kelvanor::cluster::ui

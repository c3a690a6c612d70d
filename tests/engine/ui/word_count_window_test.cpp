// The Word count page inside the main window, started on a copy of the sample data as `make run`
// starts it: turning to the page counts, Stop ends the run through the window's own button, and
// the page as a new user first sees it is drawn into word-count.png (under
// $KELVANOR_TEST_OUT/screens, and into $KELVANOR_SCREENSHOT_DIR when that is set: the README's
// picture is made that way).

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/page_change.h"
#include "app/ui/main_window.h"
#include "app/ui/options_page.h"
#include "batch_test_support.h"
#include "engine/ui/word_count_page.h"
#include "engine/ui/word_grid.h"

namespace kelvanor::engine::ui {
namespace {

namespace fs = std::filesystem;

class WordCountWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *out = std::getenv("KELVANOR_TEST_OUT");
    Out = out ? out : "/tmp/kelvanor-tests";
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    Root = Out / "wordwindow" / info->name();
    batch_test::CopyDemo(Root);
    Window = std::make_unique<app::ui::TForm1>(std::vector<std::string>{
        (Root / "fortunes" / "FORTUNE.DBF").string(), "TEXT", "/", "TOPIC"});
    ASSERT_EQ(Window->Status(), app::StartStatus::Ready);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Window->FormActivate();
  }
  void TearDown() override {
    Window.reset();
    batch_test::ClearProgramFolders();
  }

  TWordCountPage &Page() { return *Window->WordCountPage; }

  fs::path Out;
  fs::path Root;
  std::unique_ptr<app::ui::TForm1> Window;
};

TEST_F(WordCountWindowTest, TurningToThePageCountsTheSampleData) {
  ASSERT_TRUE(Window->TheSession().RecountPending);
  bool lockedWhileCounting = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (Page().Counting())
      lockedWhileCounting = !Window->Notebook->tabBar()->isEnabled() &&
                            !Window->OptionsPage->isEnabled() &&
                            Window->BottomPanel->currentIndex() == 1;
  });
  watch.start(1);
  Window->Notebook->setCurrentIndex(app::WordCountPage);
  watch.stop();
  EXPECT_TRUE(lockedWhileCounting);
  EXPECT_TRUE(Window->Notebook->tabBar()->isEnabled());
  EXPECT_EQ(Window->BottomPanel->currentIndex(), 0);
  EXPECT_FALSE(Window->TheSession().RecountPending);
  EXPECT_FALSE(Window->Recount->isEnabled());
  EXPECT_EQ(Page().WordGrid->Text(0, 0), "NEGATIVE");
  EXPECT_TRUE(Window->Info->text().startsWith("Showed: ")) << Window->Info->text().toStdString();

  // The picture of what a new user sees.
  QApplication::processEvents();
  const QImage picture = Window->grab().toImage();
  const QString screens = QString::fromStdString((Out / "screens").string());
  QDir().mkpath(screens);
  EXPECT_TRUE(picture.save(screens + "/word-count.png"));
  if (const char *docs = std::getenv("KELVANOR_SCREENSHOT_DIR")) {
    EXPECT_TRUE(picture.save(QString::fromLocal8Bit(docs) + "/word-count.png"));
  }
}

TEST_F(WordCountWindowTest, StopButtonEndsTheRunWithThePartialTable) {
  // Stop is clicked once the run shows its progress.
  QTimer clicker;
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    if (Page().Counting() && Window->StopButton->isVisible() &&
        Window->Info->text().startsWith("Words processed: ")) {
      clicker.stop();
      QTest::mouseClick(Window->StopButton, Qt::LeftButton);
    }
  });
  clicker.start(1);
  Window->Notebook->setCurrentIndex(app::WordCountPage);
  clicker.stop();
  const app::Session &session = Window->TheSession();
  EXPECT_TRUE(session.RecountPending);
  EXPECT_TRUE(Window->Recount->isEnabled());
  EXPECT_LT(session.Engine.Totals.RecordsProcessed, 15217);
  EXPECT_GT(Page().WordGrid->RowCount(), 1);
  EXPECT_EQ(Window->BottomPanel->currentIndex(), 0);
  EXPECT_FALSE(Page().WordGrid->Running());

  // "Recount" counts everything.
  QTest::mouseClick(Window->Recount, Qt::LeftButton);
  EXPECT_EQ(session.Engine.Totals.RecordsProcessed, 15217);
  EXPECT_FALSE(session.RecountPending);
}

// Ctrl+A selects every row, Ctrl+C (or the pop-up's "Copy") copies the selected rows with the
// header as TAB-separated lines.
TEST_F(WordCountWindowTest, CopiesTheSelectedRowsWithTheHeader) {
  Window->Notebook->setCurrentIndex(app::WordCountPage);
  TWordGrid *grid = Page().WordGrid;
  const int rows = grid->RowCount();
  ASSERT_GT(rows, 2);
  const QString header = "\tNB WORDS\t% SHOWED\t% PROCESSED\t% TOTAL\tNB RECORDS\t% RECORD";
  auto line = [&](int row) {
    QStringList cells;
    for (int c = 0; c < 7; ++c) cells << grid->Text(row, c);
    return cells.join('\t');
  };
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(static_cast<int>(grid->SelectedRows().size()), rows);
  QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
  const QStringList copied = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(copied.size(), rows + 1);
  EXPECT_EQ(copied[0], header);
  EXPECT_EQ(copied[1], line(0));
  EXPECT_EQ(copied.back(), line(rows - 1));

  // Two rows chosen apart, through the pop-up menu: in grid order, whatever the order of choice.
  grid->SelectRow(2);
  grid->selectionModel()->select(grid->model()->index(0, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QAction *copy = Page().PopupMenu1->findChild<QAction *>("CopyItem");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->text(), "Copy");
  copy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), header + "\n" + line(0) + "\n" + line(2) + "\n");
}

}  // namespace
}  // namespace kelvanor::engine::ui

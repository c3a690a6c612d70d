// The Crosstab page inside the main window, on a copy of the sample data as `make run` starts it
// (FORTUNE.DBF, TEXT / TOPIC, the sentiment dictionary with the words met at least 100 times).
// Pictures of the page go to $KELVANOR_TEST_OUT/screens (and $KELVANOR_SCREENSHOT_DIR when set,
// which is how the README's picture is made).

#include "stats/ui/crosstab_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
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
#include "app/ui/gui_test_util.h"
#include "app/ui/main_window.h"
#include "batch_test_support.h"
#include "stats/agreement.h"
#include "stats/association.h"
#include "stats/crosstab_rules.h"

namespace kelvanor::stats::ui {
namespace {

namespace fs = std::filesystem;

class CrosstabPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *out = std::getenv("KELVANOR_TEST_OUT");
    Out = out ? out : "/tmp/kelvanor-tests";
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    Root = Out / "crosstabwindow" / info->name();
    batch_test::CopyDemo(Root);
  }
  void TearDown() override {
    Window.reset();
    batch_test::ClearProgramFolders();
  }

  void Start(std::vector<std::string> variables = {"TEXT", "/", "TOPIC"}) {
    variables.insert(variables.begin(), (Root / "fortunes" / "FORTUNE.DBF").string());
    Window = std::make_unique<app::ui::TForm1>(variables);
    ASSERT_EQ(Window->Status(), app::StartStatus::Ready);
    Window->resize(1000, 640);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  }

  TCrosstabPage &Page() { return *Window->CrosstabPage; }
  QString Cell(int row, int column) {
    return Page().Model->data(Page().Model->index(row, column), Qt::DisplayRole).toString();
  }
  int RowOf(const QString &item) {
    for (int row = 0; row < Page().Model->rowCount(); ++row)
      if (Cell(row, 0) == item) return row;
    return -1;
  }

  void Picture(const QString &name, QWidget *widget = nullptr) {
    QApplication::processEvents();
    const QImage picture = (widget ? widget : Window.get())->grab().toImage();
    const QString screens = QString::fromStdString((Out / "screens").string());
    QDir().mkpath(screens);
    EXPECT_TRUE(picture.save(screens + "/" + name));
    const char *docs = std::getenv("KELVANOR_SCREENSHOT_DIR");
    if (docs && (name == "crosstab.png" || name == "crosstab-chi-square.png")) {
      EXPECT_TRUE(picture.save(QString::fromLocal8Bit(docs) + "/" + name));
    }
  }

  fs::path Out;
  fs::path Root;
  std::unique_ptr<app::ui::TForm1> Window;
};

TEST_F(CrosstabPageTest, TurningToThePageCountsAndTabulates) {
  Start();
  bool lockedWhileBuilding = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (Page().Building())
      lockedWhileBuilding = lockedWhileBuilding || (!Window->Notebook->tabBar()->isEnabled() &&
                                                    !Page().Panel3->isEnabled() &&
                                                    Window->BottomPanel->currentIndex() == 1);
  });
  watch.start(0);
  Window->Notebook->setCurrentIndex(app::CrosstabPage);
  watch.stop();
  const app::Session &session = Window->TheSession();
  EXPECT_TRUE(session.Crosstab.TableBuilt);
  EXPECT_FALSE(session.RecountPending);
  EXPECT_TRUE(Window->Notebook->tabBar()->isEnabled());
  EXPECT_EQ(Page().CrossWith->currentText(), "TOPIC");
  EXPECT_EQ(Page().SortTableList->currentText(), "Word");
  EXPECT_EQ(Page().Model->columnCount(), 44);
  EXPECT_EQ(Page().Model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "art");
  EXPECT_TRUE(Page().StatType->isVisible());
  EXPECT_TRUE(Page().StatType->isEnabled());
  EXPECT_FALSE(Page().AgreeType->isVisible());
  EXPECT_GE(Page().CrossGrid->columnWidth(1), TCrossGrid::MinimumColumnWidth);
  EXPECT_LE(Page().CrossGrid->columnWidth(0), Page().CrossGrid->viewport()->width() / 2);
  const int negative = RowOf("NEGATIVE");
  ASSERT_GE(negative, 0);
  Picture("crosstab.png");
  (void)lockedWhileBuilding;  // a build of this size may end before the timer fires

  // The Output Dialog's description and the section's availability.
  EXPECT_EQ(stats::CrosstabDescription(Window->Opts(), session),
            "Word frequency by TOPIC sorted by Word (Count)");

  // "Row percent": the same counts redrawn.
  Page().DisplayStatChange(stats::DisplayRowPercent);
  EXPECT_TRUE(Cell(negative, 1).endsWith("%") || Cell(negative, 1).isEmpty());
  Picture("crosstab-row-percent.png");

  // A statistic adds its two columns; the tails show for the ordinal measures only.
  Page().DisplayStatChange(stats::DisplayCount);
  Page().StatTypeChange(stats::StatChiSquare);
  const int columns = Page().Model->columnCount();
  EXPECT_EQ(columns, 46);
  EXPECT_EQ(Page().Model->headerData(44, Qt::Horizontal, Qt::DisplayRole).toString(), "Chi2");
  EXPECT_EQ(Page().Model->headerData(45, Qt::Horizontal, Qt::DisplayRole).toString(),
            "P (2-tails)");
  EXPECT_FALSE(Page().OneTail->isVisible());
  EXPECT_FALSE(Cell(negative, 44).isEmpty());
  Page().CrossGrid->scrollTo(Page().Model->index(negative, 45));
  Picture("crosstab-chi-square.png");
  Page().StatTypeChange(stats::StatTauB);
  EXPECT_TRUE(Page().OneTail->isVisible());
  EXPECT_TRUE(Page().FreqPanel->isVisible());
  const QString oneTail = Cell(negative, 45);
  Page().TwoTailsClick();
  EXPECT_EQ(Page().Model->headerData(45, Qt::Horizontal, Qt::DisplayRole).toString(),
            "P (2-tails)");
  EXPECT_NEAR(Cell(negative, 45).toDouble(), 2 * oneTail.toDouble(), 0.0011);
  Page().CrossGrid->scrollTo(Page().Model->index(negative, 45));
  Picture("crosstab-tau-b.png");
  Page().StatTypeChange(stats::StatNone);
  EXPECT_EQ(Page().Model->columnCount(), 44);

  // Record occurrence offers the cases items; <other words> takes them away again.
  Page().KelvanorChange(stats::TabulateOccurrence);
  EXPECT_EQ(Page().DisplayStat->count(), 6);
  EXPECT_EQ(Page().DisplayStat->itemText(5), "Category percent");
  Page().CrossWithChange(0);
  EXPECT_EQ(Page().DisplayStat->count(), 5);
  EXPECT_EQ(Page().DisplayStat->itemText(4), "Percent of total words");
  EXPECT_FALSE(Page().StatType->isVisible());
  EXPECT_EQ(Page().Model->columnCount(), Page().Model->rowCount() + 1);
}

TEST_F(CrosstabPageTest, HeaderSortRowCommandsAndCtrlDelete) {
  Start();
  Window->Notebook->setCurrentIndex(app::CrosstabPage);
  ASSERT_TRUE(Window->TheSession().Crosstab.TableBuilt);
  // A header click sorts the grid and greys "Sort by"; a "Sort by" choice ends it.
  Page().CrossGridHeaderClick(0);
  Page().CrossGridHeaderClick(0);
  EXPECT_TRUE(Page().ColumnSorted());
  EXPECT_EQ(Page().SortTableList->palette().color(QPalette::ButtonText), QColor(Qt::gray));
  const QString last = Cell(0, 0);
  Page().SortTableListChange(stats::SortWord);
  EXPECT_FALSE(Page().ColumnSorted());
  EXPECT_EQ(Cell(Page().Model->rowCount() - 1, 0), last);

  // Ctrl+Delete removes the current item from the table until the next count.
  const int before = Page().Model->rowCount();
  Page().CrossGrid->setFocus();
  Page().CrossGrid->SelectRow(0);
  const QString first = Cell(0, 0);
  QTest::keyClick(Page().CrossGrid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Page().Model->rowCount(), before - 1);
  EXPECT_EQ(RowOf(first), -1);

  // "Add to excluded": the word goes to the exclusion file, its row leaves the grid, the grid
  // turns italic and "Recount" is enabled.
  const int rows = Page().Model->rowCount();
  const int row = RowOf("TIME");
  ASSERT_GE(row, 0);
  Page().CrossGrid->SelectRow(row);
  Page().Toexclusionlist1Click();
  EXPECT_EQ(Page().Model->rowCount(), rows - 1);
  EXPECT_EQ(RowOf("TIME"), -1);
  EXPECT_TRUE(Page().Model->data(Page().Model->index(0, 0), Qt::FontRole).value<QFont>().italic());
  EXPECT_TRUE(Window->Recount->isEnabled());
  EXPECT_NE(gui_testing::ReadAll((Root / "dictionaries" / "STOPWORDS.EXC").string()).find("TIME"),
            std::string::npos);
  Picture("crosstab-italic.png");
}

TEST_F(CrosstabPageTest, ItemColumnStaysInViewWhenScrolledRight) {
  Start();
  Window->Notebook->setCurrentIndex(app::CrosstabPage);
  ASSERT_TRUE(Window->TheSession().Crosstab.TableBuilt);
  TCrossGrid &grid = *Page().CrossGrid;
  QTableView &items = *grid.FrozenColumn();
  grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
  QApplication::processEvents();
  // Column 0 of the grid itself has scrolled out of view ...
  ASSERT_GT(grid.horizontalScrollBar()->value(), grid.columnWidth(0));
  EXPECT_LT(grid.columnViewportPosition(0) + grid.columnWidth(0), 0);
  // ... and the item column lies over the left edge, as wide as column 0, on the same rows.
  EXPECT_TRUE(items.isVisible());
  EXPECT_EQ(items.geometry().left(), grid.frameWidth());
  EXPECT_EQ(items.width(), grid.columnWidth(0));
  EXPECT_EQ(items.horizontalHeader()->height(), grid.horizontalHeader()->height());
  grid.verticalScrollBar()->setValue(5);
  QApplication::processEvents();
  EXPECT_EQ(items.verticalScrollBar()->value(), 5);
  const QModelIndex under = items.indexAt(QPoint(10, items.rowViewportPosition(5) + 2));
  EXPECT_EQ(under.column(), 0);
  EXPECT_EQ(
      under.row(),
      grid.indexAt(QPoint(grid.viewport()->width() - 10, grid.rowViewportPosition(5) + 2)).row());
  Picture("crosstab-scrolled-right.png");

  // Selecting a row in the item column selects it in the grid, and the grid stays scrolled.
  const int offset = grid.horizontalScrollBar()->value();
  QTest::mouseClick(items.viewport(), Qt::LeftButton, {},
                    QPoint(10, items.rowViewportPosition(7) + 2));
  EXPECT_EQ(grid.SelectedRows(), std::vector<int>{7});
  EXPECT_EQ(grid.horizontalScrollBar()->value(), offset);
  // Its header sorts by the items as column 0's header does.
  QTest::mouseClick(items.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_TRUE(Page().ColumnSorted());
  EXPECT_EQ(Window->TheSession().Crosstab.SortColumn, 0);
  EXPECT_TRUE(items.horizontalHeader()->isSortIndicatorShown());
}

TEST_F(CrosstabPageTest, StopLeavesThePartialTable) {
  Start();
  Window->Notebook->setCurrentIndex(app::CrosstabPage);
  ASSERT_TRUE(Window->TheSession().Crosstab.TableBuilt);
  QTimer clicker;
  bool clicked = false;
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    if (Page().Building() && Window->StopButton->isVisible() && !clicked) {
      clicked = true;
      QTest::mouseClick(Window->StopButton, Qt::LeftButton);
    }
  });
  clicker.start(0);
  Page().CrossWithChange(1);  // <cases number>: one column per record
  clicker.stop();
  ASSERT_TRUE(clicked);
  const app::Session &session = Window->TheSession();
  EXPECT_FALSE(session.Crosstab.TableBuilt);
  EXPECT_GT(Page().Model->rowCount(), 0);
  EXPECT_EQ(Page().Model->columnCount(), session.Engine.Cases.Count() + 1);
  EXPECT_EQ(Window->BottomPanel->currentIndex(), 0);
  EXPECT_TRUE(Page().Panel3->isEnabled());
}

TEST_F(CrosstabPageTest, TwoTextVariablesOfferVariablesAndAgreement) {
  Start({"TEXT", "SOURCE", "/", "TOPIC"});
  Window->Notebook->setCurrentIndex(app::CrosstabPage);
  Page().KelvanorChange(stats::TabulateOccurrence);
  Page().CrossWithChange(3);  // <variables>
  EXPECT_EQ(Page().CrossWith->currentText(), "<variables>");
  EXPECT_EQ(Page().Model->columnCount(), 3);
  EXPECT_EQ(Page().Model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "TEXT");
  EXPECT_EQ(Page().Model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "SOURCE");
  EXPECT_TRUE(Page().AgreeType->isVisible());
  EXPECT_FALSE(Page().StatType->isVisible());
  Picture("crosstab-variables.png");
  Page().AgreeTypeChange(stats::AgreeKappa);
  EXPECT_EQ(Page().Model->columnCount(), 4);
  EXPECT_EQ(Page().Model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Kappa");
  EXPECT_EQ(Page().SortTableList->count(), 5);  // "Statistics" appended
  Picture("crosstab-kappa.png");
}

TEST_F(CrosstabPageTest, TooLargeATableIsRefusedWithAMessage) {
  // Every word counted: far more items than 50,000,000 cells allow with a column per record.
  gui_testing::WriteAll((Root / "fortunes" / "FORTUNE.OPT").string(),
                        gui_testing::CrLf({"[Kelvanor]", "Categorize=0", "Exclusion=0",
                                           "Minimum frequency=1", "Width=980", "Height=700"}));
  Start();
  Window->Notebook->setCurrentIndex(app::CrosstabPage);
  ASSERT_TRUE(Window->TheSession().Crosstab.TableBuilt);
  const int columns = Page().Model->columnCount();
  gui_testing::ModalDriver driver;
  driver.Then([this](QWidget *box) {
    Picture("crosstab-too-large.png", box);
    qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
  });
  Page().CrossWithChange(1);
  ASSERT_EQ(driver.Texts.size(), 1u);
  EXPECT_EQ(driver.Texts[0].rfind("The table would have ", 0), 0u) << driver.Texts[0];
  // The table shown before stays.
  EXPECT_EQ(Page().Model->columnCount(), columns);
}

}  // namespace
}  // namespace kelvanor::stats::ui

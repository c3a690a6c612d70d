// "Print" on the Word count and Crosstab pages, printed to PDF and read back with poppler's tools;
// and "&Close" when the report cannot be written.

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>
#include <string>

#include "app/page_change.h"
#include "app/ui/gui_test_util.h"
#include "app/ui/main_window.h"
#include "output/print_titles.h"

namespace kelvanor::output::ui {
namespace {

using gui_testing::ModalDriver;
using gui_testing::Shell;
using gui_testing::Workspace;

std::string ScreensFolder() {
  const std::string folder = gui_testing::OutRoot() + "/screens";
  QDir().mkpath(QString::fromStdString(folder));
  return folder;
}

struct PrintedPdf {
  int Offered = 0;  // the page count the print dialog offered
  int Pages = 0;
  double Width = 0, Height = 0;
  std::string Title;  // the title the input box proposed
  std::vector<std::string> PageTexts;
};

// Clicks "Print" on the page shown, keeps the proposed title, prints to `pdf` and reads it back.
PrintedPdf PrintShownPage(app::ui::TForm1 &window, const std::string &pdf) {
  PrintedPdf printed;
  window.ChoosePrinter = [&](QPrinter &printer, int pages) {
    printed.Offered = pages;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    return true;
  };
  ModalDriver driver;
  driver.Then([&](QWidget *w) {
    auto *box = qobject_cast<QInputDialog *>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Print title");
    EXPECT_EQ(box->labelText(), "Title:");
    printed.Title = box->textValue().toStdString();
    box->accept();
  });
  window.PrintButton->click();
  EXPECT_TRUE(driver.Done());
  const std::string info = Shell("pdfinfo '" + pdf + "'");
  const std::size_t pages = info.find("Pages:");
  if (pages == std::string::npos) return printed;
  printed.Pages = std::atoi(info.c_str() + pages + 6);
  const std::size_t size = info.find("Page size:");
  if (size != std::string::npos)
    std::sscanf(info.c_str() + size, "Page size: %lf x %lf", &printed.Width, &printed.Height);
  for (int page = 1; page <= printed.Pages; ++page)
    printed.PageTexts.push_back(Shell("pdftotext -layout -f " + std::to_string(page) + " -l " +
                                      std::to_string(page) + " '" + pdf + "' -"));
  return printed;
}

TEST(GridPrint, WordCountGridPrintsPortraitWithTitleAndHeaderOnEveryPage) {
  Workspace ws;
  ws.WriteDictionaries();
  auto window = ws.Start();
  window->Notebook->setCurrentIndex(app::WordCountPage);
  ASSERT_TRUE(window->PrintButton->isEnabled());
  const std::string pdf = (ws.Root / "words.pdf").string();
  const PrintedPdf printed = PrintShownPage(*window, pdf);
  EXPECT_EQ(printed.Title, "Included words sorted by word");
  ASSERT_GE(printed.Pages, 1);
  EXPECT_EQ(printed.Pages, printed.Offered);
  EXPECT_LT(printed.Width, printed.Height);  // portrait
  for (int page = 1; page <= printed.Pages; ++page) {
    const std::string &text = printed.PageTexts[std::size_t(page - 1)];
    EXPECT_NE(text.find("Included words sorted by word"), std::string::npos) << page;
    EXPECT_NE(text.find("NB WORDS"), std::string::npos) << page;
    EXPECT_NE(text.find("page " + std::to_string(page) + "/" + std::to_string(printed.Pages)),
              std::string::npos)
        << page;
  }
  Shell("pdftoppm -png -r 60 -f 1 -l 1 '" + pdf + "' '" + ScreensFolder() + "/wordcount-print'");
}

// A crosstab by the 43 topics is too wide for 60 % of full size: its columns continue on further
// pages, each starting with the item column.
TEST(GridPrint, WideCrosstabPrintsLandscapeInBandsWithTheItemColumnRepeated) {
  Workspace ws;
  ws.WriteDictionaries();
  auto window = ws.Start();
  window->Notebook->setCurrentIndex(app::CrosstabPage);
  ASSERT_EQ(window->Notebook->currentIndex(), app::CrosstabPage);
  const std::string pdf = (ws.Root / "crosstab.pdf").string();
  const PrintedPdf printed = PrintShownPage(*window, pdf);
  EXPECT_EQ(printed.Title.rfind("Count of word frequency by TOPIC (sorted by ", 0), 0u)
      << printed.Title;
  ASSERT_GE(printed.Pages, 2);
  EXPECT_EQ(printed.Pages, printed.Offered);
  EXPECT_GT(printed.Width, printed.Height);  // landscape
  // Every band names the items: FOOD (a category of the small dictionary) is on every
  // page, and the last band holds the topics the first does not.
  bool lastTopicOnFirst = false, lastTopicOnLast = false;
  for (int page = 1; page <= printed.Pages; ++page) {
    const std::string &text = printed.PageTexts[std::size_t(page - 1)];
    EXPECT_NE(text.find(printed.Title.substr(0, 30)), std::string::npos) << page;
    EXPECT_NE(text.find("FOOD"), std::string::npos) << page << text;
    if (page == 1) lastTopicOnFirst = text.find("zippy") != std::string::npos;
    if (page == printed.Pages) lastTopicOnLast = text.find("zippy") != std::string::npos;
  }
  EXPECT_FALSE(lastTopicOnFirst);
  EXPECT_TRUE(lastTopicOnLast);
  Shell("pdftoppm -png -r 60 -f 1 -l 1 '" + pdf + "' '" + ScreensFolder() + "/crosstab-print'");
  Shell("pdftoppm -png -r 60 -f " + std::to_string(printed.Pages) + " -l " +
        std::to_string(printed.Pages) + " '" + pdf + "' '" + ScreensFolder() +
        "/crosstab-print-last'");
}

TEST(GridPrint, TitlesNameTheSortedColumn) {
  app::Options options;
  const std::string frequency = " NB WORDS ", unheaded;
  EXPECT_EQ(WordCountPrintTitle(options, nullptr), "Included words sorted by word");
  EXPECT_EQ(WordCountPrintTitle(options, &frequency), "Included words sorted by nb words");
  EXPECT_EQ(WordCountPrintTitle(options, &unheaded), "Included words sorted by word");
}

// "&Close" when the report cannot be written: the error is shown and the program stays open;
// a second "&Close" that succeeds ends it.
TEST(GridPrint, CloseStaysOpenWhenTheReportCannotBeWritten) {
  Workspace ws;
  auto window = ws.Start();
  window->AllTotal = [] { return 25LL; };
  bool full = true;
  int written = 0;
  window->WriteReport = [&](const OutputChoice &) {
    if (full) throw std::runtime_error("Cannot write KELVANOR.OUT: No space left on device");
    ++written;
  };
  ModalDriver driver;
  driver.Then([](QWidget *w) { static_cast<QDialog *>(w)->accept(); });
  driver.Answer(QMessageBox::Ok);
  window->BitBtn2->click();
  EXPECT_TRUE(driver.Done());
  ASSERT_EQ(driver.Texts.size(), 1u);
  EXPECT_EQ(driver.Texts[0], "Cannot write KELVANOR.OUT: No space left on device");
  EXPECT_TRUE(window->isVisible());

  full = false;
  driver.Then([](QWidget *w) { static_cast<QDialog *>(w)->accept(); });
  window->BitBtn2->click();
  EXPECT_EQ(written, 1);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace kelvanor::output::ui

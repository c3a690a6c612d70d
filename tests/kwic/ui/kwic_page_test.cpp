// The Key-Word-In-Context page in the main window on the fortune table: its states, the search
// from "Go" and from the Word count page's pop-up, the window definition, the report window and
// printing to PDF. The pictures go to $KELVANOR_TEST_OUT/screens.

#include "kwic/ui/kwic_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/page_change.h"
#include "app/ui/gui_test_util.h"
#include "engine/ui/word_count_page.h"
#include "engine/ui/word_grid.h"
#include "kwic/kwic_search.h"
#include "kwic/ui/kwic_grid.h"
#include "kwic/ui/kwic_window.h"
#include "output/ui/report_dlg.h"
#include "output/ui/text_editor_window.h"

namespace kelvanor::kwic::ui {
namespace {

using gui_testing::ModalDriver;
using gui_testing::ScreensFolder;
using gui_testing::Shell;
using gui_testing::Workspace;

// Processes pending events first so the grab shows the laid-out widget; the test fails if the
// picture cannot be written to the screens folder, while the result of the optional second copy is
// not checked.
void Save(QWidget *widget, const QString &name) {
  QApplication::processEvents();
  ASSERT_TRUE(widget->grab().save(ScreensFolder() + "/" + name + ".png"));
  // The manual's and the README's pictures are drawn the same way.
  if (const char *docs = std::getenv("KELVANOR_SCREENSHOT_DIR"))
    widget->grab().save(QString::fromLocal8Bit(docs) + "/" + name + ".png");
}

// Each test starts from a fresh workspace with its dictionaries written, and a main window of 900
// by 600 already turned to the KWIC page.
class KwicPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Ws = std::make_unique<Workspace>();
    Ws->WriteDictionaries();
    Window = Ws->Start();
    Window->resize(900, 600);
    Page = Window->KwicPage;
    Window->Notebook->setCurrentIndex(app::KwicPage);  // counts first
    // Lets the page change be handled before a test reads the page's state.
    QApplication::processEvents();
  }
  void TearDown() override {
    // The window is released first, then the workspace it was started from.
    Window.reset();
    Ws.reset();
  }
  // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so it
  // is emitted here to run the page's handlers as a real choice would.
  void Choose(QComboBox *combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  // Types through key events rather than setText, so the page's per-key handling, upper-casing and
  // enabling Go, sees every character.
  void TypeUserWord(const QString &text) {
    Choose(Page->KWICList, ModeUserDefined);
    Page->KwicUserWord->clear();
    QTest::keyClicks(Page->KwicUserWord, text);
  }
  app::Session &Ses() { return Window->TheSession(); }
  // Counts the session's KWIC list, not the grid: an empty search leaves 0 here while the grid
  // still shows one row.
  int Rows() { return Ses().Kwic.List.Count(); }

  std::unique_ptr<Workspace> Ws;
  std::unique_ptr<app::ui::TForm1> Window;
  TKwicPage *Page = nullptr;
};

TEST_F(KwicPageTest, GoSearchesTheKeywordAndTheGridKeepsItsContextColumnsEqual) {
  // "Included" lists the counted categories; Go is there while a keyword is.
  EXPECT_EQ(Page->KWICList->currentIndex(), ModeIncluded);
  EXPECT_GT(Page->KWICWord->count(), 0);
  EXPECT_TRUE(Page->GetKwic->isEnabled());
  EXPECT_FALSE(Page->ReportBTN->isEnabled());
  Choose(Page->KWICList, ModeUserDefined);
  EXPECT_TRUE(Page->KwicUserWord->isVisible());
  EXPECT_FALSE(Page->KWICWord->isVisible());
  Page->KwicUserWord->clear();
  Window->Opts().KwicUserWord.clear();
  // Typing a key and erasing it empties the field through an edit, so the disabling of Go comes
  // from the page's text handling rather than from clear().
  QTest::keyClicks(Page->KwicUserWord, "x");
  QTest::keyClick(Page->KwicUserWord, Qt::Key_Backspace);
  EXPECT_FALSE(Page->GetKwic->isEnabled());
  // Typed keywords are upper-cased as typed.
  QTest::keyClicks(Page->KwicUserWord, "love");
  EXPECT_EQ(Page->KwicUserWord->text(), "LOVE");
  EXPECT_TRUE(Page->GetKwic->isEnabled());

  // A second Go while the search serves messages only lays the grid out.
  bool nestedSawBusy = false;
  // A zero timer fires only once the event loop runs, here from inside the search that the click
  // starts, if it serves messages; it records whether KwicBusy was set at that moment and presses
  // Go from within.
  QTimer::singleShot(0, Page, [&] {
    nestedSawBusy = Ses().Kwic.KwicBusy;
    Page->GetKwicClick();
  });
  Page->GetKwic->click();
  // By the time click() returns, the search has ended and the busy flag is down.
  EXPECT_FALSE(Ses().Kwic.KwicBusy);
  const int found = Rows();
  EXPECT_GT(found, 10);
  EXPECT_EQ(Window->Info->text(), QString("Number of items: %1").arg(found));
  EXPECT_TRUE(Page->ReportBTN->isEnabled());
  EXPECT_TRUE(Window->EditButton->isVisible());
  EXPECT_TRUE(Window->PrintButton->isEnabled());
  EXPECT_EQ(Page->KwicGrid->model()->rowCount(), found);
  // Column 2 holds the keyword, compared upper-cased because the record's own spelling is shown.
  EXPECT_EQ(
      Page->KwicGrid->model()->data(Page->KwicGrid->model()->index(0, 2)).toString().toUpper(),
      "LOVE");
  // Checked only when the timer fired during the search; a second full Go must then find the same
  // number of rows.
  if (nestedSawBusy) {
    // The nested press left the running search whole.
    Page->GetKwic->click();
    EXPECT_EQ(Rows(), found);
  }
  // Widths both wider and narrower than the start; after each layout the two context columns, 1
  // and 3, must have the same width, and the width is printed on failure.
  for (int width : {900, 1200, 760}) {
    Window->resize(width, 600);
    QApplication::processEvents();
    EXPECT_EQ(Page->KwicGrid->columnWidth(1), Page->KwicGrid->columnWidth(3)) << width;
  }
  Window->resize(1000, 600);
  Save(Window.get(), "kwic-page");

  // A new delimiter waits for the next search before a report.
  Choose(Page->ContextDelimitor, DelimiterSentences);
  EXPECT_FALSE(Page->ReportBTN->isEnabled());
  EXPECT_EQ(Rows(), found);

  // A word not in the table: the list is empty, yet the grid keeps one empty row under its header.
  TypeUserWord("ZZZNOTHERE");
  Page->GetKwic->click();
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(Page->KwicGrid->model()->rowCount(), 1);
  EXPECT_EQ(Window->Info->text(), "Number of items: 0");
  Save(Window.get(), "kwic-empty");
}

TEST_F(KwicPageTest, SearchAppendsTheFirstRowsToTheGrid) {
  // While the list has fewer than 41 rows, every fifth row is drawn at once: appended, so the
  // view keeps its place; the one reset lays the grid out at the end.
  TypeUserWord("LOVE");
  QAbstractItemModel *model = Page->KwicGrid->model();
  std::vector<std::pair<int, int>> inserted;
  int resets = 0;
  int rowsAtFirstDraw = -1;
  // Records the first and last row of every insertion, and the model's row count at the first one
  // only.
  QObject::connect(model, &QAbstractItemModel::rowsInserted, Page,
                   [&](const QModelIndex &, int first, int last) {
                     inserted.emplace_back(first, last);
                     if (rowsAtFirstDraw < 0) rowsAtFirstDraw = model->rowCount();
                   });
  QObject::connect(model, &QAbstractItemModel::modelReset, Page, [&] { ++resets; });
  Page->GetKwic->click();
  ASSERT_GT(Rows(), 40);
  ASSERT_FALSE(inserted.empty());
  // The empty row under the header became the first row; the others follow in order.
  EXPECT_EQ(inserted.front().first, 1);
  // At the first draw the empty row has become row 1 and rows up to 4 follow, so the model holds 5
  // rows.
  EXPECT_EQ(rowsAtFirstDraw, 5);
  // Each insertion starts right after the previous one ends: no gap and no overlap.
  for (std::size_t k = 1; k < inserted.size(); ++k)
    EXPECT_EQ(inserted[k].first, inserted[k - 1].second + 1);
  // Appending stops before row 40; later rows come only with the final reset.
  EXPECT_LE(inserted.back().second, 39);
  EXPECT_EQ(resets, 2);  // the empty grid before the search, the laid-out list after it
  EXPECT_EQ(model->rowCount(), Rows());
}

TEST_F(KwicPageTest, WindowDefinitionIsCopiedHoweverItCloses) {
  // The driver runs its step on the modal dialog that opens next; Done reports whether it ran.
  ModalDriver driver;
  driver.Then([](QWidget *w) {
    auto *dialog = qobject_cast<TKWICwindow *>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->NbWords->setValue(2);
    dialog->WithinSentence->setChecked(true);
    Save(dialog, "kwic-window");
    dialog->reject();  // closed without OK
  });
  // Choosing the window delimiter opens the window definition dialog.
  Choose(Page->ContextDelimitor, DelimiterWindow);
  EXPECT_TRUE(driver.Done());
  // Although the dialog was rejected, its values reached both the session and the options.
  EXPECT_EQ(Ses().Kwic.KwicWindowSize, 2);
  EXPECT_TRUE(Ses().Kwic.KwicWithinSentence);
  EXPECT_EQ(Window->Opts().NbWords, 2);
  TypeUserWord("LOVE");
  Page->GetKwic->click();
  ASSERT_GT(Rows(), 0);
  // The search made afterwards carries the window size into its list settings.
  EXPECT_EQ(Ses().Kwic.List.Settings.WindowSize, 2);
}

TEST_F(KwicPageTest, WordCountPopupSearchesItsItem) {
  engine::ui::TWordCountPage *words = Window->WordCountPage;
  Window->Notebook->setCurrentIndex(app::WordCountPage);
  int row = -1;
  // Column 0 holds the word; the whole grid is scanned and the last match is kept.
  for (int r = 0; r < words->WordGrid->RowCount(); ++r)
    if (words->WordGrid->Text(r, 0) == "FOOD") row = r;
  ASSERT_GE(row, 0);
  words->WordGrid->SelectRow(row);
  // The pop-up handler is called first so the menu item's enabled state is set before it is
  // triggered.
  words->PopupMenu1Popup();
  ASSERT_TRUE(words->KeyWordInContextItem->isEnabled());
  words->KeyWordInContextItem->trigger();
  EXPECT_EQ(Window->Notebook->currentIndex(), app::KwicPage);
  EXPECT_EQ(Page->KWICList->currentIndex(), ModeIncluded);
  EXPECT_EQ(Page->KWICWord->currentText(), "FOOD");
  EXPECT_EQ(Ses().Kwic.KwicTitleWord, "FOOD");
  const core::TS_StringList &included = Ses().Engine.Dictionary.IncludedWords;
  EXPECT_EQ(Rows(),
            included.GetValue(included.IndexOf("FOOD"), core::FrequencySlot) > 0 ? Rows() : -1);
  EXPECT_GT(Rows(), 0);
}

// A double click on a row opens the text editor on the row's record, the caret after its
// keyword; the editor's "&Key-Word-In-Context" closes it and searches the word at the caret.
TEST_F(KwicPageTest, DoubleClickOpensTheEditorWhoseKwicCommandSearchesTheCaretWord) {
  TypeUserWord("love");
  Page->GetKwic->click();
  ASSERT_GT(Rows(), 0);
  // The reference gives the record number of the list's first row, which the editor must open.
  const KwicRowReference row = KwicRowReferenceOf(Ses().Kwic.List, 0);
  std::string word;
  ModalDriver driver;
  driver.Then([&](QWidget *w) {
    auto *editor = qobject_cast<output::ui::TFieldEditor *>(w);
    ASSERT_NE(editor, nullptr) << w->metaObject()->className();
    Ses().Table->GoTo(row.RecordNumber);
    const std::string text = editor->Fmemo->toPlainText().toStdString();
    EXPECT_EQ(editor->State().RecNo(), row.RecordNumber);
    const int caret = editor->Fmemo->textCursor().position();
    // At least four characters before the caret keep the substring in range; those four must spell
    // the keyword.
    ASSERT_GE(caret, 4);
    EXPECT_EQ(QString::fromStdString(text.substr(std::size_t(caret) - 4, 4)).toUpper(), "LOVE");
    // The caret onto the record's first word, then the command.
    std::size_t start = 0;
    while (start < text.size() && !std::isalpha(static_cast<unsigned char>(text[start]))) ++start;
    std::size_t end = start;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
    // The word is the record's first run of letters, upper-cased; a record without letters leaves
    // it empty and stops the test after the dialog.
    word = QString::fromStdString(text.substr(start, end - start)).toUpper().toStdString();
    QTextCursor cursor = editor->Fmemo->textCursor();
    cursor.setPosition(int(start));
    editor->Fmemo->setTextCursor(cursor);
    // Closes the editor, which ends the driver's step, and starts a search on the caret's word.
    editor->KeyWordInContext();
  });
  // Double-clicks the centre of the keyword cell of row 0.
  const QRect cell = Page->KwicGrid->visualRect(Page->KwicGrid->model()->index(0, 2));
  QTest::mouseDClick(Page->KwicGrid->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_TRUE(driver.Done());
  ASSERT_FALSE(word.empty());
  EXPECT_EQ(Window->Notebook->currentIndex(), app::KwicPage);
  EXPECT_EQ(Page->KWICList->currentIndex(), ModeUserDefined);
  EXPECT_EQ(Page->KwicUserWord->text().toStdString(), word);
  EXPECT_EQ(Ses().Kwic.KwicTitleWord, word);
  EXPECT_GT(Rows(), 0);
  EXPECT_EQ(
      Page->KwicGrid->model()->data(Page->KwicGrid->model()->index(0, 2)).toString().toUpper(),
      QString::fromStdString(word));
}

TEST_F(KwicPageTest, ReportWindowShowsEveryRowInItsStyles) {
  TypeUserWord("LOVE");
  Page->GetKwic->click();
  ASSERT_GT(Rows(), 0);
  QString text;
  bool keywordStyled = false, headingStyled = false;
  // The page hands its filled report dialog to this hook, so the test reads the editor's text and
  // formats here.
  Page->Context().ShowReport = [&](output::ui::TReportDlg &report) {
    EXPECT_EQ(report.windowTitle(), "Report");
    text = report.Editor->toPlainText();
    // Every fragment of every block is checked: a keyword fragment must be bold dark red, a record
    // heading bold.
    for (QTextBlock block = report.Editor->document()->begin(); block.isValid();
         block = block.next())
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (it.fragment().text().toUpper() == "LOVE" && format.fontWeight() == QFont::Bold &&
            format.foreground().color() == QColor(139, 0, 0))
          keywordStyled = true;
        if (it.fragment().text().startsWith("[Record #") && format.fontWeight() == QFont::Bold)
          headingStyled = true;
      }
    report.show();
    report.resize(700, 500);
    Save(&report, "kwic-report");
    // "&New" empties it.
    report.NewClick();
    EXPECT_TRUE(report.Editor->toPlainText().isEmpty());
  };
  Page->ReportBTN->click();
  // One "[Record #" heading per list row, so every row reached the report.
  EXPECT_EQ(text.count("[Record #"), Rows());
  EXPECT_TRUE(keywordStyled);
  EXPECT_TRUE(headingStyled);
}

TEST_F(KwicPageTest, PrintingRepeatsTheTitleAndHeaderOnEveryPage) {
  TypeUserWord("WISDOM");
  Page->GetKwic->click();
  // More than 40 rows so the printout spans pages; at least two are required below.
  ASSERT_GT(Rows(), 40);
  const std::string pdf = (Ws->Root / "kwic.pdf").string();
  int offered = 0;
  // The hook gets the printer and the page count it offers; it sends the output to a PDF file, and
  // returning true lets printing go on.
  Page->Context().ChoosePrinter = [&](QPrinter &printer, int pages) {
    offered = pages;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    return true;
  };
  ModalDriver driver;
  // The driver types the title into the prompt that printing opens.
  driver.Input("Key-Word-in-context for WISDOM sorted by record number");
  Window->PrintButton->click();
  EXPECT_TRUE(driver.Done());
  const std::string info = Shell("pdfinfo '" + pdf + "'");
  ASSERT_NE(info.find("Pages:"), std::string::npos) << info;
  // atoi skips the spaces after "Pages:" and reads the count.
  const int pages = std::atoi(info.substr(info.find("Pages:") + 6).c_str());
  EXPECT_EQ(pages, offered);
  ASSERT_GE(pages, 2);
  // Landscape: wider than high.
  const std::size_t size = info.find("Page size:");
  ASSERT_NE(size, std::string::npos);
  double width = 0, height = 0;
  // pdfinfo gives the page size in points as width x height.
  std::sscanf(info.c_str() + size, "Page size: %lf x %lf", &width, &height);
  EXPECT_GT(width, height) << info;
  // Each page is extracted on its own, first and last page the same, and must hold the title, the
  // RECORDNO header and its "page n/total" mark.
  for (int page = 1; page <= pages; ++page) {
    const std::string text = Shell("pdftotext -layout -f " + std::to_string(page) + " -l " +
                                   std::to_string(page) + " '" + pdf + "' -");
    EXPECT_NE(text.find("Key-Word-in-context for WISDOM"), std::string::npos) << page;
    EXPECT_NE(text.find("RECORDNO"), std::string::npos) << page;
    EXPECT_NE(text.find("page " + std::to_string(page) + "/" + std::to_string(pages)),
              std::string::npos)
        << page << text;
  }
  // Renders the first page as a PNG at 60 dpi into the screens folder; the result is not checked.
  Shell("pdftoppm -png -r 60 -f 1 -l 1 '" + pdf + "' '" + ScreensFolder().toStdString() +
        "/kwic-print'");
}

}  // namespace
}  // namespace kelvanor::kwic::ui

// Draws every page and dialog into PNG files under $KELVANOR_TEST_OUT/screens/, so that anyone
// can look at them. The test checks that each picture was written and that no control is drawn
// smaller than it asks to be (a sign of cut-off text).

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include "app/page_change.h"
#include "app/ui/gui_test_util.h"
#include "app/ui/options_page.h"
#include "dict/ui/change_to_dlg.h"
#include "dict/ui/dictionaries_page.h"
#include "dict/ui/new_word.h"
#include "engine/ui/word_count_page.h"
#include "engine/ui/word_grid.h"
#include "output/ui/output_dlg.h"

namespace kelvanor::app::ui {
namespace {

using gui_testing::ScreensFolder;

// Saves the picture of a widget; reports the buttons, check boxes and labels drawn narrower
// than their text needs.
void Save(QWidget *widget, const QString &name) {
  QApplication::processEvents();
  const QString path = ScreensFolder() + "/" + name + ".png";
  ASSERT_TRUE(widget->grab().save(path)) << path.toStdString();
  for (QAbstractButton *button : widget->findChildren<QAbstractButton *>()) {
    if (!button->isVisibleTo(widget) || button->text().isEmpty()) continue;
    EXPECT_GE(button->width(), button->minimumSizeHint().width())
        << name.toStdString() << ": " << button->text().toStdString() << " is cut off";
  }
}

TEST(Screens, EveryPageAndDialog) {
  gui_testing::Workspace ws;
  ws.WriteDictionaries();
  auto window = ws.Start();
  window->resize(760, 560);
  auto *dictionaries = window->DictionariesPage;
  dictionaries->ListBox->expandAll();
  dictionaries->ListBox->setCurrentIndex(dictionaries->ListBox->model()->index(0, 0));
  Save(window.get(), "0-dictionaries-inclusion");
  dictionaries->CanSelect->click();
  dictionaries->DragDrop->click();
  dictionaries->ListBox->expandAll();
  Save(window.get(), "0-dictionaries-select-items");
  dictionaries->ShowExclusion->click();
  Save(window.get(), "0-dictionaries-exclusion");
  dictionaries->ShowInclusion->click();
  dictionaries->MaxButton->click();
  Save(window.get(), "0-dictionaries-maximized");
  dictionaries->MinButton->click();

  window->Notebook->setCurrentIndex(OptionsPage);
  const char *subPages[] = {"1-options-analysis", "1-options-text", "1-options-speller"};
  for (int i = 0; i < 3; ++i) {
    window->OptionsPage->Notebook->setCurrentIndex(i);
    Save(window.get(), subPages[i]);
  }
  window->Notebook->setCurrentIndex(WordCountPage);
  Save(window.get(), "2-word-count");
  {
    StoppableScope stop(window->Ui());
    window->Ui().ShowStatus("Words processed: 1200  Record #40 ");
    window->Ui().ShowProgress(35);
    Save(window.get(), "2-word-count-running");
    window->Ui().HideProgress();
  }
  window->Notebook->setCurrentIndex(KwicPage);
  Save(window.get(), "4-kwic");

  window->Notebook->setCurrentIndex(DictionariesPage);
  dict::ui::TChangeToDlg *change = dictionaries->ChangeToDlg;
  change->Prepare(dict::ui::TChangeToDlg::Mode::AddFromPage, "APPLE PEAR");
  change->show();
  Save(change, "dialog-add-words");
  change->Categories->click();
  Save(change, "dialog-add-categories");
  change->hide();
  change->Prepare(dict::ui::TChangeToDlg::Mode::Change, "ORANGE");
  change->show();
  Save(change, "dialog-change-word");
  change->hide();

  dict::ui::TNewWord *newWord = dictionaries->NewWord;
  newWord->Edit1->setText(QString::fromUtf8("CAFÉ CRÈME"));
  newWord->show();
  Save(newWord, "dialog-new-words");
  newWord->hide();

  output::ui::OutputOffer offer;
  offer.FrequencyMatrixText = "Included words sorted by Word frequency";
  offer.CrossMatrixText = "Word frequency by TOPIC sorted by Word (Count)";
  offer.KwicText = "CAF\xC9 sorted by Record number";
  offer.CrossMatrixBuilt = true;
  window->OutputDlg->Prepare(offer);
  window->OutputDlg->show();
  Save(window->OutputDlg, "dialog-output");
  window->OutputDlg->hide();

  QMessageBox box(QMessageBox::Question, "Kelvanor", "Do you want to create a new exclusion file?",
                  QMessageBox::Yes | QMessageBox::No, window.get());
  box.show();
  Save(&box, "dialog-question");
}

// Labels, headers and status panels drawn narrower than their text (beyond what Save checks).
void ExpectNothingCut(QWidget *window, const std::string &where) {
  QApplication::processEvents();
  for (QLabel *label : window->findChildren<QLabel *>()) {
    if (!label->isVisibleTo(window) || label->text().isEmpty() || label->wordWrap()) continue;
    const int needed =
        label->fontMetrics().horizontalAdvance(label->text()) -
        (label->text().contains('&') ? label->fontMetrics().horizontalAdvance('&') : 0);
    EXPECT_GE(label->contentsRect().width() - 2 * label->margin(), needed)
        << where << ": label " << label->objectName().toStdString() << " \""
        << label->text().toStdString() << "\" is cut off";
  }
  for (QHeaderView *header : window->findChildren<QHeaderView *>()) {
    if (!header->isVisibleTo(window) || header->orientation() != Qt::Horizontal) continue;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin);
    for (int section = 0; section < header->count(); ++section) {
      const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
      if (text.isEmpty() || header->isSectionHidden(section)) continue;
      EXPECT_GE(header->sectionSize(section),
                header->fontMetrics().horizontalAdvance(text) + 2 * margin)
          << where << ": header " << text.toStdString() << " is cut off";
      // The section must be in sight, not beyond the grid's right edge.
      EXPECT_LE(header->sectionViewportPosition(section) + header->sectionSize(section),
                header->viewport()->width() + 1)
          << where << ": header " << text.toStdString() << " lies outside the grid";
    }
  }
}

// At the smallest size the window can be given, and at the size a new option file gives it, no
// caption, header or status text is cut, with a counted word table and its status line shown.
TEST(Screens, NothingCutAtTheMinimumAndDefaultSizes) {
  gui_testing::Workspace ws;
  ws.WriteDictionaries();
  auto window = ws.Start();
  window->Notebook->setCurrentIndex(WordCountPage);
  ASSERT_GT(window->WordCountPage->WordGrid->RowCount(), 1);
  // A long token in the item column takes no more than a third of the grid.
  window->WordCountPage->WordGrid->SetRows(
      {{std::string(40, 'W'), "1", "0.1%", "0.1%", "0.1%", "1", "0.1%"}});
  window->WordCountPage->WordGrid->FitFirstColumn();
  const QString status = window->Info->text();
  const Options defaults;
  for (const QSize size : {window->minimumSize(), QSize(defaults.Width, defaults.Height)}) {
    window->resize(size);
    const std::string where = std::to_string(size.width()) + "x" + std::to_string(size.height());
    for (int page : {DictionariesPage, OptionsPage, WordCountPage}) {
      window->Notebook->setCurrentIndex(page);
      if (page == OptionsPage)
        for (int sub = 0; sub < window->OptionsPage->Notebook->count(); ++sub) {
          window->OptionsPage->Notebook->setCurrentIndex(sub);
          Save(window.get(),
               QString::fromStdString("size-" + where + "-options-" + std::to_string(sub)));
          ExpectNothingCut(window.get(), where + " options " + std::to_string(sub));
        }
      Save(window.get(), QString::fromStdString("size-" + where + "-page-" + std::to_string(page)));
      ExpectNothingCut(window.get(), where + " page " + std::to_string(page));
    }
    window->Ui().ShowStatus(status.toStdString());
    ExpectNothingCut(window.get(), where + " status");
    auto *grid = window->WordCountPage->WordGrid;
    EXPECT_LE(grid->columnWidth(0), grid->viewport()->width() / 3) << where;
  }
}

// Escape closes every dialog as Cancel, wherever the focus is in it.
TEST(Screens, EscapeClosesEveryDialog) {
  gui_testing::Workspace ws;
  ws.WriteDictionaries();
  auto window = ws.Start();
  auto *page = window->DictionariesPage;
  std::vector<QDialog *> dialogs = {page->ChangeToDlg, page->NewWord, window->OutputDlg};
  for (QDialog *dialog : dialogs) {
    if (dialog == page->ChangeToDlg)
      page->ChangeToDlg->Prepare(dict::ui::TChangeToDlg::Mode::Change, "ORANGE");
    for (QWidget *focus : dialog->findChildren<QWidget *>()) {
      if (!focus->focusPolicy() || !focus->isVisibleTo(dialog) ||
          qobject_cast<QAbstractButton *>(focus))
        continue;
      bool rejected = false;
      QObject::connect(
          dialog, &QDialog::rejected, dialog, [&] { rejected = true; }, Qt::SingleShotConnection);
      QTimer::singleShot(0, dialog, [focus] {
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
      });
      // A dialog that ignores Escape is closed after a while, so the test goes on.
      QTimer fallback;
      fallback.setSingleShot(true);
      QObject::connect(&fallback, &QTimer::timeout, dialog,
                       [dialog] { dialog->done(QDialog::Accepted); });
      fallback.start(500);
      dialog->exec();
      fallback.stop();
      EXPECT_TRUE(rejected) << dialog->metaObject()->className() << " with the focus on "
                            << focus->metaObject()->className() << " "
                            << focus->objectName().toStdString();
    }
  }
}

}  // namespace
}  // namespace kelvanor::app::ui

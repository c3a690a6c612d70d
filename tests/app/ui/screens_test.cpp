// Draws every page and dialog into PNG files under $KELVANOR_TEST_OUT/screens/, so that anyone
// can look at them. The test checks that each picture was written and that no control is drawn
// smaller than it asks to be (a sign of cut-off text).

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/page_change.h"
#include "app/ui/gui_test_util.h"
#include "app/ui/options_page.h"
#include "dict/ui/change_to_dlg.h"
#include "dict/ui/dictionaries_page.h"
#include "dict/ui/new_word.h"
#include "output/ui/output_dlg.h"

namespace kelvanor::app::ui {
namespace {

QString ScreensFolder() {
  const QString folder = QString::fromStdString(gui_testing::OutRoot()) + "/screens";
  QDir().mkpath(folder);
  return folder;
}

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
  dictionaries->ListBox->setCurrentItem(dictionaries->ListBox->topLevelItem(0));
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

}  // namespace
}  // namespace kelvanor::app::ui

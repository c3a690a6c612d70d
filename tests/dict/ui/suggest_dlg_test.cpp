// "&Suggest", "Suggested words" and "View definition" on the Dictionaries page, with the
// hand-written thesaurus and a small speller dictionary in the program folder.

#include "dict/ui/suggest_dlg.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <filesystem>

#include "app/page_change.h"
#include "app/ui/gui_test_util.h"
#include "dict/ui/def_window.h"
#include "dict/ui/dictionaries_page.h"

namespace kelvanor::dict::ui {
namespace {

namespace fs = std::filesystem;
using gui_testing::CrLf;
using gui_testing::ModalDriver;
using gui_testing::ReadAll;
using gui_testing::WriteAll;

// Processes pending events first so the grab shows the widget's latest layout and painting. The
// name is used whole as the file name, extension included, under the screens folder of the test
// output root.
void Save(QWidget *widget, const std::string &name) {
  const std::string folder = gui_testing::OutRoot() + "/screens";
  fs::create_directories(folder);
  QApplication::processEvents();
  EXPECT_TRUE(widget->grab().save(QString::fromStdString(folder + "/" + name)));
}

// Collects the column-0 texts of the direct children of `parent`, top-level rows by default; it
// does not descend further, so each category's entries need their own call.
std::vector<std::string> Rows(QAbstractItemModel *model, const QModelIndex &parent = {}) {
  std::vector<std::string> rows;
  for (int r = 0; r < model->rowCount(parent); ++r)
    rows.push_back(model->index(r, 0, parent).data().toString().toStdString());
  return rows;
}

// SetUp only writes files. Each test may change the program folder (copy a thesaurus, add a
// program) before it calls Start, which opens the window on them.
class SuggestDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.WriteDictionaries();
    // Two categories with weights of 1. SOCIAL holds the wildcard NATIO* beside NATION, which lets
    // the tests check how wildcard-coded words are treated.
    WriteAll(ws.Data("TEST.CAT"), CrLf({"EMOTION", "\tHAPPY (1)", "\tGLAD (1)", "SOCIAL",
                                        "\tMASS (1)", "\tNATION (1)", "\tNATIO* (1)"}));
    // A small speller in the program's PROOF folder. By the test's expectations, glad/R gives
    // GLADDER, and mass/S and nation/S give MASSES and NATIONS; happy and national take no affix.
    fs::create_directories(ws.Program("PROOF"));
    WriteAll(ws.Program("PROOF/en_US.aff"),
             "SET ISO8859-1\nSFX S Y 2\nSFX S 0 s [^s]\n"
             "SFX S 0 es s\nSFX R Y 1\nSFX R 0 der d\n");
    WriteAll(ws.Program("PROOF/en_US.dic"), "5\nhappy\nglad/R\nmass/S\nnation/S\nnational\n");
  }
  // RecountPending is cleared once the window is up, so a later true value can only come from the
  // suggestion or program run under test.
  void Start() {
    window = ws.Start();
    page = window->DictionariesPage;
    window->Notebook->setCurrentIndex(app::DictionariesPage);
    window->TheSession().RecountPending = false;
    dlg = page->SuggestDlg;
  }
  // Changes the check state through the model's setData, as a click on the check box would.
  void Tick(QAbstractItemModel *model, const QModelIndex &index, bool on) {
    model->setData(index, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  }

  gui_testing::Workspace ws;
  std::unique_ptr<app::ui::TForm1> window;
  TDictionariesPage *page = nullptr;
  TSuggestDlg *dlg = nullptr;
};

TEST_F(SuggestDlgTest, BasicRunTickingAddAndRefresh) {
  fs::copy_file(gui_testing::DataPath("thesaurus/small.ths"), ws.Program("ENGLISH.THS"));
  Start();
  EXPECT_TRUE(page->SuggestButton->isEnabled());
  EXPECT_TRUE(page->ViewDef->isEnabled());
  // Opening the Suggest menu is what sets whether Advanced is enabled; the menu is closed before
  // Basic runs.
  page->SuggestBtnClick();
  EXPECT_FALSE(page->Advanced1->isEnabled());  // no Vocabrix in the program folder
  page->SuggestMenu->close();

  page->Basic1Click();
  ASSERT_TRUE(dlg->isVisible());
  QAbstractItemModel *synonyms = dlg->Suggestions->model();
  ASSERT_EQ(Rows(synonyms), (std::vector<std::string>{"EMOTION", "SOCIAL"}));
  const QModelIndex social = synonyms->index(1, 0);
  // The wildcard NATIO* codes NATIONALITY: it is not proposed.
  EXPECT_EQ(
      Rows(synonyms, social),
      (std::vector<std::string>{"PEOPLE (2)", "BULK (1)", "COMMONWEALTH (1)", "COUNTRY (1)",
                                "HEAP (1)", "LAND (1)", "MULTITUDE (1)", "PILE (1)", "STATE (1)"}));
  // Inflected forms: "happy" gives nothing new, GLAD gives GLADDER, MASS gives MASSES; the
  // forms of NATIO are coded by NATIO*.
  QAbstractItemModel *inflected = dlg->Suggestions2->model();
  EXPECT_EQ(Rows(inflected), (std::vector<std::string>{"EMOTION", "SOCIAL"}));
  EXPECT_EQ(Rows(inflected, inflected->index(0, 0)), (std::vector<std::string>{"GLADDER"}));
  EXPECT_EQ(Rows(inflected, inflected->index(1, 0)), (std::vector<std::string>{"MASSES"}));

  // A group node does not stay ticked and does not count; proposals count one each.
  Tick(synonyms, social, true);
  EXPECT_EQ(social.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(dlg->SynonymModel->TickedCount(), 0);
  EXPECT_FALSE(dlg->AddBtn->isEnabled());
  Tick(synonyms, synonyms->index(0, 0, social), true);
  Tick(synonyms, synonyms->index(1, 0, social), true);
  Tick(synonyms, synonyms->index(2, 0, social), true);
  // Ticking and then unticking the third proposal leaves PEOPLE and BULK, so the count is 2.
  Tick(synonyms, synonyms->index(2, 0, social), false);
  EXPECT_EQ(dlg->SynonymModel->TickedCount(), 2);
  EXPECT_TRUE(dlg->AddBtn->isEnabled());
  // The title follows the category of the current row, not the ticked ones.
  dlg->Suggestions->setCurrentIndex(synonyms->index(0, 0, social));
  EXPECT_EQ(dlg->windowTitle(), "Suggested words - SOCIAL");
  EXPECT_EQ(dlg->CountLabel->text(), "2 ticked");
  Save(dlg, "suggest-synonyms.png");
  dlg->Notebook->setCurrentIndex(1);
  EXPECT_FALSE(dlg->AddBtn->isEnabled());  // the other page's count
  Save(dlg, "suggest-inflected.png");
  dlg->Notebook->setCurrentIndex(0);

  // Ticked words join SOCIAL in sorted place with weight (1), even PEOPLE, which showed (2). They
  // leave the proposals, so COMMONWEALTH comes first; Add turns off and Refresh appears.
  QTest::mouseClick(dlg->AddBtn, Qt::LeftButton);
  EXPECT_EQ(ReadAll(ws.Data("TEST.CAT")),
            CrLf({"EMOTION", "\tHAPPY (1)", "\tGLAD (1)", "SOCIAL", "\tBULK (1)", "\tMASS (1)",
                  "\tNATION (1)", "\tNATIO* (1)", "\tPEOPLE (1)"}));
  EXPECT_TRUE(window->TheSession().RecountPending);
  EXPECT_EQ(Rows(synonyms, synonyms->index(1, 0)).front(), "COMMONWEALTH (1)");
  EXPECT_FALSE(dlg->AddBtn->isEnabled());
  EXPECT_FALSE(dlg->RefreshBtn->isHidden());

  // Refresh recomputes the proposals from the file just written; words now in the dictionary are
  // not proposed again and the button hides.
  QTest::mouseClick(dlg->RefreshBtn, Qt::LeftButton);
  EXPECT_TRUE(dlg->RefreshBtn->isHidden());
  const std::vector<std::string> again = Rows(synonyms, synonyms->index(1, 0));
  EXPECT_EQ(std::count(again.begin(), again.end(), "PEOPLE (2)"), 0);
  EXPECT_EQ(std::count(again.begin(), again.end(), "BULK (1)"), 0);
  dlg->close();
}

// The option is set after Start but before Basic, so it is read when the dialog opens. The
// synonyms tab is disabled, the inflected page is shown with both categories, and no thesaurus
// file is built.
TEST_F(SuggestDlgTest, DisabledThesaurusLeavesTheInflectedFormsWithoutTheFile) {
  Start();
  window->Opts().NoThesaurus = true;
  page->Basic1Click();
  EXPECT_FALSE(dlg->Notebook->isTabEnabled(0));
  EXPECT_EQ(dlg->Notebook->currentIndex(), 1);
  EXPECT_EQ(dlg->Suggestions->model()->rowCount(), 0);
  EXPECT_EQ(dlg->Suggestions2->model()->rowCount(), 2);
  EXPECT_FALSE(fs::exists(ws.Program("ENGLISH.THS")));
  dlg->close();
}

TEST_F(SuggestDlgTest, ThesaurusIsBuiltOnFirstUseOrItsDamageReported) {
  // Skipped unless the system MyThes English data is installed; the first Basic run builds
  // ENGLISH.THS from it.
  if (!fs::exists("/usr/share/mythes/th_en_US_v2.dat")) GTEST_SKIP() << "mythes-en-us missing";
  Start();
  page->Basic1Click();
  EXPECT_TRUE(fs::exists(ws.Program("ENGLISH.THS")));
  // HAPPY and GLAD are headwords of the Debian data: the page has proposals.
  EXPECT_GT(dlg->Suggestions->model()->rowCount(), 0);
  dlg->close();

  // A damaged thesaurus file is reported in a message box, which the driver accepts; the synonyms
  // page stays empty.
  WriteAll(ws.Program("ENGLISH.THS"), "not a thesaurus");
  ModalDriver driver;
  driver.Then([](QWidget *box) {
    Save(box, "suggest-could-not-open.png");
    static_cast<QDialog *>(box)->accept();
  });
  page->Basic1Click();
  ASSERT_FALSE(driver.Texts.empty());
  // rfind from position 0 checks that the message begins with the text.
  EXPECT_EQ(driver.Texts.front().rfind("Could not open thesaurus", 0), 0u) << driver.Texts.front();
  EXPECT_EQ(dlg->Suggestions->model()->rowCount(), 0);
  dlg->close();
}

// A shell script stands in for the program; owner permissions make it executable. Its appended
// line has no tab, so it reads as a third top-level row after the reload.
TEST_F(SuggestDlgTest, AdvancedRunsTheProgramOnTheFileAndReloads) {
  // The program gets the inclusion file as its one argument and appends a word to it.
  WriteAll(ws.Program("Vocabrix"), "#!/bin/sh\nprintf 'EXTRA (1)\\r\\n' >> \"$1\"\n");
  fs::permissions(ws.Program("Vocabrix"), fs::perms::owner_all);
  Start();
  page->SuggestBtnClick();
  EXPECT_TRUE(page->Advanced1->isEnabled());
  page->SuggestMenu->close();
  page->Advanced1Click();
  EXPECT_EQ(Rows(page->ListBox->model()),
            (std::vector<std::string>{"EMOTION", "SOCIAL", "EXTRA (1)"}));
  EXPECT_TRUE(window->TheSession().RecountPending);

  // A program that fails is reported with its status; the dictionary is read again all the same.
  WriteAll(ws.Program("Vocabrix"), "#!/bin/sh\nexit 3\n");
  ModalDriver driver;
  driver.Answer(QMessageBox::Ok);
  page->Advanced1Click();
  ASSERT_EQ(driver.Texts.size(), 1u);
  EXPECT_NE(driver.Texts.front().find("exit status 3"), std::string::npos) << driver.Texts.front();
  EXPECT_EQ(page->ListBox->model()->rowCount(), 3);
}

TEST_F(SuggestDlgTest, DefinitionsFollowTheSelectionAndClosingUnticks) {
  Start();
  QAbstractItemModel *model = page->ListBox->model();
  const QModelIndex social = model->index(1, 0);
  page->ListBox->expand(social);
  // NATION is the second entry of SOCIAL; the definition window lists it without its weight.
  page->ListBox->setCurrentIndex(model->index(1, 0, social));  // NATION (1)
  page->ViewDef->setChecked(true);
  ASSERT_NE(page->DefWindow, nullptr);
  EXPECT_TRUE(page->DefWindow->isVisible());
  EXPECT_EQ(page->DefWindow->WordList->count(), 1);
  EXPECT_EQ(page->DefWindow->WordList->item(0)->text(), "NATION");
  // The definition is checked only when WordNet noun data is installed.
  if (fs::exists("/usr/share/wordnet/index.noun")) {
    EXPECT_TRUE(page->DefWindow->Definition->toPlainText().startsWith("NATION (noun)  - "))
        << page->DefWindow->Definition->toPlainText().toStdString();
  }
  Save(page->DefWindow, "definitions.png");

  // "NATIO*": the speller's words that begin with NATIO.
  page->ListBox->setCurrentIndex(model->index(2, 0, social));
  std::vector<std::string> words;
  for (int i = 0; i < page->DefWindow->WordList->count(); ++i)
    words.push_back(page->DefWindow->WordList->item(i)->text().toStdString());
  EXPECT_EQ(words, (std::vector<std::string>{"nation", "national", "nations"}));

  // Closing the window unchecks View definition, and later selection changes do not show it again.
  page->DefWindow->close();
  EXPECT_FALSE(page->ViewDef->isChecked());
  page->ListBox->setCurrentIndex(model->index(0, 0, social));
  EXPECT_FALSE(page->DefWindow->isVisible());
}

}  // namespace
}  // namespace kelvanor::dict::ui

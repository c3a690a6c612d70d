// The Dictionaries page with the dictionaries of other programs: the inclusion "..." button
// offers them and opens one as the ".CAT" file made beside it; the inclusion viewer's pop-up
// "Save as…" writes the dictionary in the format chosen. The dialogs, the menu and the page are
// drawn into PNG files under $KELVANOR_TEST_OUT/screens/.

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include "app/page_change.h"
#include "app/ui/gui_test_util.h"
#include "dict/ui/dictionaries_page.h"

namespace kelvanor::dict::ui {
namespace {

using gui_testing::CrLf;
using gui_testing::DataPath;
using gui_testing::ModalDriver;
using gui_testing::ReadAll;
using gui_testing::Workspace;

void Screen(QWidget *widget, const QString &name) {
  QTest::qWait(200);  // a file dialog lists its folder in the background
  const QString folder = QString::fromStdString(gui_testing::OutRoot()) + "/screens";
  QDir().mkpath(folder);
  EXPECT_TRUE(widget->grab().save(folder + "/" + name + ".png"));
}

class DictionaryFormatsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.WriteDictionaries();
    window = ws.Start();
    window->resize(760, 560);
    page = window->DictionariesPage;
    window->Notebook->setCurrentIndex(app::DictionariesPage);
  }

  Workspace ws;
  std::unique_ptr<app::ui::TForm1> window;
  TDictionariesPage *page = nullptr;
};

TEST_F(DictionaryFormatsPageTest, BrowsingOpensADictionaryOfAnotherFormatAsItsCat) {
  std::filesystem::copy_file(DataPath("dictionaries/formats/FOOD.yaml"), ws.Data("FOOD.yaml"));
  ModalDriver driver;
  driver.Then([this](QWidget *w) {
    auto *dialog = qobject_cast<QFileDialog *>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(),
              QStringList(
                  {"Inclusion list (*.CAT *.SUB *.cat *.sub)", "LIWC dictionary (*.dic *.DIC)",
                   "YAML dictionary (*.yaml *.yml *.YAML *.YML)", "CSV dictionary (*.csv *.CSV)"}));
    dialog->selectNameFilter(dialog->nameFilters()[2]);
    Screen(dialog, "0-dictionaries-browse-formats");
    dialog->findChild<QLineEdit *>("fileNameEdit")
        ->setText(QString::fromStdString(ws.Data("FOOD.yaml")));
    static_cast<QDialog *>(dialog)->accept();  // the dialog checks the name as OK would
  });
  driver.Then([](QWidget *w) {
    Screen(w, "0-dictionaries-import-losses");
    qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click();
  });
  page->SpeedButton2->click();
  QTest::qWait(50);
  ASSERT_TRUE(driver.Done()) << ::testing::PrintToString(driver.Texts)
                             << page->ChangeL->text().toStdString();
  ASSERT_EQ(driver.Texts.size(), 1u);
  EXPECT_NE(driver.Texts[0].find("   FOOD.yaml:17: a list inside a list; left out"),
            std::string::npos);
  EXPECT_NE(driver.Texts[0].find("3 entries or categories are left out."), std::string::npos);
  EXPECT_NE(driver.Texts[0].find("Do you want to go on?"), std::string::npos);

  EXPECT_EQ(page->ChangeL->text().toStdString(), ws.Data("FOOD.CAT"));
  EXPECT_EQ(ReadAll(ws.Data("FOOD.CAT")), ReadAll(DataPath("dictionaries/formats/FOOD.yaml.CAT")));
  ASSERT_EQ(page->ListBox->model()->rowCount(), 3);
  EXPECT_EQ(page->ListBox->model()->index(2, 0).data().toString(), "BROKEN");
  page->ListBox->expandAll();
  Screen(window.get(), "0-dictionaries-imported-yaml");
}

TEST_F(DictionaryFormatsPageTest, SaveAsOfThePopUpMenuWritesTheChosenFormat) {
  const QModelIndex first = page->ListBox->model()->index(0, 0);
  page->ListBox->setCurrentIndex(first);
  const QRect row = page->ListBox->visualRect(first);
  emit page->ListBox->customContextMenuRequested(row.center());
  QApplication::processEvents();
  ASSERT_TRUE(page->InclusionMenu->isVisible());
  EXPECT_EQ(page->InclusionMenu->actions().value(0), page->SaveAsAction);
  EXPECT_EQ(page->SaveAsAction->text(), QString::fromUtf8("Save &as\u2026"));
  Screen(page->InclusionMenu, "0-dictionaries-popup-menu");
  page->InclusionMenu->hide();

  ModalDriver driver;
  driver.Then([this](QWidget *w) {
    auto *dialog = qobject_cast<QFileDialog *>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // Choosing the YAML filter gives a name typed without extension the filter's one.
    auto *types = dialog->findChild<QComboBox *>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(2);
    emit types->activated(2);
    emit types->textActivated(types->itemText(2));
    Screen(dialog, "0-dictionaries-save-as");
    dialog->findChild<QLineEdit *>("fileNameEdit")
        ->setText(QString::fromStdString(ws.Data("COPY")));
    static_cast<QDialog *>(dialog)->accept();  // the dialog checks the name as OK would
  });
  // ORANGE (2) loses its weight, and FOOD holds words beside FRUIT: told before writing.
  driver.Answer(QMessageBox::Yes);
  page->SaveAsAction->trigger();
  QTest::qWait(50);
  ASSERT_TRUE(driver.Done());
  ASSERT_EQ(driver.Texts.size(), 1u);
  EXPECT_NE(driver.Texts[0].find("1 entry loses its weight"), std::string::npos);
  EXPECT_EQ(ReadAll(ws.Data("COPY.yaml")),
            CrLf({"FOOD:", "  - BREAD", "  - WATER", "  - FRUIT:", "      - ORANGE",
                  "CAF\xC3\x89:", "  - CR\xC3\x88ME", "ANIMAL:", "  - CAT", "  - DOG"}));
  // The dictionary in use stays.
  EXPECT_EQ(page->ChangeL->text().toStdString(), ws.Data("TEST.CAT"));
}

}  // namespace
}  // namespace kelvanor::dict::ui

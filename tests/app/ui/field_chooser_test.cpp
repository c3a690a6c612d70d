// The way in without a host: "Open data file", then the field chooser, then the ordinary start-up
// with the command line the chooser built.

#include "app/ui/field_chooser.h"

#include <QDialogButtonBox>
#include <filesystem>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/page_change.h"
#include "app/ui/gui_test_util.h"
#include "engine/ui/word_count_page.h"
#include "engine/ui/word_grid.h"

namespace kelvanor::app::ui {
namespace {

using gui_testing::ModalDriver;
using gui_testing::Workspace;

QListWidgetItem *Field(QListWidget *list, const QString &name) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->data(Qt::UserRole).toString() == name) return list->item(i);
  return nullptr;
}

TEST(FieldChooser, OffersTextFieldsAndCrosstabFieldsInTheOrderTicked) {
  Workspace ws;
  auto table = xbase::Table::Open(ws.Data("FORTUNE.DBF"), xbase::OpenMode::Shared, true);
  TFieldChooser chooser(ws.Data("FORTUNE.DBF"), OfferFields(*table));
  chooser.show();
  // The memo field TEXT and the character field SOURCE can be read as words; the first is ticked.
  ASSERT_EQ(chooser.TextFields->count(), 2);
  EXPECT_EQ(chooser.TextFields->item(0)->text(), "TEXT  (memo)");
  EXPECT_EQ(chooser.TextFields->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(chooser.TextFields->item(1)->text(), "SOURCE  (character)");
  EXPECT_TRUE(chooser.OKBtn->isEnabled());
  EXPECT_EQ(chooser.CommandLine(), (std::vector<std::string>{ws.Data("FORTUNE.DBF"), "TEXT"}));

  Field(chooser.CrossFields, "NLINES")->setCheckState(Qt::Checked);
  Field(chooser.CrossFields, "TOPIC")->setCheckState(Qt::Checked);
  EXPECT_EQ(chooser.CommandLine(),
            (std::vector<std::string>{ws.Data("FORTUNE.DBF"), "TEXT", "/", "NLINES", "TOPIC"}));
  EXPECT_EQ(chooser.CrossOrder->text(), "Crosstab variables in this order: NLINES, TOPIC");
  QApplication::processEvents();
  // This test may run before any other has made the screens folder.
  std::filesystem::create_directories(gui_testing::OutRoot() + "/screens");
  EXPECT_TRUE(chooser.grab().save(
      QString::fromStdString(gui_testing::OutRoot() + "/screens/dialog-field-chooser.png")));

  // Without a text variable there is nothing to count.
  Field(chooser.TextFields, "TEXT")->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(chooser.OKBtn->isEnabled());
  // A field ticked on both sides is a text variable only.
  Field(chooser.TextFields, "SOURCE")->setCheckState(Qt::Checked);
  Field(chooser.CrossFields, "SOURCE")->setCheckState(Qt::Checked);
  EXPECT_EQ(chooser.CommandLine(),
            (std::vector<std::string>{ws.Data("FORTUNE.DBF"), "SOURCE", "/", "NLINES", "TOPIC"}));
}

// The whole way in, as from the desktop menu: the file dialog, the chooser, the window, and a
// word table; the next time the file dialog opens in the folder used last.
TEST(FieldChooser, FromTheFileDialogToAWordTable) {
  Workspace ws;
  ModalDriver driver;
  const QString path = QString::fromStdString(ws.Data("FORTUNE.DBF"));
  driver.Then([&](QWidget *w) {
    auto *dialog = qobject_cast<QFileDialog *>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Open data file");
    // Typed into the dialog's file name box, as a person would.
    auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(path);
    QMetaObject::invokeMethod(dialog, "accept");
  });
  driver.Then([](QWidget *w) {
    auto *chooser = qobject_cast<TFieldChooser *>(w);
    ASSERT_NE(chooser, nullptr);
    Field(chooser->CrossFields, "TOPIC")->setCheckState(Qt::Checked);
    chooser->OKBtn->click();
  });
  const std::vector<std::string> line = ChooseDataAndFields();
  ASSERT_TRUE(driver.Done());
  EXPECT_EQ(line, (std::vector<std::string>{ws.Data("FORTUNE.DBF"), "TEXT", "/", "TOPIC"}));

  TForm1 window(line);
  ASSERT_EQ(window.Status(), StartStatus::Ready);
  window.show();
  window.FormActivate();
  window.Notebook->setCurrentIndex(WordCountPage);
  EXPECT_GT(window.WordCountPage->WordGrid->RowCount(), 1);
  window.CancelBtnClick();

  // Cancel in the file dialog ends the way in with nothing chosen.
  QString folder;
  driver.Then([&](QWidget *w) {
    auto *dialog = qobject_cast<QFileDialog *>(w);
    ASSERT_NE(dialog, nullptr);
    folder = dialog->directory().absolutePath();
    dialog->reject();
  });
  EXPECT_TRUE(ChooseDataAndFields().empty());
  EXPECT_EQ(folder.toStdString(), (ws.Root / "data").string());
}

}  // namespace
}  // namespace kelvanor::app::ui

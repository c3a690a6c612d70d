#include "output/ui/filter_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "app/ui/gui_test_util.h"
#include "xbase/table.h"

namespace kelvanor::output::ui {
namespace {

using gui_testing::DataPath;

QString Screens() {
  const QString folder = QString::fromStdString(gui_testing::OutRoot()) + "/screens";
  QDir().mkpath(folder);
  return folder;
}

QToolButton *ButtonCaptioned(TOpFilter &dialog, const QString &caption) {
  for (QToolButton *b : dialog.OperatorButtons)
    if (b->text() == caption) return b;
  for (QToolButton *b : dialog.DigitButtons)
    if (b->text() == caption) return b;
  return nullptr;
}

QStringList Items(QListWidget *list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

struct FilterDialogTest : ::testing::Test {
  std::unique_ptr<xbase::Table> Table =
      xbase::Table::Open(DataPath("fortunes/FORTUNE.DBF"), xbase::OpenMode::Shared, true);
  TOpFilter Dialog;
  void SetUp() override {
    RecordFilterState codes;
    codes.Code1 = "FOOD";
    Dialog.Prepare(Table.get(), {"", "ANIMAL", "FOOD"}, "TOPIC = 5", codes,
                   {"NLINES > 3", R"("A" $ SOURCE)"});
    Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
  }
};

TEST_F(FilterDialogTest, ButtonsAndListsInsertAtTheSelection) {
  Dialog.Condition1->setFocus();
  Dialog.Condition1->setSelection(0, 9);  // "TOPIC = 5"
  ButtonCaptioned(Dialog, "(   )")->click();
  EXPECT_EQ(Dialog.Condition1->text(), "(TOPIC = 5)");
  EXPECT_EQ(Dialog.Condition1->selectedText(), "TOPIC = 5");
  Dialog.Condition1->setCursorPosition(11);
  ButtonCaptioned(Dialog, ".AND.")->click();
  Dialog.FieldList->setCurrentRow(1);
  emit Dialog.FieldList->itemClicked(Dialog.FieldList->item(1));  // NLINES
  ButtonCaptioned(Dialog, ">")->click();
  ButtonCaptioned(Dialog, "1")->click();
  ButtonCaptioned(Dialog, "2")->click();
  ButtonCaptioned(Dialog, ".")->click();
  ButtonCaptioned(Dialog, "5")->click();
  EXPECT_EQ(Dialog.Condition1->text(), "(TOPIC = 5) AND NLINES > 12.5");
  EXPECT_TRUE(Dialog.Condition1->hasFocus());

  Dialog.Condition1->clear();
  auto *substr = Dialog.FunctionList->findItems("SUBSTR(string,start,length)", Qt::MatchExactly)[0];
  emit Dialog.FunctionList->itemClicked(substr);
  EXPECT_EQ(Dialog.Condition1->selectedText(), "string,start,length");
}

TEST_F(FilterDialogTest, ListTypesHistoryAndCodes) {
  EXPECT_EQ(Items(Dialog.FieldList), QStringList({"TOPIC", "NLINES", "TEXT", "SOURCE"}));
  Dialog.ListType->setCurrentIndex(1);
  EXPECT_EQ(Items(Dialog.FieldList), QStringList({"TOPIC", "NLINES"}));
  Dialog.ListType->setCurrentIndex(2);
  EXPECT_EQ(Items(Dialog.FieldList), QStringList({"SOURCE"}));
  Dialog.ListType->setCurrentIndex(0);
  Dialog.Sorted->setChecked(true);
  EXPECT_EQ(Items(Dialog.FieldList), QStringList({"NLINES", "SOURCE", "TEXT", "TOPIC"}));

  ASSERT_EQ(Dialog.Condition->count(), 2);
  emit Dialog.Condition->activated(1);
  EXPECT_EQ(Dialog.Condition1->text(), R"("A" $ SOURCE)");

  // The second code shows only while a first one is chosen.
  EXPECT_EQ(Dialog.CodeList1->currentText(), "FOOD");
  EXPECT_TRUE(Dialog.CodeList2->isVisible());
  Dialog.CodeList2->setCurrentIndex(1);
  Dialog.CodeBoolean->setCurrentIndex(1);
  Dialog.DoNotContains->setChecked(true);
  const FilterRequest request = Dialog.Request(false);
  EXPECT_EQ(request.Code1, "FOOD");
  EXPECT_EQ(request.Code2, "ANIMAL");
  EXPECT_EQ(request.CodeBoolean, CodeOperator::And);
  EXPECT_TRUE(request.DoNotContains);
  Dialog.CodeList1->setCurrentIndex(0);
  EXPECT_FALSE(Dialog.CodeList2->isVisible());
  EXPECT_FALSE(Dialog.CodeBoolean->isVisible());
  EXPECT_EQ(Dialog.CodeList2->currentIndex(), 0);
}

TEST_F(FilterDialogTest, InvalidExpressionKeepsTheDialogOpenWithTheCaretAtTheFault) {
  std::vector<FilterRequest> requests;
  Dialog.OnApply = [&](const FilterRequest &r) {
    requests.push_back(r);
    FilterResult result;
    if (r.Expression == "NLINES >") {
      result.Status = FilterStatus::Invalid;
      result.ErrorPosition = 8;
    }
    return result;
  };
  Dialog.Condition1->setText("NLINES >");
  Dialog.ApplyBtn->click();
  EXPECT_TRUE(Dialog.isVisible());
  EXPECT_EQ(Dialog.Condition1->cursorPosition(), 8);
  Dialog.Condition1->setText("NLINES > 3");
  Dialog.IgnoreBtn->click();
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_EQ(Dialog.Closing, 2);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[1].Ignore);
  EXPECT_EQ(requests[1].Code1, "");  // "&Ignore" resets the codes
}

TEST_F(FilterDialogTest, Picture) {
  Dialog.CodeList2->setCurrentIndex(1);
  QApplication::processEvents();
  ASSERT_TRUE(Dialog.grab().save(Screens() + "/record_filter.png"));
  for (QAbstractButton *button : Dialog.findChildren<QAbstractButton *>()) {
    if (!button->isVisible() || button->text().isEmpty()) continue;
    EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
  }
}

TEST(FilterButton, AppliesTheFilterAndShowsTheCount) {
  gui_testing::Workspace ws;
  auto window = ws.Start();
  EXPECT_TRUE(window->FilterButton->isEnabled());
  gui_testing::ModalDriver driver;
  driver.Then([](QWidget *w) {
    auto *dialog = qobject_cast<TOpFilter *>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->Condition1->setText("TOPIC = 5");
    dialog->ApplyBtn->click();
  });
  window->FilterButton->click();
  EXPECT_EQ(window->Panel1->text(), "85/15217 records (TOPIC = 5)");
  EXPECT_TRUE(window->Recount->isEnabled());
  QApplication::processEvents();
  ASSERT_TRUE(window->grab().save(Screens() + "/main_window_filtered.png"));
}

}  // namespace
}  // namespace kelvanor::output::ui

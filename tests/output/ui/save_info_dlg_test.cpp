#include "output/ui/save_info_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>

#include "app/ui/gui_test_util.h"

namespace kelvanor::output::ui {
namespace {

TEST(SaveInfoDialog, DefaultsAndEnablingRules) {
  TSaveInfoDlg dialog;
  app::Options options;
  SaveOffer offer;
  offer.IncludedWords = true;
  dialog.Prepare(options, offer);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_TRUE(dialog.SaveWord->isChecked());
  EXPECT_TRUE(dialog.CreateNew->isChecked());
  EXPECT_EQ(dialog.TypeOfData->currentIndex(), 0);
  EXPECT_TRUE(dialog.UsePrefix->isChecked());
  EXPECT_EQ(dialog.VarPrefix->text(), "WORD");
  EXPECT_TRUE(dialog.VarPrefix->isVisible());
  EXPECT_FALSE(dialog.SaveToDisk->isChecked());
  EXPECT_FALSE(dialog.SaveWC->isEnabled());

  // The prefix takes letters and "_" only, in upper case, at most six.
  dialog.VarPrefix->clear();
  QTest::keyClicks(dialog.VarPrefix, "ab1_c-defg");
  EXPECT_EQ(dialog.VarPrefix->text(), "AB_CDE");

  dialog.UseWord->setChecked(true);
  EXPECT_FALSE(dialog.VarPrefix->isVisible());
  dialog.SaveWord->setChecked(false);
  EXPECT_FALSE(dialog.TypeOfData->isEnabled());
  EXPECT_FALSE(dialog.UsePrefix->isEnabled());
  dialog.SaveToDisk->setChecked(true);
  EXPECT_TRUE(dialog.SaveWC->isEnabled());
  EXPECT_FALSE(dialog.SaveCT->isEnabled());  // no crosstab built
  EXPECT_FALSE(dialog.SaveKW->isEnabled());  // no KWIC grid

  dialog.TypeOfData->setCurrentIndex(2);
  dialog.SaveWC->setChecked(true);
  dialog.StoreTo(options);
  EXPECT_FALSE(options.SaveWord);
  EXPECT_EQ(options.TypeOfData, 2);
  EXPECT_FALSE(options.UsePrefix);
  EXPECT_EQ(options.VarPrefix, "AB_CDE");
  EXPECT_TRUE(options.SaveToDisk && options.SaveWC);

  dialog.SaveWord->setChecked(true);
  dialog.UsePrefix->setChecked(true);
  QApplication::processEvents();
  const QString folder = QString::fromStdString(gui_testing::OutRoot()) + "/screens";
  QDir().mkpath(folder);
  ASSERT_TRUE(dialog.grab().save(folder + "/save_information.png"));
}

}  // namespace
}  // namespace kelvanor::output::ui

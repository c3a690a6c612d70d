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

// The KWIC file and the grid exports follow what the results offer.
TEST(SaveInfoDialog, KwicAndCrosstabChoicesFollowTheResults) {
  TSaveInfoDlg dialog;
  app::Options options;
  options.SaveToDisk = true;
  struct Case {
    bool Included;
    int KwicRows;
    bool Crosstab;
    bool SaveKwic, AllWords, CurrentWord, CurrentChecked, SaveCT, SaveKW;
  };
  const Case cases[] = {
      {false, 2, false, false, false, false, true, false, false},
      {true, 2, false, true, true, false, false, false, false},  // only "All included keywords"
      {false, 3, true, true, false, true, true, true, true},     // only "Current KWIC list"
      {true, 5, true, true, true, true, true, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Included << " " << c.KwicRows << " " << c.Crosstab);
    dialog.Prepare(options, SaveOffer{c.Included, c.KwicRows, c.Crosstab});
    EXPECT_EQ(dialog.SaveKwic->isEnabled(), c.SaveKwic);
    EXPECT_EQ(dialog.AllWords->isEnabled(), c.AllWords);
    EXPECT_EQ(dialog.CurrentWord->isEnabled(), c.CurrentWord);
    if (c.SaveKwic) {
      EXPECT_EQ(dialog.CurrentWord->isChecked(), c.CurrentChecked);
    }
    EXPECT_EQ(dialog.SaveCT->isEnabled(), c.SaveCT);
    EXPECT_EQ(dialog.SaveKW->isEnabled(), c.SaveKW);
    EXPECT_TRUE(dialog.AppendTo->isEnabled());
  }
  dialog.AppendTo->setChecked(true);
  dialog.AllWords->setChecked(true);
  dialog.StoreTo(options);
  EXPECT_TRUE(options.AppendTo);
  EXPECT_TRUE(options.AllWords);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QString folder = QString::fromStdString(gui_testing::OutRoot()) + "/screens";
  QDir().mkpath(folder);
  ASSERT_TRUE(dialog.grab().save(folder + "/save_information_all.png"));
}

}  // namespace
}  // namespace kelvanor::output::ui

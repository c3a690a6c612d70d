#include "output/ui/output_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

namespace kelvanor::output::ui {
namespace {

TEST(OutputDlg, OffersTheSectionsThatExist) {
  TOutputDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), "Output Dialog");
  OutputOffer offer;
  offer.FrequencyMatrixText = "Included words sorted by Word frequency";
  offer.KwicText = "CAF\xC9 sorted by Record number";
  offer.KwicListBuilt = true;
  dialog.Prepare(offer);
  EXPECT_TRUE(dialog.SaveKelvanor->isChecked());
  EXPECT_TRUE(dialog.SaveFrequencyMatrix->isChecked());
  EXPECT_FALSE(dialog.OutputDendrogram->isChecked());  // no current clustering
  EXPECT_FALSE(dialog.SaveCrossMatrix->isEnabled());
  EXPECT_TRUE(dialog.SaveKwic->isEnabled());
  EXPECT_EQ(dialog.Label1->text(), QString::fromUtf8("CAFÉ sorted by Record number"));
  const OutputChoice choice = dialog.Choice();
  EXPECT_TRUE(choice.SaveKwic);
  // A section that does not exist is never chosen, though its box starts checked.
  EXPECT_TRUE(dialog.SaveCrossMatrix->isChecked());
  EXPECT_FALSE(choice.SaveCrossMatrix);

  offer.ClusteringCurrent = true;
  offer.CrossMatrixBuilt = true;
  dialog.Prepare(offer);
  EXPECT_TRUE(dialog.OutputDendrogram->isChecked());
  EXPECT_TRUE(dialog.Choice().SaveCrossMatrix);
}

}  // namespace
}  // namespace kelvanor::output::ui

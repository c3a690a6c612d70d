#pragma once

// "Output Dialog": the person chooses which results go into the report for the host when
// leaving with "&Close".

#include <QDialog>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kelvanor::output::ui {

// What the dialog offers: the description texts of the grids and which sections exist.
struct OutputOffer {
  std::string FrequencyMatrixText;  // `Label2`: "<Show> words sorted by <Sort by>"
  std::string CrossMatrixText;      // `Label3`
  std::string KwicText;             // `Label1`
  bool CrossMatrixBuilt = false;    // the crosstab table has been built
  bool KwicListBuilt = false;
  bool ClusteringCurrent = false;  // current clustering results exist
};

// The sections chosen.
struct OutputChoice {
  bool SaveKelvanor = true;
  bool SaveFrequencyMatrix = true;
  bool OutputDendrogram = true;
  bool SaveCrossMatrix = true;
  bool SaveKwic = true;
};

class TOutputDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TOutputDlg(QWidget *parent = nullptr);

  // Sets the check boxes and texts for an offer (all checked; the dendrogram only with current
  // clustering results; the crosstab and KWIC sections enabled only when they exist).
  void Prepare(const OutputOffer &offer);
  OutputChoice Choice() const;

  QCheckBox *SaveKelvanor = nullptr;
  QCheckBox *SaveFrequencyMatrix = nullptr;
  QLabel *Label2 = nullptr;
  QCheckBox *OutputDendrogram = nullptr;
  QCheckBox *SaveCrossMatrix = nullptr;
  QLabel *Label3 = nullptr;
  QCheckBox *SaveKwic = nullptr;
  QLabel *Label1 = nullptr;
  QPushButton *OKBtn = nullptr;
  QPushButton *CancelBtn = nullptr;
  QPushButton *HelpBtn = nullptr;
};

}  // namespace kelvanor::output::ui

#pragma once

// "Save information" (`TSaveInfoDlg`): which results to save after OK: the word count as a data
// file, the KWIC list as a data file, and the result grids as text files. The choices are the
// Options fields of the same names.

#include <QDialog>
#include <string>

#include "app/options.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kelvanor::output::ui {

// What the results offer when the dialog opens.
struct SaveOffer {
  bool IncludedWords = false;  // IncludedWords is not empty
  int KwicRows = 0;            // rows of the KWIC grid, header included
  bool CrosstabBuilt = false;
};

class TSaveInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSaveInfoDlg(QWidget *parent = nullptr);

  // Sets the controls from the options and the enabling the results allow.
  void Prepare(const app::Options &options, const SaveOffer &offer);
  // The choices into the options.
  void StoreTo(app::Options &options) const;
  // The enabling rules of the check boxes and radios.
  void ResetElements();

  // The filter of the table file dialog and the data-file dialog.
  static const char *SaveTableFilter();

  QCheckBox *SaveWord = nullptr;
  QLabel *DestinationLabel = nullptr;
  QRadioButton *AppendTo = nullptr;
  QRadioButton *CreateNew = nullptr;
  QLabel *DataLabel = nullptr;
  QComboBox *TypeOfData = nullptr;
  QLabel *NamesLabel = nullptr;
  QRadioButton *UsePrefix = nullptr;
  QRadioButton *UseWord = nullptr;
  QLineEdit *VarPrefix = nullptr;
  QCheckBox *SaveKwic = nullptr;
  QRadioButton *AllWords = nullptr;
  QRadioButton *CurrentWord = nullptr;
  QCheckBox *SaveToDisk = nullptr;
  QCheckBox *SaveWC = nullptr;
  QCheckBox *SaveCT = nullptr;
  QCheckBox *SaveKW = nullptr;
  QPushButton *OKBtn = nullptr;
  QPushButton *CancelBtn = nullptr;

 private:
  SaveOffer Offer;
};

}  // namespace kelvanor::output::ui

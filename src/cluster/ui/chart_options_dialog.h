#pragma once

// TChartOptions: the "Chart options" dialog. It works on ChartOptionsValues copied from the
// chart; only OK writes them back (ApplyChartOptions). On a three-dimensional map only the
// "Titles" page is enabled.

#include <QDialog>

#include "cluster/chart_model.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace kelvanor::cluster::ui {

class TChartOptions : public QDialog {
  Q_OBJECT
 public:
  TChartOptions(const ChartModel &chart, QWidget *parent = nullptr);

  // The values as the controls hold them (what OK would write).
  ChartOptionsValues Values() const;
  // OK: refused (with a message) while the maximum is not above the minimum.
  void accept() override;

  QTabWidget *Notebook = nullptr;
  QLineEdit *MinX = nullptr;
  QLineEdit *MaxX = nullptr;
  QLineEdit *GapX = nullptr;
  QCheckBox *VertGrid = nullptr;
  QComboBox *GridStyleX = nullptr;
  QRadioButton *LegendTop = nullptr;
  QRadioButton *LegendLeft = nullptr;
  QRadioButton *LegendRight = nullptr;
  QRadioButton *LegendBottom = nullptr;
  QSpinBox *TopPos = nullptr;
  QLabel *TopPosLabel = nullptr;
  QPlainTextEdit *TopTitle = nullptr;
  QPlainTextEdit *LeftTitle = nullptr;
  QPlainTextEdit *RightTitle = nullptr;
  QPlainTextEdit *BottomTitle = nullptr;

 private:
  void LegendSideChosen(LegendAlignment alignment);
  void ChooseFont(ChartFont &font, QPlainTextEdit *memo);

  ChartOptionsValues Working;
};

// Opens the dialog on the chart and applies its values on OK; returns whether OK was chosen.
bool EditChartOptions(QWidget *parent, ChartModel &chart);

}  // namespace kelvanor::cluster::ui

#pragma once

// TGraphDlg: the "Chart" window of the rows selected on the crosstab page. Its chart is a
// ChartModel drawn by TChartView; every button is an operation on the model followed by a redraw.

#include <QDialog>
#include <functional>

#include "cluster/chart_model.h"

class QPushButton;
class QRadioButton;

namespace kelvanor::cluster::ui {

class TChartView;

class TGraphDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TGraphDlg(const ChartModel &chart, QWidget *parent = nullptr);

  const ChartModel &Chart() const;
  void SetChart(const ChartModel &chart);

  // The handlers of the buttons.
  void AsBarChartClick();
  void AsLineChartClick();
  void SwitchClick();
  void SpeedButton1Click();  // "Edit chart"
  // "Open chart" on a chosen file: the window's chart is replaced only when the file reads
  // without error; otherwise the reader's message is shown and the chart stays. Returns whether
  // the chart was replaced.
  bool OpenChartFile(const QString &fileName);

  QRadioButton *AsBarChart = nullptr;
  QRadioButton *AsLineChart = nullptr;
  QPushButton *SpeedButton4 = nullptr;  // "Open chart"
  QPushButton *SpeedButton2 = nullptr;  // "Save chart"
  QPushButton *HelpBtn = nullptr;       // "Print chart"
  QPushButton *Switch = nullptr;        // "Exchange variables"
  QPushButton *SpeedButton1 = nullptr;  // "Edit chart"
  QPushButton *CopyChart = nullptr;     // "Copy to clipboard"
  QPushButton *OKBtn = nullptr;         // "Close"
  TChartView *Chart1 = nullptr;

  // Where "Save chart" goes: the main window's SaveChartToDisk when set, else the shared save
  // dialog.
  std::function<void(const ChartModel &, QSize)> SaveChart;

 private:
  void Redraw(const ChartModel &chart);
  void ShowKindButtons();
};

// "Show chart of rows": the window on the chart, shown modally and destroyed on return.
void ShowChartOfRows(QWidget *parent, const ChartModel &chart,
                     std::function<void(const ChartModel &, QSize)> saveChart = {});

}  // namespace kelvanor::cluster::ui

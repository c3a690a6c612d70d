#pragma once

// "Correspondence Analysis" (`TPcoDLG`): the modal window of the crosstab's correspondence map.
// The analysis runs once when the window is made (the table cannot change while it is open), so
// returning from a dialog, a print preview or a message box changes nothing. Its pages: "2D Map "
// (words and groups on two axes with red guide lines), "&3D Map" (only with three axes; drawn
// flat through the view's rotation and elevation) and "&Statistics".

#include <QDialog>

#include "cluster/chart_model.h"
#include "cluster/correspondence.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QTabWidget;

namespace kelvanor::cluster::ui {

class TChartView;
class TMap3DView;

class TPcoDLG : public QDialog {
  Q_OBJECT
 public:
  explicit TPcoDLG(CorrespondenceTable table, QWidget *parent = nullptr);

  const CorrespondenceResult &Result() const { return Analysis; }
  // The charts as they are saved, copied, printed and edited.
  const ChartModel &Map2D() const { return Chart2D; }
  const ChartModel &Map3D() const { return Chart3D; }
  // "Print" of the "&Statistics" page on `printer` (tests print to PDF).
  void PrintStatisticsTo(QPrinter &printer);

  QTabWidget *PageControl1 = nullptr;
  // "2D Map "
  TChartView *Chart1 = nullptr;
  QPushButton *Zoom2DBtn = nullptr;
  QPushButton *Resize2D = nullptr;
  QLabel *PlotLabel = nullptr;
  QComboBox *WhichAxis = nullptr;
  QCheckBox *Cat2D = nullptr;
  QCheckBox *Group2D = nullptr;
  QPushButton *CopyChart = nullptr;
  QPushButton *SpeedButton2 = nullptr;  // save
  QPushButton *EditChartBtn = nullptr;
  QPushButton *BitBtn3 = nullptr;  // print
  QPushButton *BitBtn1 = nullptr;  // close
  // "&3D Map"
  QWidget *Map3DPage = nullptr;
  TChartView *Chart2 = nullptr;
  // The map in perspective where OpenGL serves (null otherwise; Chart2 then shows it flat).
  TMap3DView *Graph3D = nullptr;
  QPushButton *Zoom3DBtn = nullptr;
  QPushButton *RotateBtn = nullptr;
  QPushButton *ViewWalls = nullptr;
  QPushButton *BitBtn5 = nullptr;  // zoom reset
  QCheckBox *Cat3D = nullptr;
  QCheckBox *Group3D = nullptr;
  QPushButton *CopyChart2 = nullptr;
  QPushButton *SpeedButton1 = nullptr;  // save
  QPushButton *EditChartBtn2 = nullptr;
  QPushButton *BitBtn2 = nullptr;  // print
  QPushButton *BitBtn4 = nullptr;  // close
  // "&Statistics"
  QPlainTextEdit *Memo1 = nullptr;
  QPushButton *PrintDendo = nullptr;
  QPushButton *OKBtn = nullptr;
  QPushButton *HelpBtn = nullptr;
  // The box that tells a refused table (null when the analysis was not refused).
  QMessageBox *RefusalBox = nullptr;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  QWidget *Build2DPage();
  QWidget *Build3DPage();
  QWidget *BuildStatisticsPage();
  // The map page's "Words" and "Groups" boxes redraw map `d` (2 or 3); its buttons copy, save,
  // edit (then show again) and print that map as its view shows it; its "Close" closes.
  void ConnectMapButtons(int d, QCheckBox *words, QCheckBox *groups, QPushButton *copy,
                         QPushButton *save, QPushButton *edit, QPushButton *print,
                         QPushButton *close);
  void Draw2D();
  void Draw3D();
  void Show2D();
  void Show3D();

  CorrespondenceTable Table;
  CorrespondenceResult Analysis;
  ChartModel Chart2D, Chart3D;
  QPoint DragStart;
  bool Dragging = false;
  bool RefusalShown = false;
  int Depth = 3;  // the 3-D points' depth, following the zoom
};

}  // namespace kelvanor::cluster::ui

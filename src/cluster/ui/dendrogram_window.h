#pragma once

// "Dendrogram & Concept maps" (`TDendrogram`): the non-modal window of the cluster analysis. Its
// notebook `OvcNotebook1` holds "Options", "&Dendrogram", "&2D Map", "&3D Map" and "Statistics";
// the status bar `InfoPanel` holds the meter `Gauge1` in `GaugePanel` and, at the right, the
// map panels `RSQ2D` and `RSQ`. Turning to a result page counts again when needed, runs the
// similarity and clustering stages when the matrix is not current, then shows the coloured tree
// or the statistics grid. Esc anywhere sets the stop request; the window's status line and meter
// report the runs, while Stop stays the main window's button.

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "cluster/chart_model.h"
#include "cluster/scaling.h"
#include "cluster/statistics_grid.h"

class QCheckBox;
class QComboBox;
class QDial;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QWidget;

namespace kelvanor::cluster::ui {

class TChartView;
class TMap3DView;

// The Statistics grid for a QTableView: row 0 of the grid is the (empty) header row, the other
// rows are the view's rows; every cell is computed when drawn.
class StatisticsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit StatisticsModel(const StatisticsGrid &grid, QObject *parent = nullptr)
      : QAbstractTableModel(parent), Grid(grid) {}
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const StatisticsGrid &Grid;
};

struct DendrogramContext {
  app::Session &Session;
  app::Options &Options;
  // The main window's interface: its Stop button, message boxes and cursor.
  app::UserInterface &MainUi;
  // The counting run of the Word count page; true when it completed.
  std::function<bool()> CountWords;
};

class TDendrogram : public QWidget {
  Q_OBJECT
 public:
  explicit TDendrogram(DendrogramContext context, QWidget *parent = nullptr);
  ~TDendrogram() override;

  // "Tree/Map": closes the window if it shows, forgets the default number of clusters and the
  // computed flags, and shows the window on its "Options" page.
  void Open();
  // The window's own status line and meter.
  app::UserInterface &WindowUi();

  // Prints the dendrogram / the statistics grid on `printer` (tests print to PDF).
  void PrintDendrogramTo(QPrinter &printer);
  void PrintGridTo(QPrinter &printer);

  bool Busy = false;

  QTabWidget *OvcNotebook1 = nullptr;
  QLabel *InfoPanel = nullptr;
  QWidget *GaugePanel = nullptr;
  QProgressBar *Gauge1 = nullptr;
  QLabel *RSQ2D = nullptr;
  QLabel *RSQ = nullptr;
  // "Options"
  QComboBox *OccIndicator = nullptr;
  QLabel *WindowWordLabel = nullptr;
  QSpinBox *WindowWord = nullptr;
  QComboBox *Coefficient = nullptr;
  QSpinBox *WidthDendrogram = nullptr;
  QGroupBox *ScalingGroup = nullptr;
  QSpinBox *ToleranceValue = nullptr;
  QLineEdit *ToleranceV = nullptr;
  QSpinBox *MaxIterations = nullptr;
  QRadioButton *Classic = nullptr;
  QRadioButton *RandomLocation = nullptr;
  QLabel *RandomSeedLabel = nullptr;
  QLineEdit *RandomSeed = nullptr;
  QListWidget *SeedHistory = nullptr;
  QCheckBox *Animation = nullptr;
  QPushButton *OptionsClose = nullptr;
  // "&Dendrogram"
  QSpinBox *NbCluster3 = nullptr;
  QComboBox *Leaves = nullptr;
  QSpinBox *FontSize = nullptr;
  QPushButton *BitBtn6 = nullptr;  // save clusters
  QPushButton *PrintDendo = nullptr;
  QPushButton *OKBtn = nullptr;
  QPlainTextEdit *Memo1 = nullptr;
  // "&2D Map"
  QWidget *Map2DPage = nullptr;
  TChartView *Chart1 = nullptr;
  QSpinBox *NbCluster1 = nullptr;
  QDial *Wheel1 = nullptr;
  QPushButton *Zoom2DBtn = nullptr;
  QPushButton *ZoomOut2 = nullptr;
  QPushButton *Shuffle2 = nullptr;
  QPushButton *CopyChart2 = nullptr;
  QPushButton *SaveChart2 = nullptr;
  QPushButton *BitBtn3 = nullptr;  // print
  QPushButton *BitBtn1 = nullptr;  // close
  // "&3D Map": the map is drawn flat through the view's rotation and elevation.
  QWidget *Map3DPage = nullptr;
  TChartView *Chart2 = nullptr;
  // The map in perspective where OpenGL serves (null otherwise; Chart2 then shows it flat).
  TMap3DView *Graph3D = nullptr;
  QSpinBox *NbCluster2 = nullptr;
  QDial *Wheel2 = nullptr;
  QPushButton *ViewWalls = nullptr;
  QPushButton *FlipAxes = nullptr;
  QPushButton *RotateBtn = nullptr;
  QPushButton *Zoom3DBtn = nullptr;
  QPushButton *ZoomOut3 = nullptr;
  QPushButton *Shuffle3 = nullptr;
  QPushButton *CopyChart = nullptr;
  QPushButton *SaveChart3 = nullptr;
  QPushButton *BitBtn2 = nullptr;  // print
  QPushButton *BitBtn4 = nullptr;  // close

  // The charts of the map pages as they are saved, copied and printed.
  ChartModel Map2DModel() const;
  ChartModel Map3DModel() const;
  // A click on the RSQ panel of the d-dimensional page (the optimiser, or "MDS" again).
  void RsqPanelClick(int d);
  // "Statistics"
  QComboBox *MatrixType = nullptr;
  QPushButton *BitBtn9 = nullptr;  // save
  QPushButton *BitBtn5 = nullptr;  // print
  QPushButton *BitBtn8 = nullptr;  // close
  QTableView *CGrid = nullptr;

  const StatisticsGrid &Grid() const { return StatGrid; }
  bool HasColourMarks() const { return !Marks.empty(); }

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

 private:
  class WindowInterface;

  QWidget *BuildOptionsPage();
  QWidget *BuildDendrogramPage();
  QWidget *BuildStatisticsPage();
  QWidget *BuildMapPage(int d);
  void ShowMap(int d);
  void DrawMap(int d);
  void ShowRsqPanel(int d);
  void SetMapControlsEnabled(bool enabled);
  ScalingCallbacks MapCallbacks(int d);
  void FillSeedHistory();
  void OvcNotebook1PageChange(int page);
  void LoadTree();
  void ColourTree(bool fromSpin);
  void FillStatistics(bool reload);
  void ApplyFont();
  void ShowOptions();
  void CloseClick();
  void SaveClustersClick();
  void PrintDendoClick();
  void PrintGridClick();
  void ClearComputed();

  DendrogramContext Ctx;
  std::unique_ptr<WindowInterface> Ui;
  StatisticsGrid StatGrid;
  StatisticsModel *Model = nullptr;
  bool StatisticsLoaded = false;
  bool Updating = false;
  // The rotation and elevation of the three-dimensional map, and the last drag position.
  ChartView3D View3D;
  int Depth3D = 3;  // the point depth, following the zoom
  QPoint DragStart;
  bool Dragging = false;
  // The colour marks: per item (item order), its block in Memo1 and its current cluster.
  struct Mark {
    int Block;
    int Cluster;
  };
  std::vector<Mark> Marks;
};

}  // namespace kelvanor::cluster::ui

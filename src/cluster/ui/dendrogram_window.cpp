/*
 * Runs the cluster-analysis window, which has five tabs: options, the text dendrogram, a 2-D map,
 * a 3-D map and a statistics grid. Option controls write into Ctx.Options and mark the results
 * they affect as stale in Ctx.Session.Cluster. Switching tabs plans and carries out the clustering
 * run, then loads and colours the tree, computes and draws a map, or fills the grid. Long work
 * reports through WindowInterface, which sends status and progress to this window and everything
 * else to the main interface. The Updating flag mutes handlers while code sets controls itself,
 * and Busy blocks re-entry and closing during runs.
 */
#include "cluster/ui/dendrogram_window.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDial>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QVBoxLayout>
#include <unordered_set>

#include "app/folders.h"
#include "app/ui/qt_user_interface.h"
#include "cluster/cluster_dictionary.h"
#include "cluster/cluster_files.h"
#include "cluster/cluster_run.h"
#include "cluster/clustering.h"
#include "cluster/dendrogram_text.h"
#include "cluster/map_display.h"
#include "cluster/ui/chart_output.h"
#include "cluster/ui/chart_view.h"
#include "cluster/ui/map3d_view.h"
#include "cluster/work_folder.h"

namespace kelvanor::cluster::ui {

using app::ui::ToQt;

namespace {

// ApplyFont sets a Monospace style hint with this family, so Qt picks another fixed-pitch face if
// this one is missing; the tree's columns only line up in a fixed-pitch font.
constexpr const char *TreeFontFamily = "DejaVu Sans Mono";

// The tolerance 10^-value in fixed notation with 9 decimals, trailing zeros removed.
QString ToleranceText(int value) {
  // Nine decimals cover the spin box range of 2 to 9. For example, value 3 gives 0.001000000,
  // which the chops below reduce to 0.001, and value 9 keeps its single digit as 0.000000001.
  QString text = QString::number(std::pow(10.0, -value), 'f', 9);
  while (text.endsWith('0')) text.chop(1);
  // Drops a bare trailing point when every decimal was zero, so value 0 gives 1 rather than "1.".
  if (text.endsWith('.')) text.chop(1);
  return text;
}

}  // namespace

// The window's status line and meter; Stop, boxes and the cursor stay the main window's.
class TDendrogram::WindowInterface : public app::UserInterface {
 public:
  // Keeps references only: TDendrogram owns this object through Ui, and the main interface in Ctx
  // must outlive the window.
  WindowInterface(TDendrogram &window, app::UserInterface &main) : Window(window), Main(main) {}
  // Dialogs, messages and file choices go to the main window, so they keep its parent and its
  // look.
  void ShowError(const std::string &text) override { Main.ShowError(text); }
  app::Answer Ask(const std::string &text, app::MessageKind kind,
                  const std::vector<app::Answer> &buttons) override {
    return Main.Ask(text, kind, buttons);
  }
  void ShowMessage(const std::string &text) override { Main.ShowMessage(text); }
  std::string ChooseFile(const app::FileChoice &choice) override { return Main.ChooseFile(choice); }
  // The repaint paints the status at once, because during a run the event loop may not get a
  // chance to paint it.
  void ShowStatus(const std::string &text) override {
    Window.InfoPanel->setText(ToQt(text));
    Window.InfoPanel->repaint();
  }
  // Each progress call also shows the gauge panel, which stays hidden from construction until the
  // first report and after HideProgress.
  void ShowProgress(int percent) override {
    Window.Gauge1->setValue(percent);
    Window.GaugePanel->show();
  }
  void HideProgress() override { Window.GaugePanel->hide(); }
  void ProcessPendingMessages() override {
    // Rows come by the million: window messages run at most every 30 ms.
    if (!Clock.isValid() || Clock.elapsed() >= 30) {
      QApplication::processEvents();
      Clock.restart();
    }
    // This only copies a stop from the main window into this one and never clears it. Clearing
    // happens in BeginStoppable and Open.
    if (Main.StopRequested) StopRequested = true;
  }
  // The window's own flag is reset after the main interface begins, so a stop left over from an
  // earlier run does not end the new one at once.
  void BeginStoppable() override {
    Main.BeginStoppable();
    StopRequested = false;
  }
  void EndStoppable() override { Main.EndStoppable(); }
  void BeginBusy() override { Main.BeginBusy(); }
  void EndBusy() override { Main.EndBusy(); }

  // Sets both flags, so loops that poll this interface and loops that poll the main one both see
  // the Esc.
  void RequestStop() {
    StopRequested = true;
    Main.StopRequested = true;
  }

 private:
  TDendrogram &Window;
  app::UserInterface &Main;
  QElapsedTimer Clock;
};

// Grid row 0 becomes the horizontal header, so the table shows one row fewer than the grid. The
// max keeps an empty grid at 0 rows instead of -1, and a valid parent has no children because the
// table is flat.
int StatisticsModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : std::max(Grid.RowCount() - 1, 0);
}

int StatisticsModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : Grid.ColumnCount();
}

QVariant StatisticsModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid()) return {};
  // The row is shifted by one so that model row 0 reads grid row 1, the first row under the
  // header.
  const int row = index.row() + 1, column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return ToQt(Grid.Text(row, column));
    case Qt::FontRole:
      // A bold font is returned only for cells the grid marks bold; the others get an empty
      // variant and keep the view's font.
      if (Grid.Bold(row, column)) {
        QFont font;
        font.setBold(true);
        return font;
      }
      return {};
    case Qt::TextAlignmentRole:
      // Every column is centred except those StatisticsGrid::LeftAligned names.
      return QVariant::fromValue(
          Qt::AlignVCenter |
          (StatisticsGrid::LeftAligned(column) ? Qt::AlignLeft : Qt::AlignHCenter));
    default:
      return {};
  }
}

// Only horizontal display headers have text, taken from grid row 0. The vertical header is hidden
// in BuildStatisticsPage.
QVariant StatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return ToQt(Grid.Text(0, section));
  return {};
}

// The tabs are added in a fixed order: 0 options, 1 dendrogram, 2 the 2-D map, 3 the 3-D map, 4
// statistics. OvcNotebook1PageChange dispatches on these numbers, so adding or moving a tab means
// changing it as well.
TDendrogram::TDendrogram(DendrogramContext context, QWidget *parent)
    : QWidget(parent, Qt::Window), Ctx(context) {
  setObjectName("Dendrogram");
  setWindowTitle("Dendrogram & Concept maps");
  resize(760, 560);
  // Ui is created before the pages, but it reaches InfoPanel and the gauge only when called, so
  // those widgets only need to exist before the first report.
  Ui = std::make_unique<WindowInterface>(*this, Ctx.MainUi);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  OvcNotebook1 = new QTabWidget(this);
  OvcNotebook1->setObjectName("OvcNotebook1");
  OvcNotebook1->addTab(BuildOptionsPage(), "Options");
  OvcNotebook1->addTab(BuildDendrogramPage(), "&Dendrogram");
  OvcNotebook1->addTab(BuildMapPage(2), "&2D Map");
  OvcNotebook1->addTab(BuildMapPage(3), "&3D Map");
  OvcNotebook1->addTab(BuildStatisticsPage(), "Statistics");
  layout->addWidget(OvcNotebook1, 1);

  auto *status = new QWidget(this);
  status->setFixedHeight(22);
  auto *statusLayout = new QHBoxLayout(status);
  statusLayout->setContentsMargins(2, 0, 2, 0);
  InfoPanel = new QLabel(status);
  InfoPanel->setObjectName("InfoPanel");
  InfoPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // The Ignored horizontal policy stops a long status text from widening the window.
  InfoPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  GaugePanel = new QWidget(status);
  GaugePanel->setObjectName("GaugePanel");
  auto *gaugeLayout = new QHBoxLayout(GaugePanel);
  gaugeLayout->setContentsMargins(0, 0, 0, 0);
  Gauge1 = new QProgressBar(GaugePanel);
  Gauge1->setObjectName("Gauge1");
  Gauge1->setRange(0, 100);
  Gauge1->setFixedWidth(160);
  gaugeLayout->addWidget(Gauge1);
  GaugePanel->hide();
  RSQ2D = new QLabel(status);
  RSQ2D->setObjectName("RSQ2D");
  RSQ = new QLabel(status);
  RSQ->setObjectName("RSQ");
  // Both R-square panels stay hidden until ShowRsqPanel shows them. A QLabel has no click signal,
  // so their presses are caught in eventFilter.
  for (QLabel *panel : {RSQ2D, RSQ}) {
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setMinimumWidth(48);
    panel->setAlignment(Qt::AlignCenter);
    panel->setCursor(Qt::PointingHandCursor);
    panel->setToolTip("RSQ: optimise the correlation; MDS: scale again");
    panel->hide();
  }
  statusLayout->addWidget(GaugePanel);
  statusLayout->addWidget(InfoPanel, 1);
  statusLayout->addWidget(RSQ2D);
  statusLayout->addWidget(RSQ);
  layout->addWidget(status);

  // Esc anywhere in the window: every child's keys pass here first.
  for (QWidget *child : findChildren<QWidget *>()) child->installEventFilter(this);
  // The connection is made after all tabs are added, so the currentChanged that QTabWidget emits
  // while the first tab goes in does not start a run during construction.
  connect(OvcNotebook1, &QTabWidget::currentChanged, this,
          [this](int page) { OvcNotebook1PageChange(page); });
  // Loads the stored options into the controls with Updating set, so their change handlers return
  // before marking anything stale.
  ShowOptions();
  ApplyFont();
}

// The destructor is defined here, where WindowInterface is a complete type, so the std::unique_ptr
// holding it can delete it.
TDendrogram::~TDendrogram() = default;

app::UserInterface &TDendrogram::WindowUi() {
  return *Ui;
}

QWidget *TDendrogram::BuildOptionsPage() {
  auto *page = new QWidget;
  page->setObjectName("OptionsPage");
  auto *layout = new QHBoxLayout(page);

  auto *clustering = new QGroupBox("Clustering", page);
  clustering->setObjectName("ClusteringGroup");
  auto *form = new QFormLayout(clustering);
  // Index 4 of this combo is the one that shows the word-count spin box, both here and in
  // ShowOptions.
  OccIndicator = new QComboBox(clustering);
  OccIndicator->setObjectName("OccIndicator");
  for (const std::string &item : app::OccIndicatorItems) OccIndicator->addItem(ToQt(item));
  form->addRow("Occurence:", OccIndicator);
  WindowWord = new QSpinBox(clustering);
  WindowWord->setObjectName("WindowWord");
  WindowWord->setRange(2, 50);
  WindowWordLabel = new QLabel("Number of words:", clustering);
  form->addRow(WindowWordLabel, WindowWord);
  Coefficient = new QComboBox(clustering);
  Coefficient->setObjectName("Coefficient");
  for (const std::string &item : CoefficientItems) Coefficient->addItem(ToQt(item));
  form->addRow("Index:", Coefficient);
  WidthDendrogram = new QSpinBox(clustering);
  WidthDendrogram->setObjectName("WidthDendrogram");
  WidthDendrogram->setRange(40, 250);
  form->addRow("Width of tree:", WidthDendrogram);

  ScalingGroup = new QGroupBox("Multidimensional scaling options", page);
  ScalingGroup->setObjectName("ScalingGroup");
  auto *scaling = new QVBoxLayout(ScalingGroup);
  auto *scalingForm = new QFormLayout;
  auto *tolerance = new QHBoxLayout;
  ToleranceValue = new QSpinBox(ScalingGroup);
  ToleranceValue->setObjectName("ToleranceValue");
  ToleranceValue->setRange(2, 9);
  ToleranceV = new QLineEdit(ScalingGroup);
  ToleranceV->setObjectName("ToleranceV");
  ToleranceV->setReadOnly(true);
  tolerance->addWidget(ToleranceValue);
  tolerance->addWidget(ToleranceV, 1);
  scalingForm->addRow("Tolerance:", tolerance);
  MaxIterations = new QSpinBox(ScalingGroup);
  MaxIterations->setObjectName("MaxIterations");
  MaxIterations->setRange(0, 10000);
  MaxIterations->setSingleStep(50);
  scalingForm->addRow("Maximum Iterations:", MaxIterations);
  scaling->addLayout(scalingForm);
  scaling->addWidget(new QLabel("Initial configuration:", ScalingGroup));
  Classic = new QRadioButton("Classical scaling", ScalingGroup);
  Classic->setObjectName("Classic");
  RandomLocation = new QRadioButton("Randomized location", ScalingGroup);
  RandomLocation->setObjectName("RandomLocation");
  scaling->addWidget(Classic);
  scaling->addWidget(RandomLocation);
  auto *seed = new QHBoxLayout;
  RandomSeedLabel = new QLabel("Seed:", ScalingGroup);
  RandomSeed = new QLineEdit(ScalingGroup);
  RandomSeed->setObjectName("RandomSeed");
  // QIntValidator accepts only integer text, negative numbers included. The text is passed to
  // scaling as it stands in ShowMap.
  RandomSeed->setValidator(new QIntValidator(RandomSeed));
  seed->addWidget(RandomSeedLabel);
  seed->addWidget(RandomSeed, 1);
  scaling->addLayout(seed);
  SeedHistory = new QListWidget(ScalingGroup);
  SeedHistory->setObjectName("SeedHistory");
  // With sorting on, history entries are ordered by their text, not by the order FillSeedHistory
  // adds them.
  SeedHistory->setSortingEnabled(true);
  scaling->addWidget(SeedHistory, 1);
  Animation = new QCheckBox("Real time animation", ScalingGroup);
  Animation->setObjectName("Animation");
  scaling->addWidget(Animation);

  auto *left = new QVBoxLayout;
  left->addWidget(clustering);
  left->addStretch();
  OptionsClose = new QPushButton("Close", page);
  OptionsClose->setObjectName("OptionsClose");
  left->addWidget(OptionsClose, 0, Qt::AlignLeft);
  layout->addLayout(left, 1);
  layout->addWidget(ScalingGroup, 1);

  // Changes follow the options' rules: what they make stale is computed again on demand.
  connect(OccIndicator, &QComboBox::activated, this, [this](int index) {
    if (Updating) return;
    Ctx.Options.OccIndicator = index;
    WindowWord->setVisible(index == 4);
    WindowWordLabel->setVisible(index == 4);
    Ctx.Session.RecountPending = true;  // "Recount" is not enabled for this
    ClearComputed();
  });
  connect(WindowWord, &QSpinBox::valueChanged, this, [this](int value) {
    if (Updating) return;
    // The rows keep word positions whatever the window: only the pairs change.
    Ctx.Options.WindowWord = value;
    ClearComputed();
  });
  connect(Coefficient, &QComboBox::activated, this, [this](int index) {
    if (Updating) return;
    Ctx.Options.Coefficient = index;
    ClearComputed();
  });
  // A new tree width makes only the matrix stale: the map flags are left as they are.
  connect(WidthDendrogram, &QSpinBox::valueChanged, this, [this](int value) {
    if (Updating) return;
    Ctx.Options.WidthDendrogram = value;
    Ctx.Session.Cluster.MatrixCurrent = false;
  });
  // Marks both maps for recomputation while keeping the clustering matrix current. The handlers
  // below share it.
  auto mapsStale = [this] {
    Ctx.Session.Cluster.Map2DDone = false;
    Ctx.Session.Cluster.Map3DDone = false;
  };
  // The read-only text is updated before the Updating check, so it follows the spin box even while
  // ShowOptions is filling it.
  connect(ToleranceValue, &QSpinBox::valueChanged, this, [this, mapsStale](int value) {
    ToleranceV->setText(ToleranceText(value));
    if (Updating) return;
    Ctx.Options.ToleranceValue = value;
    mapsStale();
  });
  connect(MaxIterations, &QSpinBox::valueChanged, this, [this, mapsStale](int value) {
    if (Updating) return;
    Ctx.Options.MaxIterations = value;
    mapsStale();
  });
  auto seedEnabling = [this] {
    const bool random = RandomLocation->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{RandomSeedLabel, RandomSeed, SeedHistory})
      w->setEnabled(random);
  };
  // Only Classic is connected. Both radio buttons share ScalingGroup as parent, so Qt's
  // auto-exclusivity toggles Classic whenever RandomLocation is chosen, and this one handler
  // covers both. The seed controls' enabling runs before the Updating check.
  connect(Classic, &QRadioButton::toggled, this, [this, mapsStale, seedEnabling](bool on) {
    seedEnabling();
    if (Updating) return;
    Ctx.Options.Classic = on;
    mapsStale();
  });
  // The seed is not stored in the options. ShowMap reads it from the line edit when it computes,
  // and textEdited fires only for user typing, not for setText.
  connect(RandomSeed, &QLineEdit::textEdited, this, [mapsStale] { mapsStale(); });
  connect(Animation, &QCheckBox::toggled, this, [this, mapsStale](bool on) {
    if (Updating) return;
    Ctx.Options.Animation = on;
    mapsStale();
  });
  // Takes the first word after "Seed:" from the entry; for example, a line holding "Seed: 4711 RSQ
  // 0.9" gives 4711. setText does not fire textEdited, so the maps are marked stale here. An entry
  // without "Seed:" leaves the seed as it was but still marks them stale.
  connect(SeedHistory, &QListWidget::itemDoubleClicked, this,
          [this, mapsStale](QListWidgetItem *item) {
            const QString text = item->text();
            const int at = text.indexOf("Seed:");
            if (at >= 0) RandomSeed->setText(text.mid(at + 5).trimmed().section(' ', 0, 0));
            mapsStale();
            SeedHistory->clearSelection();
          });
  connect(OptionsClose, &QPushButton::clicked, this, [this] { CloseClick(); });
  return page;
}

QWidget *TDendrogram::BuildDendrogramPage() {
  auto *page = new QWidget;
  page->setObjectName("DendrogramPage");
  auto *layout = new QVBoxLayout(page);
  auto *bar = new QHBoxLayout;
  NbCluster3 = new QSpinBox(page);
  NbCluster3->setObjectName("NbCluster3");
  // The upper bound is replaced by the item count after each run, in OvcNotebook1PageChange.
  NbCluster3->setRange(1, 100);
  Leaves = new QComboBox(page);
  Leaves->setObjectName("Leaves");
  for (const std::string &item : app::LeavesItems) Leaves->addItem(ToQt(item));
  FontSize = new QSpinBox(page);
  FontSize->setObjectName("FontSize");
  FontSize->setRange(4, 30);
  BitBtn6 = new QPushButton("Save clusters", page);
  BitBtn6->setObjectName("BitBtn6");
  BitBtn6->setToolTip("Save cluster as dictionary");
  PrintDendo = new QPushButton("Print", page);
  PrintDendo->setObjectName("PrintDendo");
  OKBtn = new QPushButton("Close", page);
  OKBtn->setObjectName("OKBtn");
  bar->addWidget(new QLabel("Nb clusters:", page));
  bar->addWidget(NbCluster3);
  bar->addWidget(new QLabel("Display:", page));
  bar->addWidget(Leaves);
  bar->addWidget(new QLabel("Font size:", page));
  bar->addWidget(FontSize);
  bar->addStretch();
  bar->addWidget(BitBtn6);
  bar->addWidget(PrintDendo);
  bar->addWidget(OKBtn);
  layout->addLayout(bar);
  Memo1 = new QPlainTextEdit(page);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(Memo1, 1);

  // Only user changes recolour the tree. ColourTree sets this spin itself under Updating, which
  // would otherwise recurse.
  connect(NbCluster3, &QSpinBox::valueChanged, this, [this] {
    if (!Updating) ColourTree(true);
  });
  // This has no Updating check because activated is not emitted by setCurrentIndex. The tree file
  // is reread only while the matrix is current; otherwise the new choice waits for the next run.
  connect(Leaves, &QComboBox::activated, this, [this](int index) {
    Ctx.Options.Leaves = index;
    if (Ctx.Session.Cluster.MatrixCurrent) {
      LoadTree();
      ColourTree(false);
    }
  });
  connect(FontSize, &QSpinBox::valueChanged, this, [this](int value) {
    if (Updating) return;
    Ctx.Options.FontSize = value;
    ApplyFont();
  });
  connect(BitBtn6, &QPushButton::clicked, this, [this] { SaveClustersClick(); });
  connect(PrintDendo, &QPushButton::clicked, this, [this] { PrintDendoClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { CloseClick(); });
  return page;
}

QWidget *TDendrogram::BuildStatisticsPage() {
  auto *page = new QWidget;
  page->setObjectName("StatisticsPage");
  auto *layout = new QVBoxLayout(page);
  auto *bar = new QHBoxLayout;
  MatrixType = new QComboBox(page);
  MatrixType->setObjectName("MatrixType");
  for (const std::string &item : MatrixTypeItems) MatrixType->addItem(ToQt(item));
  // This is only the default before the options load; ShowOptions sets the stored choice.
  MatrixType->setCurrentIndex(BothMatrices);
  BitBtn9 = new QPushButton("Save", page);
  BitBtn9->setObjectName("BitBtn9");
  // Saving the grid as a table comes with the save-information dialog.
  BitBtn9->setEnabled(false);
  BitBtn5 = new QPushButton("Print", page);
  BitBtn5->setObjectName("BitBtn5");
  BitBtn8 = new QPushButton("Close", page);
  BitBtn8->setObjectName("BitBtn8");
  bar->addWidget(new QLabel("Matrix:", page));
  bar->addWidget(MatrixType);
  bar->addStretch();
  bar->addWidget(BitBtn9);
  bar->addWidget(BitBtn5);
  bar->addWidget(BitBtn8);
  layout->addLayout(bar);
  CGrid = new QTableView(page);
  CGrid->setObjectName("CGrid");
  Model = new StatisticsModel(StatGrid, CGrid);
  CGrid->setModel(Model);
  CGrid->verticalHeader()->hide();
  // Fixed 18-pixel rows keep large grids quick to lay out; the user cannot resize them.
  CGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  CGrid->verticalHeader()->setDefaultSectionSize(18);
  CGrid->horizontalHeader()->setDefaultSectionSize(90);
  CGrid->horizontalHeader()->setMinimumSectionSize(20);
  QFont gridFont("Liberation Sans");
  gridFont.setPixelSize(12);
  CGrid->setFont(gridFont);
  layout->addWidget(CGrid, 1);

  // Changing the matrix type only switches the grid's view; the files are not read again.
  connect(MatrixType, &QComboBox::activated, this, [this](int index) {
    Ctx.Options.MatrixType = index;
    FillStatistics(false);
  });
  connect(BitBtn5, &QPushButton::clicked, this, [this] { PrintGridClick(); });
  connect(BitBtn8, &QPushButton::clicked, this, [this] { CloseClick(); });
  return page;
}

// Updating stays set for the whole fill, so each handler connected in the Build functions returns
// without writing back or invalidating results. Stored combo indexes are clamped to existing
// items, and QSpinBox::setValue clamps out-of-range values itself.
void TDendrogram::ShowOptions() {
  Updating = true;
  const app::Options &o = Ctx.Options;
  OccIndicator->setCurrentIndex(std::clamp(o.OccIndicator, 0, OccIndicator->count() - 1));
  WindowWord->setValue(o.WindowWord);
  WindowWord->setVisible(o.OccIndicator == 4);
  WindowWordLabel->setVisible(o.OccIndicator == 4);
  Coefficient->setCurrentIndex(std::clamp(o.Coefficient, 0, Coefficient->count() - 1));
  WidthDendrogram->setValue(o.WidthDendrogram);
  ToleranceValue->setValue(o.ToleranceValue);
  // Set directly as well, because ToleranceValue's handler fires only when the spin box value
  // actually changes.
  ToleranceV->setText(ToleranceText(o.ToleranceValue));
  MaxIterations->setValue(o.MaxIterations);
  Classic->setChecked(o.Classic);
  RandomLocation->setChecked(!o.Classic);
  // Set directly because Classic's toggled signal, which would otherwise adjust these widgets,
  // fires only on a real change of state.
  for (QWidget *w : std::initializer_list<QWidget *>{RandomSeedLabel, RandomSeed, SeedHistory})
    w->setEnabled(!o.Classic);
  Animation->setChecked(o.Animation);
  Leaves->setCurrentIndex(std::clamp(o.Leaves, 0, Leaves->count() - 1));
  FontSize->setValue(o.FontSize);
  MatrixType->setCurrentIndex(std::clamp(o.MatrixType, 0, 2));
  Updating = false;
}

// Leaves MapDataLoaded alone: the map input files do not depend on these options, only the
// computed results do.
void TDendrogram::ClearComputed() {
  ClusterState &state = Ctx.Session.Cluster;
  state.MatrixCurrent = false;
  state.Map2DDone = false;
  state.Map3DDone = false;
}

// Hiding first lets the show below re-centre and raise a window that was already open.
void TDendrogram::Open() {
  if (isVisible()) hide();
  // A stop request left by a finished run does not count.
  Ctx.MainUi.StopRequested = false;
  Ui->StopRequested = false;
  SeedHistory->clear();
  ClusterState &state = Ctx.Session.Cluster;
  // Resetting to 0 drops the cluster count chosen in an earlier opening of the window.
  state.DefaultClusterCount = 0;
  state.MatrixCurrent = false;
  state.MapDataLoaded = false;
  state.Map2DDone = false;
  state.Map3DDone = false;
  ShowOptions();
  // Selecting the options tab goes through OvcNotebook1PageChange with page 0, which only clears
  // the status panels.
  OvcNotebook1->setCurrentIndex(0);
  if (QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  show();
  raise();
  activateWindow();
}

void TDendrogram::OvcNotebook1PageChange(int page) {
  ClusterState &state = Ctx.Session.Cluster;
  RSQ->setVisible(false);
  RSQ2D->setVisible(false);
  InfoPanel->clear();
  repaint();
  // The options tab needs no run. Busy stops a second run from starting while events are pumped
  // inside the first.
  if (page < 1 || Busy) return;
  const ClusterPagePlan plan = PlanClusterPage(Ctx.Session, page);
  Busy = true;
  PageChangeResult result;
  try {
    // The last argument reports true only when the context has a CountWords function and that call
    // returns true.
    result = CarryOutClusterPage(Ctx.Session, Ctx.Options, *Ui, plan,
                                 [this] { return Ctx.CountWords && Ctx.CountWords(); });
  } catch (...) {
    // Busy is cleared before the exception goes on, so a failed run does not leave the window
    // refusing tab changes and closing.
    Busy = false;
    throw;
  }
  Busy = false;
  // When the plan says not to go on, the tab shows its previous content unchanged.
  if (!result.Proceed) return;
  // A fresh run makes the grid stale and invalidates tree marks built from the old leaf order. The
  // spin box maximum becomes the item count, at least 1, and is set under Updating so ColourTree
  // is not triggered early.
  if (result.Ran) {
    StatisticsLoaded = false;
    Marks.clear();
    LoadTree();
    if (!state.Message.empty()) InfoPanel->setText(ToQt(state.Message));
    Updating = true;
    NbCluster3->setMaximum(std::max(static_cast<int>(state.ItemTexts.size()), 1));
    Updating = false;
  }
  if (page == 1) ColourTree(false);
  if (page == 2 || page == 3) ShowMap(page);
  // The statistics files are read only on the first visit after a run; later visits just redisplay
  // the grid.
  if (page == 4) FillStatistics(!StatisticsLoaded);
}

// Marks and the extra selections are cleared because they point at block numbers of the text being
// replaced.
void TDendrogram::LoadTree() {
  ClusterState &state = Ctx.Session.Cluster;
  Marks.clear();
  Memo1->setExtraSelections({});
  QStringList lines;
  // A non-empty run message replaces the whole tree. ColourTree and FillStatistics skip their work
  // in that case too.
  if (!state.Message.empty()) {
    lines << ToQt(state.Message);
  } else {
    try {
      for (const std::string &line : ReadTreeFile(Ctx.Session, Ctx.Options.Leaves))
        lines << QString::fromUtf8(TreeLineToUtf8(line));
    } catch (const std::exception &error) {
      Ctx.MainUi.ShowError(error.what());
    }
    lines << ""
          << ""
          << ToQt(TreeTitle(Ctx.Options.Leaves, Ctx.Options.Coefficient,
                            Ctx.Options.WidthDendrogram))
          << "";
  }
  Memo1->setPlainText(lines.join('\n'));
}

// Called with fromSpin true, the spin box decides the cluster count. Otherwise the state's count
// is copied into the spin box under Updating, so its handler does not call back here.
void TDendrogram::ColourTree(bool fromSpin) {
  ClusterState &state = Ctx.Session.Cluster;
  if (!state.Message.empty() || state.LeafOrder.empty()) return;
  app::BusyScope busy(Ctx.MainUi);
  if (fromSpin) {
    SetClusterCount(state, NbCluster3->value());
  } else {
    Updating = true;
    NbCluster3->setValue(state.ClusterCount);
    Updating = false;
    SetClusterCount(state, state.ClusterCount);
  }
  state.DefaultClusterCount = state.ClusterCount;
  if (Marks.empty()) {
    // With one cluster or none, and no marks built yet, the tree is left uncoloured.
    if (state.ClusterCount <= 1) return;
    // The leaf at position p starts line 2p - 1 of the tree.
    std::vector<int> position(state.ItemTexts.size() + 1, 0);
    for (std::size_t p = 0; p < state.LeafOrder.size(); ++p)
      position[std::size_t(state.LeafOrder[p])] = static_cast<int>(p) + 1;
    for (std::size_t i = 0; i < state.ItemTexts.size(); ++i)
      Marks.push_back({2 * position[i + 1] - 1, 0});
  }
  // Each selection covers the label columns at the start of the leaf's line. It is capped at the
  // block's length minus one, so it never runs past the line's end.
  const int labelWidth = LabelWidth(state.ItemTexts);
  QList<QTextEdit::ExtraSelection> selections;
  const QColor background = Memo1->palette().color(QPalette::Base);
  // The loop stops at the shorter of Marks and Membership, so a membership list that is shorter
  // than the items leaves the remaining leaves uncoloured.
  for (std::size_t i = 0; i < Marks.size() && i < state.Membership.size(); ++i) {
    Marks[i].Cluster = state.Membership[i];
    const QTextBlock block = Memo1->document()->findBlockByNumber(Marks[i].Block);
    if (!block.isValid()) continue;
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(block);
    selection.cursor.setPosition(block.position());
    selection.cursor.setPosition(block.position() + std::min(labelWidth, block.length() - 1),
                                 QTextCursor::KeepAnchor);
    // The background is set to the memo's base colour, so only the text colour marks the cluster.
    const Rgb colour = ClusterColour(Marks[i].Cluster);
    selection.format.setForeground(QColor(colour.Red, colour.Green, colour.Blue));
    selection.format.setBackground(background);
    selections.push_back(selection);
  }
  Memo1->setExtraSelections(selections);
  Memo1->viewport()->update();
}

// Without a current matrix the grid keeps whatever it last showed.
void TDendrogram::FillStatistics(bool reload) {
  ClusterState &state = Ctx.Session.Cluster;
  if (!state.MatrixCurrent) return;
  if (reload) {
    // The loaded flag is set before reading, so a failed read is not retried on later visits until
    // the next run.
    StatisticsLoaded = true;
    if (!state.Message.empty() || state.WorkFolder.Path().empty()) {
      StatGrid.Clear();
    } else {
      try {
        const std::string &folder = state.WorkFolder.Path();
        CrossData cross = ReadCrossFile(folder + CrossFileName);
        // Passes N - 1 as the merge count, never below 0, which gives 0 for an empty cross file.
        std::vector<MergeLine> merges = ReadMergeFile(folder + MergeFile, std::max(cross.N - 1, 0));
        std::unordered_set<std::string> included;
        const core::TS_StringList &words = Ctx.Session.Engine.Dictionary.IncludedWords;
        for (int i = 0; i < words.Count(); ++i) included.insert(words.Strings(i));
        const auto item = [](const std::vector<std::string> &items, int index) {
          // The index is clamped into the list, so a stored option beyond the list's end names its
          // last entry. An empty list would give an index of -1.
          return items[std::size_t(std::clamp(index, 0, static_cast<int>(items.size()) - 1))];
        };
        StatGrid.Load(std::move(cross), std::move(merges),
                      item(app::OccIndicatorItems, Ctx.Options.OccIndicator),
                      item(CoefficientItems, Ctx.Options.Coefficient), std::move(included));
      } catch (const std::exception &error) {
        StatGrid.Clear();
        Ctx.MainUi.ShowError(error.what());
      }
    }
  }
  // The matrix type is applied on every call, reload or not, before the model is reset so the view
  // rereads every cell.
  StatGrid.SetMatrixType(MatrixType->currentIndex());
  Model->Reset();
  if (Model->columnCount() > 0) CGrid->setColumnWidth(0, 130);
}

void TDendrogram::ApplyFont() {
  QFont font(TreeFontFamily);
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(Ctx.Options.FontSize);
  Memo1->setFont(font);
}

void TDendrogram::CloseClick() {
  close();
}

// While a run is going on the close is refused with a beep; Esc is the way to stop first.
// Otherwise the map data and both maps are marked stale, so the next visit reads the map files
// again.
void TDendrogram::closeEvent(QCloseEvent *event) {
  if (Busy) {
    QApplication::beep();
    event->ignore();
    return;
  }
  ClusterState &state = Ctx.Session.Cluster;
  state.Map2DDone = false;
  state.Map3DDone = false;
  state.MapDataLoaded = false;
  Marks.clear();
  Memo1->setExtraSelections({});
  event->accept();
}

// Esc sends a stop request whether or not a run is going on. Open and BeginStoppable clear it
// before it can affect a later run.
void TDendrogram::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    Ui->RequestStop();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TDendrogram::eventFilter(QObject *watched, QEvent *event) {
  // Esc is consumed for every filtered child, so line edits and spin boxes never receive it.
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
    Ui->RequestStop();
    return true;
  }
  // Clicks on the R-square panels are ignored while Busy, but they are consumed either way.
  if (event->type() == QEvent::MouseButtonPress && !Busy && (watched == RSQ2D || watched == RSQ)) {
    RsqPanelClick(watched == RSQ2D ? 2 : 3);
    return true;
  }
  // "Rotate" down: a drag over the 3-D map turns it by 100 x the drag over the view's size.
  const bool isMouse = event->type() == QEvent::MouseButtonPress ||
                       event->type() == QEvent::MouseMove ||
                       event->type() == QEvent::MouseButtonRelease;
  // RotateBtn exists whenever Chart2 does, since BuildMapPage(3) creates both.
  if (isMouse && Chart2 && watched == Chart2->viewport() && RotateBtn->isChecked() && !Busy) {
    // Only mouse events are cast: the viewport also sees polish, paint and other events.
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
      DragStart = mouse->position().toPoint();
      Dragging = true;
      return true;
    }
    if (event->type() == QEvent::MouseMove && Dragging) {
      const QPoint now = mouse->position().toPoint();
      const QSize size = Chart2->viewport()->size();
      // The turn is relative to the viewport's size. For example, on a 500-pixel-wide view a
      // 50-pixel drag to the right adds 10 to Rotation, and dragging upward raises Elevation. The
      // max guards against a zero-sized view.
      View3D.Rotation += 100.0 * (now.x() - DragStart.x()) / std::max(size.width(), 1);
      View3D.Elevation += 100.0 * (DragStart.y() - now.y()) / std::max(size.height(), 1);
      DragStart = now;
      DrawMap(3);
      return true;
    }
    // Any button release ends the drag. A press with another button falls through to the default
    // filter.
    if (event->type() == QEvent::MouseButtonRelease) {
      Dragging = false;
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TDendrogram::SaveClustersClick() {
  ClusterState &state = Ctx.Session.Cluster;
  // There is nothing to save until a run has produced cluster membership.
  if (state.Membership.empty()) return;
  app::FileChoice choice;
  choice.Caption = "Save cluster as dictionary";
  choice.Filters = {"Category files (*.CAT)"};
  choice.DefaultExtension = "CAT";
  choice.ForSaving = true;
  choice.PromptOverwrite = true;
  const std::string dictionary = Ctx.Options.ChangeL;
  // The dialog starts in the folder of the options' ChangeL file, or in the data file's folder
  // when that is empty.
  choice.InitialPath =
      !dictionary.empty() ? app::FolderOf(dictionary) : app::FolderOf(Ctx.Session.DataFile);
  const std::string path = Ctx.MainUi.ChooseFile(choice);
  if (path.empty()) return;
  try {
    // The cluster count saved is the dendrogram spin box's value.
    SaveClusterDictionary(path, state.ItemTexts, state.Membership, NbCluster3->value(),
                          Ctx.Session.Engine.Dictionary.InclusionDict);
  } catch (const std::exception &error) {
    Ctx.MainUi.ShowError(error.what());
  }
}

namespace {

// Opens the default printer, or the print dialog when the system has none.
bool ChoosePrinter(QPrinter &printer, QWidget *parent) {
  // With a default printer the default-constructed QPrinter is used without asking. The dialog
  // appears only when there is none.
  if (!QPrinterInfo::defaultPrinter().isNull()) return true;
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

// Page header: the window title and the page number.
int DrawPageHeader(QPainter &painter, const QRect &page, const QString &title, int number) {
  QFont font("Liberation Sans");
  font.setPointSize(9);
  painter.setFont(font);
  const int height = painter.fontMetrics().height();
  painter.drawText(QRect(page.left(), page.top(), page.width(), height), Qt::AlignLeft, title);
  painter.drawText(QRect(page.left(), page.top(), page.width(), height), Qt::AlignRight,
                   QString("Page %1").arg(number));
  return page.top() + height * 2;
}

}  // namespace

void TDendrogram::PrintDendoClick() {
  QPrinter printer;
  if (ChoosePrinter(printer, this)) PrintDendrogramTo(printer);
}

void TDendrogram::PrintDendrogramTo(QPrinter &printer) {
  QPainter painter;
  if (!painter.begin(&printer)) return;
  const QRect page = painter.viewport();
  const QStringList lines = Memo1->toPlainText().split('\n');
  int number = 1;
  // Uses the memo's own font, so the printout keeps the tree's column alignment.
  int y = DrawPageHeader(painter, page, windowTitle(), number);
  QFont font = Memo1->font();
  painter.setFont(font);
  int lineHeight = painter.fontMetrics().lineSpacing();
  for (const QString &line : lines) {
    // A new page starts whenever the next line would pass the bottom. The header changes the
    // painter's font, so the tree font and line height are restored after it.
    if (y + lineHeight > page.bottom()) {
      printer.newPage();
      y = DrawPageHeader(painter, page, windowTitle(), ++number);
      painter.setFont(font);
      lineHeight = painter.fontMetrics().lineSpacing();
    }
    // Lines are drawn with the painter's default pen, so the cluster colours shown in the memo are
    // not printed. The five spaces give a small left indent.
    painter.drawText(page.left(), y + painter.fontMetrics().ascent(), "     " + line);
    y += lineHeight;
  }
  painter.end();
}

void TDendrogram::PrintGridClick() {
  QPrinter printer;
  if (ChoosePrinter(printer, this)) PrintGridTo(printer);
}

void TDendrogram::PrintGridTo(QPrinter &printer) {
  QPainter painter;
  if (!painter.begin(&printer)) return;
  const QRect page = painter.viewport();
  // Only the rows and columns that hold text.
  const output::GridText grid = StatGrid.ToGridText();
  // Rows without any text are skipped, and then columns that are empty in every kept row are
  // skipped too.
  std::vector<int> rows, columns;
  for (int r = 0; r < static_cast<int>(grid.size()); ++r) {
    bool any = false;
    for (const std::string &cell : grid[std::size_t(r)]) any = any || !cell.empty();
    if (any) rows.push_back(r);
  }
  for (int c = 0; c < StatGrid.ColumnCount(); ++c) {
    bool any = false;
    for (int r : rows) any = any || !grid[std::size_t(r)][std::size_t(c)].empty();
    if (any) columns.push_back(c);
  }
  QFont font("Liberation Sans");
  font.setPointSize(8);
  QFont bold = font;
  bold.setBold(true);
  int number = 1;
  int y = DrawPageHeader(painter, page, "Cluster Analysis Statistics", number);
  painter.setFont(font);
  const int rowHeight = painter.fontMetrics().lineSpacing() + 2;
  // Widths are set in M widths: 18 for the label column and 10 for the others. For example, with a
  // 7-pixel M they are 126 and 70 pixels.
  const int first = painter.fontMetrics().horizontalAdvance('M') * 18;
  const int other = painter.fontMetrics().horizontalAdvance('M') * 10;
  for (int r : rows) {
    if (y + rowHeight > page.bottom()) {
      printer.newPage();
      y = DrawPageHeader(painter, page, "Cluster Analysis Statistics", ++number);
    }
    int x = page.left();
    for (int c : columns) {
      const int width = c == 0 ? first : other;
      // A column that would pass the right edge ends the row, along with all the columns after it.
      // Wide grids are cut, not continued on another page.
      if (x + width > page.right()) break;
      painter.setFont(StatGrid.Bold(r, c) ? bold : font);
      painter.drawText(QRect(x, y, width, rowHeight),
                       Qt::AlignVCenter | (c == 0 ? Qt::AlignLeft : Qt::AlignHCenter),
                       ToQt(grid[std::size_t(r)][std::size_t(c)]));
      x += width;
    }
    y += rowHeight;
  }
  painter.end();
}

namespace {

// The wheels' position when the window is created.
constexpr int InitialWheel = 180;

// A checkable button stays down until clicked again; the zoom, walls and rotate buttons rely on
// this.
QPushButton *ToolButton(const QString &text, const char *name, QWidget *parent,
                        bool checkable = false) {
  auto *button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setCheckable(checkable);
  return button;
}

}  // namespace

// Builds one map tab for d equal to 2 or 3 and stores its widgets in the matching members. Only
// the 3-D tab gets the walls, flip and rotate buttons, the viewport drag filter and, where
// available, the perspective view.
QWidget *TDendrogram::BuildMapPage(int d) {
  const bool two = d == 2;
  auto *page = new QWidget;
  page->setObjectName(two ? "Map2DPage" : "Map3DPage");
  (two ? Map2DPage : Map3DPage) = page;
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  auto *tools = new QHBoxLayout;
  auto *view = new TChartView(page);
  view->setObjectName(two ? "Chart1" : "Chart2");
  auto *clusters = new QSpinBox(page);
  clusters->setObjectName(two ? "NbCluster1" : "NbCluster2");
  // A range of 1 to 1 holds the spin box fixed until ShowMap sets its maximum from the map's item
  // count.
  clusters->setRange(1, 1);
  clusters->setToolTip("Number of clusters");
  auto *wheel = new QDial(page);
  wheel->setObjectName(two ? "Wheel1" : "Wheel2");
  // With wrapping, turning past 359 continues at 0, so the map can be turned endlessly either way.
  wheel->setRange(0, 359);
  wheel->setWrapping(true);
  wheel->setValue(InitialWheel);
  wheel->setFixedSize(36, 36);
  wheel->setToolTip("Turn the map");
  tools->addWidget(new QLabel("Clusters:", page));
  tools->addWidget(clusters);
  tools->addWidget(wheel);
  auto *zoom = ToolButton("Zoom In", two ? "Zoom2DBtn" : "Zoom3DBtn", page, true);
  auto *reset = ToolButton("Zoom Reset", two ? "ZoomOut2" : "ZoomOut3", page);
  auto *shuffle = ToolButton("New random location", two ? "Shuffle2" : "Shuffle3", page);
  auto *copy = ToolButton("Copy to clipboard", two ? "CopyChart2" : "CopyChart", page);
  auto *save = ToolButton("Save", two ? "SaveChart2" : "SaveChart3", page);
  auto *print = ToolButton("Print", two ? "BitBtn3" : "BitBtn2", page);
  auto *close = ToolButton("Close", two ? "BitBtn1" : "BitBtn4", page);
  if (two) {
    Chart1 = view, NbCluster1 = clusters, Wheel1 = wheel, Zoom2DBtn = zoom, ZoomOut2 = reset;
    Shuffle2 = shuffle, CopyChart2 = copy, SaveChart2 = save, BitBtn3 = print, BitBtn1 = close;
    tools->addWidget(zoom);
    tools->addWidget(reset);
  } else {
    Chart2 = view, NbCluster2 = clusters, Wheel2 = wheel, Zoom3DBtn = zoom, ZoomOut3 = reset;
    Shuffle3 = shuffle, CopyChart = copy, SaveChart3 = save, BitBtn2 = print, BitBtn4 = close;
    ViewWalls = ToolButton("Show walls", "ViewWalls", page, true);
    ViewWalls->setChecked(true);
    FlipAxes = ToolButton("Flip axes", "FlipAxes", page);
    RotateBtn = ToolButton("Rotate", "RotateBtn", page, true);
    RotateBtn->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{ViewWalls, FlipAxes, RotateBtn, zoom, reset})
      tools->addWidget(w);
    // These are the starting view values. Zoom 73 is also the value the 3-D Zoom Reset button
    // restores.
    View3D.Rotation = 336;
    View3D.Elevation = 343;
    View3D.Zoom = 73;
    View3D.Walls = true;
  }
  for (QWidget *w : std::initializer_list<QWidget *>{shuffle, copy, save, print, close})
    tools->addWidget(w);
  tools->addStretch(1);
  layout->addLayout(tools);
  layout->addWidget(view, 1);

  // A new count updates the shared cluster state, which also becomes the tree's default. Marks are
  // cleared so ColourTree rebuilds them from the new membership.
  connect(clusters, &QSpinBox::valueChanged, this, [this, d](int value) {
    if (Updating || Busy) return;
    ClusterState &state = Ctx.Session.Cluster;
    SetClusterCount(state, value);
    state.DefaultClusterCount = state.ClusterCount;
    Marks.clear();
    DrawMap(d);
  });
  // FlipAxes sets the wheel under Updating and then draws once itself, so no second redraw is made
  // here.
  connect(wheel, &QDial::valueChanged, this, [this, d] {
    if (!Updating) DrawMap(d);
  });
  connect(zoom, &QPushButton::toggled, this, [view](bool on) {
    view->setRubberBand(on ? QChartView::RectangleRubberBand : QChartView::NoRubberBand);
  });
  // DrawMap builds a new model, so a 2-D reset restores the ranges from ZoomResetHalfRange. The
  // 3-D tab also resets its zoom and depth first.
  connect(reset, &QPushButton::clicked, this, [this, d] {
    if (d == 3) {
      View3D.Zoom = 73;
      Depth3D = ResetDepth;
    }
    DrawMap(d);
  });
  // Only this map is marked not done. ShowMap then recomputes it with whatever seed text the line
  // edit holds.
  connect(shuffle, &QPushButton::clicked, this, [this, d] {
    (d == 2 ? Ctx.Session.Cluster.Map2DDone : Ctx.Session.Cluster.Map3DDone) = false;
    ShowMap(d);
  });
  // The 2-D model is the one last drawn, while the 3-D model is rebuilt from the map state. Both
  // use the on-screen view's size.
  connect(copy, &QPushButton::clicked, this, [this, d, view] {
    CopyChartAsBitmap(d == 2 ? Map2DModel() : Map3DModel(), view->size());
  });
  connect(save, &QPushButton::clicked, this, [this, d, view] {
    SaveChartToDisk(this, d == 2 ? Map2DModel() : Map3DModel(), view->size());
  });
  connect(print, &QPushButton::clicked, this, [this, d, view] {
    PrintChartPreview(this, d == 2 ? Map2DModel() : Map3DModel(), view->size());
  });
  connect(close, &QPushButton::clicked, this, [this] { CloseClick(); });
  if (!two) {
    connect(ViewWalls, &QPushButton::toggled, this, [this](bool on) {
      View3D.Walls = on;
      DrawMap(3);
    });
    connect(FlipAxes, &QPushButton::clicked, this, [this] {
      MapState &maps = Ctx.Session.Cluster.Maps;
      if (maps.X3.empty() || Busy) return;
      // cluster::FlipAxes changes the coordinates and returns the wheel position that goes with
      // them; the wheel is set under Updating so only the explicit draw below runs.
      const int next = cluster::FlipAxes(maps, Wheel2->value());
      Updating = true;
      Wheel2->setValue(next);
      Updating = false;
      DrawMap(3);
    });
    // Drags over the flat view reach eventFilter, which turns them into rotation while Rotate is
    // down.
    view->viewport()->installEventFilter(this);
    // Where OpenGL serves, the page shows the map in perspective; the flat view stays behind it
    // as the form that is saved, copied and printed.
    if ((Graph3D = TMap3DView::Make(page))) {
      layout->addWidget(Graph3D, 1);
      view->hide();
      // The perspective view is tied to the rotate and zoom buttons and to the shared view and
      // depth values, so both forms stay in step.
      Graph3D->FollowPage(RotateBtn, Zoom3DBtn, View3D, Depth3D);
    }
  }
  return page;
}

// Returns a copy of what the 2-D view last drew, including any rubber-band zoom applied since.
ChartModel TDendrogram::Map2DModel() const {
  return Chart1->Model();
}

// Builds the model fresh from the map coordinates, the 3-D wheel and Depth3D, so it matches what
// DrawMap(3) gives.
ChartModel TDendrogram::Map3DModel() const {
  // The page shows the map flat; what is saved is the map itself with its view.
  ChartModel chart;
  chart.Kind = ChartKind::Map3D;
  chart.Legend.Shown = false;
  chart.View = View3D;
  chart.Background = MapWallColour;
  const ClusterState &state = Ctx.Session.Cluster;
  // Without coordinates the model still carries the view, the background and the hidden legend,
  // but no series.
  if (state.Maps.X3.empty()) return chart;
  ChartDataSeries series;
  series.Kind = SeriesKind::Point3D;
  series.Title = "Items";
  series.Pointer = PointerStyle::Circle;
  series.PointerSize = PointSizeForDepth(Depth3D);
  series.Marks = true;
  for (const MapPoint &p : Map3DPoints(state.Maps, state.Membership, Wheel2->value())) {
    const Rgb c = ClusterColour(p.Cluster);
    series.Points.push_back(
        {p.Label, p.X, p.Y, p.Z, ChartColor(c.Red) << 16 | ChartColor(c.Green) << 8 | c.Blue});
  }
  chart.Series.push_back(std::move(series));
  return chart;
}

void TDendrogram::DrawMap(int d) {
  const ClusterState &state = Ctx.Session.Cluster;
  TChartView *view = d == 2 ? Chart1 : Chart2;
  ChartModel chart;
  if (d == 2) {
    chart.Kind = ChartKind::Map2D;
    chart.Legend.Shown = false;
    // With no 2-D coordinates the model has no series, so SetModel clears the view.
    if (!state.Maps.X2.empty()) {
      double radius = 0;
      ChartDataSeries series;
      series.Kind = SeriesKind::Point;
      series.Title = "Items";
      series.Pointer = PointerStyle::Circle;
      series.PointerSize = MapPointSize;
      series.Marks = true;
      // Map2DPoints also returns, through radius, the size the axis ranges are derived from.
      for (const MapPoint &p : Map2DPoints(state.Maps, state.Membership, Wheel1->value(), radius)) {
        const Rgb c = ClusterColour(p.Cluster);
        series.Points.push_back(
            {p.Label, p.X, p.Y, 0, ChartColor(c.Red) << 16 | ChartColor(c.Green) << 8 | c.Blue});
      }
      chart.Series.push_back(std::move(series));
      // Both axes get the same range of minus half to half, so the map is centred and keeps its
      // proportions.
      const double half = ZoomResetHalfRange(radius);
      for (AxisSide side : {AxisSide::Left, AxisSide::Bottom}) {
        ChartAxis &axis = chart.Axis(side);
        axis.Automatic = false;
        axis.Minimum = -half;
        axis.Maximum = half;
        axis.Grid = false;
        // Positions on a map carry no unit: the axes only hold the ranges.
        axis.Visible = false;
      }
    }
    view->SetModel(chart);
  } else {
    const ChartModel map = Map3DModel();
    // The flat view shows a flattened copy and then follows the zoom depth. The perspective view,
    // if any, gets the full three-dimensional model.
    view->SetModel(Flattened(map));
    FollowZoomDepth(*view, Depth3D);
    if (Graph3D) Graph3D->SetModel(map);
  }
}

// Builds the callbacks the scaling code calls while it runs, for the map of dimension d.
ScalingCallbacks TDendrogram::MapCallbacks(int d) {
  ScalingCallbacks callbacks;
  callbacks.Info = [this](const std::string &text) { InfoPanel->setText(ToQt(text)); };
  // Repaint pumps events as well, at most every 30 ms through ProcessPendingMessages, so the
  // window responds during long iterations.
  callbacks.Repaint = [this] {
    InfoPanel->repaint();
    Ui->ProcessPendingMessages();
  };
  callbacks.Redraw = [this, d] {
    // Without animation, intermediate positions are not drawn; ShowMap and RsqPanelClick draw the
    // final state.
    if (Ctx.Options.Animation) DrawMap(d);
  };
  // Events are pumped before the flag is read, so an Esc pressed in the meantime is seen on this
  // same check.
  callbacks.StopRequested = [this] {
    Ui->ProcessPendingMessages();
    return Ui->StopRequested;
  };
  callbacks.Warning = [this](const std::string &text) { Ctx.MainUi.ShowMessage(text); };
  return callbacks;
}

void TDendrogram::SetMapControlsEnabled(bool enabled) {
  // Disabling the tab bar stops a page change, and the run it would start, while a map is being
  // computed.
  OvcNotebook1->tabBar()->setEnabled(enabled);
  for (QWidget *w : std::initializer_list<QWidget *>{
           Zoom2DBtn, ZoomOut2, Shuffle2, CopyChart2, SaveChart2, BitBtn3, BitBtn1, NbCluster1,
           Zoom3DBtn, ZoomOut3, Shuffle3, CopyChart, SaveChart3, BitBtn2, BitBtn4, NbCluster2,
           RotateBtn, FlipAxes, ViewWalls})
    w->setEnabled(enabled);
  // The wheels are hidden rather than disabled during a run.
  Wheel1->setVisible(enabled);
  Wheel2->setVisible(enabled);
}

void TDendrogram::FillSeedHistory() {
  SeedHistory->clear();
  for (const std::string &line : Ctx.Session.Cluster.Maps.SeedHistory)
    SeedHistory->addItem(ToQt(line));
}

void TDendrogram::ShowMap(int d) {
  ClusterState &state = Ctx.Session.Cluster;
  // New random locations are offered only when the initial layout is random, not classical.
  const bool random = !Ctx.Options.Classic;
  Shuffle2->setVisible(random);
  Shuffle3->setVisible(random);
  // With a run message or fewer than two items nothing is scaled. DrawMap shows whatever
  // coordinates the state holds, possibly none.
  if (!state.Message.empty() || state.ItemTexts.size() < 2) {
    DrawMap(d);
    return;
  }
  try {
    // The map input is read once until MapDataLoaded is cleared by Open or closeEvent. A read
    // failure is reported and nothing is drawn.
    if (!state.MapDataLoaded) ReadMapData(state, WorkFolder(Ctx.Session));
  } catch (const std::exception &error) {
    Ctx.MainUi.ShowError(error.what());
    return;
  }
  Updating = true;
  // Both map spin boxes are set under Updating, so their handlers do not redraw or change the
  // count.
  for (QSpinBox *spin : {NbCluster1, NbCluster2}) {
    spin->setMaximum(std::max(state.Maps.N, 1));
    spin->setValue(state.ClusterCount);
  }
  Updating = false;
  if (!(d == 2 ? state.Map2DDone : state.Map3DDone)) {
    ScalingOptions options;
    options.ToleranceValue = Ctx.Options.ToleranceValue;
    options.MaxIterations = Ctx.Options.MaxIterations;
    options.Classic = Ctx.Options.Classic;
    options.Animation = Ctx.Options.Animation;
    options.RandomSeed = RandomSeed->text().toStdString();
    // Busy, the disabled controls and the stoppable span are all restored after the call. Only
    // std::exception is caught, so any other exception leaves them set.
    Busy = true;
    SetMapControlsEnabled(false);
    Ui->BeginStoppable();
    try {
      ComputeMap(state, d, options, MapCallbacks(d));
    } catch (const std::exception &error) {
      Ctx.MainUi.ShowError(error.what());
    }
    Ui->EndStoppable();
    Busy = false;
    SetMapControlsEnabled(true);
    // Rotate is released after a 3-D computation, so drags no longer turn the flat map until it is
    // pressed again.
    if (d == 3) RotateBtn->setChecked(false);
    // Refreshes the history from the map state, which the computation may have extended.
    FillSeedHistory();
  }
  DrawMap(d);
  InfoPanel->setText(ToQt(d == 2 ? state.Maps.Info2D : state.Maps.Info3D));
  ShowRsqPanel(d);
}

void TDendrogram::ShowRsqPanel(int d) {
  const MapState &maps = Ctx.Session.Cluster.Maps;
  QLabel *panel = d == 2 ? RSQ2D : RSQ;
  const bool computed = d == 2 ? !maps.X2.empty() : !maps.X3.empty();
  // The text decides what a click does in RsqPanelClick: MDS scales again, and RSQ optimises the
  // correlation.
  panel->setText((d == 2 ? maps.Rsq2DShowsMds : maps.Rsq3DShowsMds) ? "MDS" : "RSQ");
  panel->setVisible(computed);
}

// Uses the same bracketing as ShowMap: Busy, disabled controls and a stoppable span around the
// work, restored after it. A click before the map exists, or during a run, does nothing.
void TDendrogram::RsqPanelClick(int d) {
  ClusterState &state = Ctx.Session.Cluster;
  MapState &maps = state.Maps;
  if (Busy || (d == 2 ? maps.X2.empty() : maps.X3.empty())) return;
  Busy = true;
  SetMapControlsEnabled(false);
  Ui->BeginStoppable();
  try {
    if (d == 2 ? maps.Rsq2DShowsMds : maps.Rsq3DShowsMds) {
      ScalingOptions options;
      options.ToleranceValue = Ctx.Options.ToleranceValue;
      options.MaxIterations = Ctx.Options.MaxIterations;
      options.Classic = Ctx.Options.Classic;
      options.Animation = Ctx.Options.Animation;
      RunMdsAgain(state, d, options, MapCallbacks(d));
    } else {
      double base = 0;
      // The 2-D points are discarded; the call is made only for the radius it writes into base,
      // the starting value for the optimisation.
      if (d == 2)
        Map2DPoints(maps, state.Membership, Wheel1->value(), base);
      else
        base = ThreeDimensionalStepBase(maps.X3, maps.N, Wheel2->value());
      OptimiseRsq(state, d, base, MapCallbacks(d));
    }
  } catch (const std::exception &error) {
    Ctx.MainUi.ShowError(error.what());
  }
  Ui->EndStoppable();
  Busy = false;
  SetMapControlsEnabled(true);
  // Draws the final result even when the work failed or was stopped, then refreshes the info text
  // and the panel's label.
  DrawMap(d);
  InfoPanel->setText(ToQt(d == 2 ? maps.Info2D : maps.Info3D));
  ShowRsqPanel(d);
}

}  // namespace kelvanor::cluster::ui

/*
 * Builds the correspondence-analysis window from an analysis that the constructor runs once, then
 * fills three tabs: a flat two-axis map, a three-axis map and a text page of statistics or refusal
 * messages. Each map is kept as a ChartModel member. The Draw methods rebuild a model's series
 * from the analysis and the page's check boxes, and the Show methods only hand the current model
 * to its views. Copy, save, edit and print always act on that stored model, so chart edits survive
 * until the next Draw. On the 3-D page, turns come either from the perspective view (through
 * FollowPage) or from the event filter's drags on the flat view, and both change Chart3D.View.
 */
#include "cluster/ui/pco_dialog.h"

#include <QAbstractAxis>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "cluster/map_display.h"
#include "cluster/ui/chart_options_dialog.h"
#include "cluster/ui/chart_output.h"
#include "cluster/ui/chart_view.h"
#include "cluster/ui/map3d_view.h"

namespace kelvanor::cluster::ui {

namespace {

// Colours are packed as 0xRRGGBB; the guides are red, the words black and the groups blue.
constexpr ChartColor GuideRed = 0xFF0000;
constexpr ChartColor WordColour = 0x000000;
constexpr ChartColor GroupColour = 0x0000C0;
constexpr int GroupLabelSize = 10;  // pixels: the framed group labels in small type

// Checkable buttons are used for the modes that stay down (zoom, rotate, walls); the object name
// is set so each button can be found by name.
QPushButton *Button(const QString &text, const char *name, QWidget *parent,
                    bool checkable = false) {
  auto *button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setCheckable(checkable);
  return button;
}

// The boxes start checked, so words and groups are both on the map when the window first opens.
QCheckBox *Check(const QString &text, const char *name, QWidget *parent) {
  auto *box = new QCheckBox(text, parent);
  box->setObjectName(name);
  box->setChecked(true);
  return box;
}

// Builds one point series. `depth` selects a 3-D point kind, and an unlabelled series keeps its
// points but gives each an empty label, so turning labels off does not remove the positions.
ChartDataSeries PointSeries(const char *title, ChartColor colour, bool labelled,
                            const std::vector<CorrespondencePoint> &points, bool depth) {
  ChartDataSeries series;
  series.Kind = depth ? SeriesKind::Point3D : SeriesKind::Point;
  series.Title = title;
  series.Color = colour;
  series.Pointer = PointerStyle::None;
  series.Marks = labelled;
  for (const CorrespondencePoint &p : points)
    series.Points.push_back({labelled ? p.Label : std::string(), p.X, p.Y, p.Z, std::nullopt});
  return series;
}

// A two-point AxisLines series in the guide red; the 2-D map passes zero for both depths.
ChartDataSeries GuideSeries(double x1, double y1, double z1, double x2, double y2, double z2) {
  ChartDataSeries series;
  series.Kind = SeriesKind::AxisLines;
  series.Color = GuideRed;
  series.Pointer = PointerStyle::None;
  series.Points = {{"", x1, y1, z1, std::nullopt}, {"", x2, y2, z2, std::nullopt}};
  return series;
}

}  // namespace

// All three pages must be built before Draw2D and Draw3D run, because those read the combo box,
// the check boxes and both chart views.
TPcoDLG::TPcoDLG(CorrespondenceTable table, QWidget *parent)
    : QDialog(parent), Table(std::move(table)) {
  setObjectName("PcoDLG");
  setWindowTitle("Correspondence Analysis");
  setModal(true);
  resize(860, 600);
  Analysis = RunCorrespondence(Table);

  auto *layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->addTab(Build2DPage(), "2D Map ");
  PageControl1->addTab(Build3DPage(), "&3D Map");
  PageControl1->addTab(BuildStatisticsPage(), "&Statistics");
  layout->addWidget(PageControl1);

  // Tab 1 is the 3-D page. It and the axis chooser only make sense with three axes; with two,
  // Draw2D ignores the combo box and always plots pair 0.
  const bool three = Analysis.Complete && Analysis.Axes == 3;
  PageControl1->setTabVisible(1, three);
  WhichAxis->setVisible(three);
  PlotLabel->setVisible(three);
  Draw2D();
  Draw3D();
  // A refused or incomplete analysis has nothing to map: its message is the first thing shown.
  if (!Analysis.Complete) PageControl1->setCurrentIndex(2);
  // A refused table is also told in a message box, once: the analysis never runs again, so
  // closing the box cannot bring it back. An eigen-solver that did not converge only says so on
  // the page, where nothing waits for input.
  const bool refused = !Analysis.Complete && !(Analysis.Message.size() == 1 &&
                                               Analysis.Message.front() == NotConvergedMessage);
  // A message of two or more lines, or a single line that is not the convergence notice, counts as
  // refused and gets the box.
  if (refused) {
    QStringList lines;
    for (const std::string &line : Analysis.Message) lines << ChartText(line);
    RefusalBox = new QMessageBox(QMessageBox::NoIcon, "Correspondence Analysis", lines.join('\n'),
                                 QMessageBox::Ok, this);
    RefusalBox->setObjectName("RefusalBox");
  }
}

// The box is built in the constructor but opened here, window-modal, so that it sits over a window
// that is already visible; RefusalShown keeps it from opening again if the dialog is hidden and
// shown again.
void TPcoDLG::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Opened over the window (not executed), once, when the window first shows.
  if (RefusalBox && !RefusalShown) {
    RefusalShown = true;
    RefusalBox->open();
  }
}

QWidget *TPcoDLG::Build2DPage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *tools = new QHBoxLayout;
  Zoom2DBtn = Button("Zoom In", "Zoom2DBtn", page, true);
  Resize2D = Button("Zoom Reset", "Resize2D", page);
  PlotLabel = new QLabel("Plot:", page);
  WhichAxis = new QComboBox(page);
  WhichAxis->setObjectName("WhichAxis");
  // The items are added before the currentIndexChanged connection, so filling the combo box does
  // not call Draw2D while Chart1 does not yet exist.
  WhichAxis->addItems({"Axis 1 vs Axis 2", "Axis 1 vs Axis 3", "Axis 2 vs Axis 3"});
  Cat2D = Check("Words", "Cat2D", page);
  Group2D = Check("Groups", "Group2D", page);
  CopyChart = Button("Copy to clipboard", "CopyChart", page);
  SpeedButton2 = Button("Save", "SpeedButton2", page);
  EditChartBtn = Button("Edit chart", "EditChartBtn", page);
  BitBtn3 = Button("Print", "BitBtn3", page);
  BitBtn1 = Button("Close", "BitBtn1", page);
  for (QWidget *w :
       std::initializer_list<QWidget *>{Zoom2DBtn, Resize2D, PlotLabel, WhichAxis, Cat2D, Group2D,
                                        CopyChart, SpeedButton2, EditChartBtn, BitBtn3, BitBtn1})
    tools->addWidget(w);
  tools->addStretch(1);
  Chart1 = new TChartView(page);
  Chart1->setObjectName("Chart1");
  layout->addLayout(tools);
  layout->addWidget(Chart1, 1);

  // Zoom In turns on rectangle rubber-band zooming; Zoom Reset redisplays the stored model, which
  // has the model's own ranges.
  connect(Zoom2DBtn, &QPushButton::toggled, this, [this](bool on) {
    Chart1->setRubberBand(on ? QChartView::RectangleRubberBand : QChartView::NoRubberBand);
  });
  connect(Resize2D, &QPushButton::clicked, this, [this] { Show2D(); });
  connect(WhichAxis, &QComboBox::currentIndexChanged, this, [this] { Draw2D(); });
  ConnectMapButtons(2, Cat2D, Group2D, CopyChart, SpeedButton2, EditChartBtn, BitBtn3, BitBtn1);
  return page;
}

void TPcoDLG::ConnectMapButtons(int d, QCheckBox *words, QCheckBox *groups, QPushButton *copy,
                                QPushButton *save, QPushButton *edit, QPushButton *print,
                                QPushButton *close) {
  // Each lambda picks its map when the signal fires, not when it is connected. `chart` returns a
  // reference, so copy, save and print see any edits made since the last Draw.
  const auto chart = [this, d]() -> ChartModel & { return d == 2 ? Chart2D : Chart3D; };
  const auto view = [this, d] { return d == 2 ? Chart1 : Chart2; };
  const auto draw = [this, d] { d == 2 ? Draw2D() : Draw3D(); };
  const auto show = [this, d] { d == 2 ? Show2D() : Show3D(); };
  connect(words, &QCheckBox::toggled, this, draw);
  connect(groups, &QCheckBox::toggled, this, draw);
  connect(copy, &QPushButton::clicked, this,
          [chart, view] { CopyChartAsBitmap(chart(), view()->size()); });
  connect(save, &QPushButton::clicked, this,
          [this, chart, view] { SaveChartToDisk(this, chart(), view()->size()); });
  // After an accepted edit the map is only shown again, not redrawn, because Draw2D and Draw3D
  // clear the series and rewrite the axis settings that the edit may have changed.
  connect(edit, &QPushButton::clicked, this, [this, chart, show] {
    if (EditChartOptions(this, chart())) show();
  });
  connect(print, &QPushButton::clicked, this,
          [this, chart, view] { PrintChartPreview(this, chart(), view()->size()); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

QWidget *TPcoDLG::Build3DPage() {
  Map3DPage = new QWidget;
  auto *layout = new QVBoxLayout(Map3DPage);
  auto *tools = new QHBoxLayout;
  Zoom3DBtn = Button("Zoom In", "Zoom3DBtn", Map3DPage, true);
  BitBtn5 = Button("Zoom Reset", "BitBtn5", Map3DPage);
  RotateBtn = Button("Rotate", "RotateBtn", Map3DPage, true);
  // Both buttons are checked before their signals are connected, so this setup fires no toggled
  // handler while Chart3D is still unset.
  RotateBtn->setChecked(true);
  ViewWalls = Button("Show walls", "ViewWalls", Map3DPage, true);
  ViewWalls->setChecked(true);
  Cat3D = Check("Words", "Cat3D", Map3DPage);
  Group3D = Check("Groups", "Group3D", Map3DPage);
  CopyChart2 = Button("Copy to clipboard", "CopyChart2", Map3DPage);
  SpeedButton1 = Button("Save", "SpeedButton1", Map3DPage);
  EditChartBtn2 = Button("Edit chart", "EditChartBtn2", Map3DPage);
  BitBtn2 = Button("Print", "BitBtn2", Map3DPage);
  BitBtn4 = Button("Close", "BitBtn4", Map3DPage);
  for (QWidget *w :
       std::initializer_list<QWidget *>{Zoom3DBtn, BitBtn5, RotateBtn, ViewWalls, Cat3D, Group3D,
                                        CopyChart2, SpeedButton1, EditChartBtn2, BitBtn2, BitBtn4})
    tools->addWidget(w);
  tools->addStretch(1);
  Chart2 = new TChartView(Map3DPage);
  Chart2->setObjectName("Chart2");
  layout->addLayout(tools);
  layout->addWidget(Chart2, 1);
  // The filter turns mouse drags on the flat view into rotation; it only gets events while Chart2
  // is visible, so it is inactive once the perspective view replaces it.
  Chart2->viewport()->installEventFilter(this);
  // Where OpenGL serves, the page shows the map in perspective; the flat view stays behind it
  // as the form that is saved, copied and printed.
  if ((Graph3D = TMap3DView::Make(Map3DPage))) {
    layout->addWidget(Graph3D, 1);
    Chart2->hide();
    // Chart3D and Depth are members of this dialog, so the references given here stay valid for
    // the whole life of the view.
    Graph3D->FollowPage(RotateBtn, Zoom3DBtn, Chart3D.View, Depth);
  }

  Chart3D.Kind = ChartKind::Map3D;
  Chart3D.Legend.Shown = false;
  Chart3D.View.Rotation = 336;
  Chart3D.View.Elevation = 343;
  Chart3D.View.Zoom = 73;
  Chart3D.Background = MapWallColour;

  connect(Zoom3DBtn, &QPushButton::toggled, this, [this](bool on) {
    Chart2->setRubberBand(on ? QChartView::RectangleRubberBand : QChartView::NoRubberBand);
  });
  // Restores the default depth and zoom and rebuilds the series; rotation, elevation and walls are
  // left as they are.
  connect(BitBtn5, &QPushButton::clicked, this, [this] {
    Depth = ResetDepth;
    Chart3D.View.Zoom = 73;
    Draw3D();
  });
  // Only the view changed, so the map is shown again without rebuilding its series.
  connect(ViewWalls, &QPushButton::toggled, this, [this](bool on) {
    Chart3D.View.Walls = on;
    Show3D();
  });
  ConnectMapButtons(3, Cat3D, Group3D, CopyChart2, SpeedButton1, EditChartBtn2, BitBtn2, BitBtn4);
  return Map3DPage;
}

QWidget *TPcoDLG::BuildStatisticsPage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  Memo1 = new QPlainTextEdit(page);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  // No wrapping and a fixed-width font keep the columns of the statistics lines aligned.
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // An incomplete analysis has no statistics, so its message lines fill the page instead.
  const std::vector<std::string> &lines =
      Analysis.Statistics.empty() ? Analysis.Message : Analysis.Statistics;
  QStringList text;
  for (const std::string &line : lines) text << ChartText(line);
  Memo1->setPlainText(text.join('\n'));
  auto *buttons = new QHBoxLayout;
  PrintDendo = Button("Print", "PrintDendo", page);
  OKBtn = Button("Close", "OKBtn", page);
  HelpBtn = Button("Help", "HelpBtn", page);
  HelpBtn->setEnabled(false);  // the help system enables it
  buttons->addStretch(1);
  for (QWidget *w : std::initializer_list<QWidget *>{PrintDendo, OKBtn, HelpBtn})
    buttons->addWidget(w);
  layout->addWidget(Memo1, 1);
  layout->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(PrintDendo, &QPushButton::clicked, this, [this] {
    // Printing only happens if the user accepts the print dialog; cancelling leaves the printer
    // untouched.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) PrintStatisticsTo(printer);
  });
  return page;
}

void TPcoDLG::Draw2D() {
  Chart2D.Kind = ChartKind::Map2D;
  Chart2D.Legend.Shown = false;
  Chart2D.Series.clear();
  // The series are cleared first, so an incomplete analysis leaves an empty map rather than stale
  // points.
  if (Analysis.Complete) {
    const CorrespondenceMap2D map =
        CorrespondencePoints2D(Table, Analysis, Analysis.Axes == 3 ? WhichAxis->currentIndex() : 0,
                               Cat2D->isChecked(), Group2D->isChecked());
    Chart2D.Series.push_back(PointSeries("Words", WordColour, true, map.Words, false));
    Chart2D.Series.push_back(PointSeries("Groups", GroupColour, true, map.Groups, false));
    Chart2D.Series.back().MarksFramed = true;
    Chart2D.Series.back().MarksFontSize = GroupLabelSize;
    for (const GuideLine &g : map.Guides)
      Chart2D.Series.push_back(GuideSeries(g.X1, g.Y1, 0, g.X2, g.Y2, 0));
    ChartAxis &bottom = Chart2D.Axis(AxisSide::Bottom);
    ChartAxis &left = Chart2D.Axis(AxisSide::Left);
    // Fixed axis ranges from the map keep both directions at the map's own extent instead of
    // letting the chart pick its own.
    bottom.Automatic = left.Automatic = false;
    bottom.Grid = left.Grid = false;
    // Positions on a map carry no unit: the axes only hold the ranges.
    bottom.Visible = left.Visible = false;
    bottom.Minimum = map.XMinimum, bottom.Maximum = map.XMaximum;
    left.Minimum = map.YMinimum, left.Maximum = map.YMaximum;
  }
  Show2D();
}

void TPcoDLG::Show2D() {
  Chart1->SetModel(Chart2D);
}

void TPcoDLG::Draw3D() {
  Chart3D.Series.clear();
  // The 3-D series are built only with three axes; otherwise the model stays empty while its view
  // settings are kept.
  if (Analysis.Complete && Analysis.Axes == 3) {
    const CorrespondenceMap3D map =
        CorrespondencePoints3D(Table, Analysis, Cat3D->isChecked(), Group3D->isChecked());
    Chart3D.Series.push_back(PointSeries("Words", WordColour, Cat3D->isChecked(), map.Words, true));
    Chart3D.Series.push_back(PointSeries("Groups", GroupColour, true, map.Groups, true));
    Chart3D.Series.back().MarksFramed = true;
    Chart3D.Series.back().MarksFontSize = GroupLabelSize;
    // The axis lines come as pairs of end points.
    for (std::size_t i = 0; i + 1 < map.AxisLines.size(); i += 2) {
      // Six end points make three lines. With an odd count the last point is skipped, so five
      // points give only two lines.
      const CorrespondencePoint &a = map.AxisLines[i], &b = map.AxisLines[i + 1];
      Chart3D.Series.push_back(GuideSeries(a.X, a.Y, a.Z, b.X, b.Y, b.Z));
    }
  }
  Show3D();
}

void TPcoDLG::Show3D() {
  // The flat view draws a projected copy, and the perspective view, if it exists, gets the model
  // itself, so both show the same map.
  Chart2->SetModel(Flattened(Chart3D));
  FollowZoomDepth(*Chart2, Depth);
  if (Graph3D) Graph3D->SetModel(Chart3D);
}

bool TPcoDLG::eventFilter(QObject *watched, QEvent *event) {
  // "Rotate" down: a drag turns the map by 100 x the drag over the view's width and height.
  const bool isMouse = event->type() == QEvent::MouseButtonPress ||
                       event->type() == QEvent::MouseMove ||
                       event->type() == QEvent::MouseButtonRelease;
  // The event is handled only on the flat view's viewport while Rotate is down; everything else
  // falls through to the base filter.
  if (isMouse && watched == Chart2->viewport() && RotateBtn->isChecked()) {
    // Only mouse events are cast: the viewport also sees polish, paint and other events.
    const auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton) break;
        DragStart = mouse->position().toPoint();
        Dragging = true;
        return true;
      case QEvent::MouseMove:
        if (!Dragging) break;
        {
          const QPoint now = mouse->position().toPoint();
          const QSize size = Chart2->viewport()->size();
          // A drag of 50 pixels to the right on a 500-pixel-wide viewport adds 100 x 50 / 500 = 10
          // to the rotation. Moving up raises the elevation, since screen y grows downward. The
          // max with 1 avoids dividing by zero on an empty viewport.
          Chart3D.View.Rotation += 100.0 * (now.x() - DragStart.x()) / std::max(size.width(), 1);
          Chart3D.View.Elevation += 100.0 * (DragStart.y() - now.y()) / std::max(size.height(), 1);
          // The start point moves on each event, so every change is measured from the last
          // position and the deltas never add up twice.
          DragStart = now;
          Show3D();
        }
        return true;
      case QEvent::MouseButtonRelease:
        Dragging = false;
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TPcoDLG::PrintStatisticsTo(QPrinter &printer) {
  QPainter painter(&printer);
  // The painter is not active when the printer could not begin, and then nothing is drawn.
  if (!painter.isActive()) return;
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  painter.setFont(font);
  const QFontMetrics metrics(font, &printer);
  const QRect page = painter.viewport();
  const int lineHeight = metrics.lineSpacing();
  // drawText takes the baseline as y, so the first line starts one line height down so that it is
  // not clipped at the top.
  int y = lineHeight;
  const QStringList lines = Memo1->toPlainText().split('\n');
  for (const QString &line : lines) {
    if (y + lineHeight > page.height()) {
      printer.newPage();
      y = lineHeight;
    }
    // Every line after five blanks.
    painter.drawText(0, y, "     " + line);
    y += lineHeight;
  }
}

}  // namespace kelvanor::cluster::ui

/*
 * Shows a three-dimensional map in perspective through a Qt Data Visualization scatter graph
 * inside a widget. When the build lacks the module, or no OpenGL context can be made on a real
 * window system, Make returns null and callers must do without it. SetModel rebuilds the graph's
 * series and labels from a ChartModel; SetView puts the model's rotation, elevation and zoom on
 * the camera. The event filter turns drags into Turned signals, and camera zoom changes become
 * Zoomed signals. FollowPage ties these signals to a page's rotate and zoom buttons and writes
 * them back into the page's ChartView3D and point depth. The private Graph holds the state these
 * calls share.
 */
#include "cluster/ui/map3d_view.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QOpenGLContext>

#if KELVANOR_HAVE_3D_VIEW
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DInputHandler>
#include <QtDataVisualization/Q3DScatter>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QCustom3DLabel>
#include <QtDataVisualization/QScatter3DSeries>
#include <QtDataVisualization/QScatterDataProxy>
#include <QtDataVisualization/QValue3DAxis>
#include <algorithm>
#include <cmath>
#include <map>

#include "cluster/map_display.h"
#include "cluster/ui/chart_view.h"
#endif

namespace kelvanor::cluster::ui {

bool ThreeDimensionalViewAvailable() {
#if KELVANOR_HAVE_3D_VIEW
  // The static initialiser runs once per process, so the answer is fixed from the first call on.
  static const bool available = [] {
    // The offscreen platform may reach an X server's OpenGL through GLX, but the graph cannot
    // draw there: only a real window system counts.
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal" || platform == "vnc") return false;
    // Whether a context can be created is the test for OpenGL support.
    QOpenGLContext context;
    return context.create();
  }();
  return available;
#else
  return false;
#endif
}

#if KELVANOR_HAVE_3D_VIEW

namespace {

QColor Colour(ChartColor c) {
  // Keeps the low 24 bits, which fromRgb reads as red, green and blue; fromRgb sets the colour
  // fully opaque.
  return QColor::fromRgb(c & 0xFFFFFF);
}

// An angle of the model (degrees, any turn) as -180..180.
float Turn(double degrees) {
  // Examples: 343 gives -17, -190 gives 170, 540 gives 180, and 180 stays 180.
  double a = std::fmod(degrees, 360.0);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return static_cast<float>(a);
}

// Q3DScatter sizes its points as a share of the graph; the pages speak of pixels.
float ItemSize(int pixels) {
  // Examples: 8 pixels gives 0.04, 1 pixel gives 0.005, and 0 is raised to the floor of 0.004. Any
  // size of 200 or more is capped at 1.
  return std::clamp(pixels / 200.0f, 0.004f, 1.0f);
}

// The graph at its camera's zoom 100 leaves a wide margin: the model's zoom (percent of the
// view, as the flat map has it) is shown 1.5 times larger.
constexpr float CameraZoomPerModelZoom = 1.5f;

}  // namespace

struct TMap3DView::Graph {
  // createWindowContainer makes the container own Scatter, and addInputHandler makes the graph own
  // Input, so Graph deletes none of them.
  Q3DScatter *Scatter = nullptr;
  QWidget *Container = nullptr;
  Q3DInputHandler *Input = nullptr;
  std::vector<QScatter3DSeries *> Points;  // the series that follow the point size
  MouseMode Mode = MouseMode::None;
  QPoint DragStart;
  // True only between a left press in rotate mode and the following release, or until SetMouseMode
  // is called.
  bool Dragging = false;
  double LeftRange = 1;  // of the data, x 1, for the zoom depth rule
  bool Setting = false;  // the program sets the camera: no Zoomed signal
};

TMap3DView *TMap3DView::Make(QWidget *parent) {
  return ThreeDimensionalViewAvailable() ? new TMap3DView(parent) : nullptr;
}

TMap3DView::TMap3DView(QWidget *parent) : QWidget(parent), G(std::make_unique<Graph>()) {
  setObjectName("Map3DView");
  G->Scatter = new Q3DScatter;
  G->Scatter->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
  G->Scatter->setSelectionMode(QAbstract3DGraph::SelectionNone);
  G->Input = new Q3DInputHandler;
  // Rotation, selection and zoom are all off, so the handler's default mouse actions never move
  // the camera. The event filter and SetMouseMode decide what the mouse does.
  G->Input->setRotationEnabled(false);
  G->Input->setSelectionEnabled(false);
  G->Input->setZoomEnabled(false);
  G->Scatter->addInputHandler(G->Input);
  G->Scatter->setActiveInputHandler(G->Input);
  Q3DTheme *theme = G->Scatter->activeTheme();
  theme->setColorStyle(Q3DTheme::ColorStyleUniform);
  // Positions on a map carry no unit: no tick labels, no axis titles.
  theme->setLabelTextColor(Qt::transparent);
  theme->setLabelBackgroundEnabled(false);
  theme->setLabelBorderEnabled(false);
  for (QValue3DAxis *axis : {G->Scatter->axisX(), G->Scatter->axisY(), G->Scatter->axisZ()})
    axis->setTitleVisible(false);
  G->Container = QWidget::createWindowContainer(G->Scatter, this);
  G->Container->setObjectName("Map3DContainer");
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(G->Container);
  // Mouse events go to the graph's QWindow, not to the container widget, so the filter watches the
  // window.
  G->Scatter->installEventFilter(this);
  connect(G->Scatter->scene()->activeCamera(), &Q3DCamera::zoomLevelChanged, this,
          [this](float zoom) {
            // SetView sets Setting around its camera move, so a zoom set by the program emits no
            // Zoomed and keeps the point size.
            if (G->Setting) return;
            // The zoom depth rule on the left axis' range the zoom leaves in view.
            const float model = zoom / CameraZoomPerModelZoom;
            // Example: camera zoom 300 gives model 200, and the depth rule sees half of LeftRange.
            // A model zoom below 1 is treated as 1.
            const int depth = DepthForZoom(0, G->LeftRange * 100.0 / std::max(model, 1.0f));
            SetPointSize(PointSizeForDepth(depth));
            emit Zoomed(model, depth);
          });
}

TMap3DView::~TMap3DView() = default;

void TMap3DView::SetModel(const ChartModel &map) {
  Q3DScatter &graph = *G->Scatter;
  // removeSeries gives ownership back to the caller, so each series is deleted here. The old point
  // series are then gone, and G->Points must be cleared before it is refilled.
  for (QScatter3DSeries *series : graph.seriesList()) {
    graph.removeSeries(series);
    delete series;
  }
  graph.removeCustomItems();
  G->Points.clear();

  // The ranges hold every point, labelled or not, with a margin of 5 %.
  QVector3D low, high;
  // The first point sets both low and high; later points widen them.
  bool any = false;
  for (const ChartDataSeries &s : map.Series)
    for (const ChartPoint &p : s.Points) {
      const QVector3D v(float(p.X), float(p.Y), float(p.Z));
      low = any ? QVector3D(std::min(low.x(), v.x()), std::min(low.y(), v.y()),
                            std::min(low.z(), v.z()))
                : v;
      high = any ? QVector3D(std::max(high.x(), v.x()), std::max(high.y(), v.y()),
                             std::max(high.z(), v.z()))
                 : v;
      any = true;
    }
  QValue3DAxis *axes[] = {graph.axisX(), graph.axisY(), graph.axisZ()};
  for (int k = 0; k < 3; ++k) {
    float a = low[k], b = high[k];
    // A flat axis, where all points share a coordinate or there are no points, is widened by 1
    // each way. Example: all x equal to 2 gives 1..3, and the margin then makes it 0.9..3.1.
    if (!(b > a)) a -= 1, b += 1;
    const float margin = (b - a) * 0.05f;
    axes[k]->setRange(a - margin, b + margin);
  }
  // LeftRange includes the margins. Labels of drawn points are lifted by 3 % of it so they do not
  // sit inside the marker.
  G->LeftRange = graph.axisY()->max() - graph.axisY()->min();
  const float lift = (graph.axisY()->max() - graph.axisY()->min()) * 0.03f;

  for (const ChartDataSeries &s : map.Series) {
    if (s.Kind == SeriesKind::AxisLines) {
      // Q3DScatter draws no lines: a line is a row of fine dots.
      auto *line = new QScatter3DSeries;
      line->setBaseColor(Colour(s.Color));
      line->setMesh(QAbstract3DSeries::MeshSphere);
      line->setItemSize(0.014f);
      auto *dots = new QScatterDataArray;
      // Each segment gets 241 dots, t = 0..240, so a joint between segments is drawn twice. A
      // series with fewer than two points gives an empty line. Line series stay out of G->Points,
      // so their dot size ignores SetPointSize.
      for (std::size_t i = 0; i + 1 < s.Points.size(); ++i) {
        const QVector3D a(float(s.Points[i].X), float(s.Points[i].Y), float(s.Points[i].Z));
        const QVector3D b(float(s.Points[i + 1].X), float(s.Points[i + 1].Y),
                          float(s.Points[i + 1].Z));
        for (int t = 0; t <= 240; ++t) *dots << QScatterDataItem(a + (b - a) * (t / 240.0f));
      }
      line->dataProxy()->resetArray(dots);
      graph.addSeries(line);
      continue;
    }
    // A series has one colour: one per colour its points take.
    if (s.Pointer != PointerStyle::None) {
      // Points without a colour of their own take the series colour. The map orders the new series
      // by colour value, and resetArray takes over each array.
      std::map<ChartColor, QScatterDataArray *> byColour;
      for (const ChartPoint &p : s.Points) {
        QScatterDataArray *&array = byColour[p.Color.value_or(s.Color)];
        if (!array) array = new QScatterDataArray;
        *array << QScatterDataItem(QVector3D(float(p.X), float(p.Y), float(p.Z)));
      }
      for (auto &[colour, array] : byColour) {
        auto *points = new QScatter3DSeries;
        points->setBaseColor(Colour(colour));
        points->setMesh(s.Pointer == PointerStyle::Rectangle ? QAbstract3DSeries::MeshCube
                                                             : QAbstract3DSeries::MeshSphere);
        points->setMeshSmooth(true);
        // A pointer size of zero or less falls back to MapPointSize.
        points->setItemSize(ItemSize(s.PointerSize > 0 ? s.PointerSize : MapPointSize));
        points->dataProxy()->resetArray(array);
        graph.addSeries(points);
        G->Points.push_back(points);
      }
    }
    if (!s.Marks) continue;
    QFont font;
    // Example: font size 8 gives 24 pixels; with no size set, labels use 36 pixels.
    font.setPixelSize(s.MarksFontSize > 0 ? s.MarksFontSize * 3 : 36);
    for (const ChartPoint &p : s.Points) {
      // Empty labels and labels made of a single space get no label item.
      if (p.Label.empty() || p.Label == " ") continue;
      const float above = s.Pointer == PointerStyle::None ? 0 : lift;
      auto *label = new QCustom3DLabel(ChartText(p.Label), font,
                                       QVector3D(float(p.X), float(p.Y) + above, float(p.Z)),
                                       QVector3D(1, 1, 1), QQuaternion());
      label->setFacingCamera(true);
      label->setTextColor(Colour(p.Color.value_or(s.Color)));
      label->setBackgroundEnabled(s.MarksFramed);
      label->setBackgroundColor(Qt::white);
      label->setBorderEnabled(s.MarksFramed);
      graph.addCustomItem(label);
    }
  }
  // SetView copies the old background into the window colour when walls show, so the window colour
  // is set again after the new background.
  SetView(map.View);
  Q3DTheme *theme = graph.activeTheme();
  theme->setBackgroundColor(Colour(map.Background));
  theme->setWindowColor(map.View.Walls ? Colour(map.Background) : QColor(Qt::white));
}

void TMap3DView::SetView(const ChartView3D &view) {
  // Example: elevation 343 turns to -17 and is negated to a 17-degree view from above, within
  // -90..90. Zoom is at least 10 and is scaled by 1.5 for the camera.
  G->Setting = true;
  // The model's elevation counts down from 360 (343 looks 17 degrees from above).
  G->Scatter->scene()->activeCamera()->setCameraPosition(
      Turn(view.Rotation), std::clamp(-Turn(view.Elevation), -90.0f, 90.0f),
      static_cast<float>(std::max(view.Zoom, 10.0)) * CameraZoomPerModelZoom);
  G->Setting = false;
  // A perspective of zero or less selects an orthographic projection.
  G->Scatter->setOrthoProjection(view.Perspective <= 0);
  Q3DTheme *theme = G->Scatter->activeTheme();
  theme->setBackgroundEnabled(view.Walls);
  theme->setGridEnabled(view.Walls);
  theme->setWindowColor(view.Walls ? theme->backgroundColor() : QColor(Qt::white));
}

void TMap3DView::SetPointSize(int pixels) {
  // Only point series follow the size; axis-line dots keep their fixed size.
  for (QScatter3DSeries *series : G->Points) series->setItemSize(ItemSize(pixels));
}

void TMap3DView::SetMouseMode(MouseMode mode) {
  G->Mode = mode;
  // Any drag in progress ends. In zoom mode the handler's own zoom serves the wheel; clicks are
  // handled in eventFilter.
  G->Dragging = false;
  G->Input->setZoomEnabled(mode == MouseMode::Zoom);
  G->Container->setCursor(mode == MouseMode::Zoom ? Qt::CrossCursor : Qt::ArrowCursor);
}

QImage TMap3DView::Picture() {
  // Renders with no multisampling at the container's current size.
  return G->Scatter->renderToImage(0, G->Container->size());
}

QWindow *TMap3DView::Window() const {
  return G->Scatter;
}

bool TMap3DView::eventFilter(QObject *watched, QEvent *event) {
  if (watched != G->Scatter) return QWidget::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  // Events other than mouse events pass on to the graph. A true return consumes an event.
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease)
    return false;
  const auto *mouse = static_cast<QMouseEvent *>(event);
  if (G->Mode == MouseMode::Zoom && type == QEvent::MouseButtonPress &&
      mouse->button() == Qt::LeftButton) {
    // A click zooms in a step; the wheel zooms both ways.
    Q3DCamera *camera = G->Scatter->scene()->activeCamera();
    // Each click multiplies the zoom by 1.25 up to the camera's maximum. The change fires
    // zoomLevelChanged, so Zoomed follows.
    camera->setZoomLevel(std::min(camera->zoomLevel() * 1.25f, camera->maxZoomLevel()));
    return true;
  }
  // In no-mouse and zoom modes, the remaining mouse events reach the graph's input handler.
  if (G->Mode != MouseMode::Rotate) return false;
  switch (type) {
    case QEvent::MouseButtonPress:
      if (mouse->button() != Qt::LeftButton) return false;
      G->DragStart = mouse->position().toPoint();
      G->Dragging = true;
      G->Container->setCursor(Qt::ClosedHandCursor);
      return true;
    case QEvent::MouseMove: {
      if (!G->Dragging) return false;
      const QPoint now = mouse->position().toPoint();
      const QSize size = G->Container->size();
      // Drag distances become percent of the container size. Example: 400 pixels across an
      // 800-pixel width gives rotation 50, and dragging upward gives positive elevation. DragStart
      // moves with each event, so each signal carries only the step since the last one.
      const double rotation = 100.0 * (now.x() - G->DragStart.x()) / std::max(size.width(), 1);
      const double elevation = 100.0 * (G->DragStart.y() - now.y()) / std::max(size.height(), 1);
      G->DragStart = now;
      emit Turned(rotation, elevation);
      return true;
    }
    // Only a release reaches here; it ends the drag and restores the cursor.
    default:
      G->Dragging = false;
      G->Container->setCursor(Qt::ArrowCursor);
      return true;
  }
}

#else

// Without the 3-D module nothing of the view is ever made (Make gives null).
struct TMap3DView::Graph {};
// Make always gives null here, so these bodies only let the class link.
TMap3DView *TMap3DView::Make(QWidget *) {
  return nullptr;
}
TMap3DView::TMap3DView(QWidget *parent) : QWidget(parent) {}
TMap3DView::~TMap3DView() = default;
void TMap3DView::SetModel(const ChartModel &) {}
void TMap3DView::SetView(const ChartView3D &) {}
void TMap3DView::SetPointSize(int) {}
void TMap3DView::SetMouseMode(MouseMode) {}
QImage TMap3DView::Picture() {
  return {};
}
QWindow *TMap3DView::Window() const {
  return nullptr;
}
bool TMap3DView::eventFilter(QObject *watched, QEvent *event) {
  return QWidget::eventFilter(watched, event);
}

#endif

void TMap3DView::FollowPage(QAbstractButton *rotate, QAbstractButton *zoom, ChartView3D &view,
                            int &depth) {
  // The mouse mode follows the buttons: rotate wins if checked, then zoom, otherwise none.
  const auto mode = [this, rotate, zoom] {
    SetMouseMode(rotate->isChecked() ? MouseMode::Rotate
                 : zoom->isChecked() ? MouseMode::Zoom
                                     : MouseMode::None);
  };
  connect(rotate, &QAbstractButton::toggled, this, [zoom, mode](bool on) {
    // Checking one button unchecks the other, so at most one mouse mode is on.
    if (on) zoom->setChecked(false);
    mode();
  });
  connect(zoom, &QAbstractButton::toggled, this, [rotate, mode](bool on) {
    if (on) rotate->setChecked(false);
    mode();
  });
  // Applies the buttons' state at the time of the call, before any toggle happens.
  mode();
  // view and depth are captured by reference, so they must outlive this view's connections. A turn
  // adds the drag steps to the page's view and shows it again.
  connect(this, &TMap3DView::Turned, this, [this, &view](double rotation, double elevation) {
    view.Rotation += rotation;
    view.Elevation += elevation;
    SetView(view);
  });
  connect(this, &TMap3DView::Zoomed, this, [&view, &depth](double zoomed, int pointDepth) {
    // The camera already shows this zoom, so the page's values are only stored, not re-applied.
    view.Zoom = zoomed;
    depth = pointDepth;
  });
}

}  // namespace kelvanor::cluster::ui

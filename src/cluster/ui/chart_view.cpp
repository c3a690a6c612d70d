/*
 * Builds Qt Charts scenes from chart models and shows them in TChartView. BuildQtChart clears a
 * chart and fills it either as a category chart (bar and line kinds: bar sets and line series on a
 * category axis) or as a map (value axes with line and scatter series). Two QGraphicsItem
 * children, PointLabels and CategoryLabels, draw texts that Qt Charts cannot: they carry a shared
 * tag in data(0), by which the next BuildQtChart deletes them, and they repaint when the plot area
 * or axes change. PlaceLegend moves a legend with an offset by hand and must run again after each
 * resize. FollowZoomDepth links the left axis's zoom to a depth value and the scatter marker size.
 */
#include "cluster/ui/chart_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QContextMenuEvent>
#include <QGraphicsItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "cluster/map_display.h"
#include "cluster/ui/chart_output.h"
#include "core/text.h"

namespace kelvanor::cluster::ui {
namespace {

QString Text(const std::string &cp1252) {
  return ChartText(cp1252);
}

}  // namespace

QString ChartText(const std::string &cp1252) {
  // Model texts are held in CP1252 and are converted to UTF-8 before they become a QString.
  return QString::fromStdString(core::Cp1252ToUtf8(cp1252));
}

namespace {

QColor Color(ChartColor color) {
  // The top byte is dropped, so every colour is opaque: 0x80123456 is drawn as 0x123456.
  return QColor::fromRgb(color & 0xFFFFFF);
}

QFont Font(const ChartFont &font) {
  QFont f(QString::fromStdString(font.Family));
  // Qt ignores a pixel size below 1, so zero or negative sizes are raised to 1.
  f.setPixelSize(std::max(1, font.PixelSize));
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  return f;
}

QPen GridPen(GridLineStyle style) {
  QPen pen(QColor(0xC0, 0xC0, 0xC0));
  pen.setWidthF(1);
  switch (style) {
    case GridLineStyle::Solid:
      break;
    case GridLineStyle::Dash:
      pen.setStyle(Qt::DashLine);
      break;
    case GridLineStyle::Dot:
      pen.setStyle(Qt::DotLine);
      break;
    case GridLineStyle::DashDot:
      pen.setStyle(Qt::DashDotLine);
      break;
    case GridLineStyle::DashDashDot:
      // Qt has no dash-dash-dot line: two dashes and a dot as a custom pattern.
      pen.setDashPattern({4, 2, 4, 2, 1, 2});
      break;
  }
  return pen;
}

// The marker image of a pointer style, about 7 pixels wide.
QImage Marker(PointerStyle style, const QColor &color) {
  // A 9 × 9 image, centred at (4.5, 4.5); the None style leaves it fully transparent.
  QImage image(9, 9, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color.darker(130), 1));
  p.setBrush(color);
  const QPointF c(4.5, 4.5);
  switch (style) {
    case PointerStyle::Rectangle:
      p.drawRect(QRectF(1.5, 1.5, 6, 6));
      break;
    case PointerStyle::Triangle:
      p.drawPolygon(QPolygonF({QPointF(4.5, 1), QPointF(8, 8), QPointF(1, 8)}));
      break;
    case PointerStyle::DownTriangle:
      p.drawPolygon(QPolygonF({QPointF(1, 1), QPointF(8, 1), QPointF(4.5, 8)}));
      break;
    case PointerStyle::Cross:
      p.setPen(QPen(color, 2));
      p.drawLine(QPointF(4.5, 1), QPointF(4.5, 8));
      p.drawLine(QPointF(1, 4.5), QPointF(8, 4.5));
      break;
    case PointerStyle::DiagonalCross:
      p.setPen(QPen(color, 2));
      p.drawLine(QPointF(1.5, 1.5), QPointF(7.5, 7.5));
      p.drawLine(QPointF(7.5, 1.5), QPointF(1.5, 7.5));
      break;
    case PointerStyle::Star: {
      QPolygonF star;
      // Ten vertices, 36 degrees apart from the top, alternating between the outer radius 4.3 and
      // the inner 1.8, make a five-pointed star.
      for (int k = 0; k < 10; ++k) {
        const double r = k % 2 ? 1.8 : 4.3;
        const double a = -M_PI / 2 + k * M_PI / 5;
        star << c + QPointF(r * std::cos(a), r * std::sin(a));
      }
      p.drawPolygon(star);
      break;
    }
    case PointerStyle::Circle:
      p.drawEllipse(c, 3.3, 3.3);
      break;
    case PointerStyle::None:
      break;
  }
  return image;
}

// Labels at round steps over [minimum, maximum] (or at the increment asked for).
void FillLabels(QCategoryAxis &axis, const ChartAxis &model, double minimum, double maximum) {
  double step = model.Increment;
  // A missing or non-positive increment, or one that would give more than 200 labels, is replaced
  // by a round step: an eighth of the range, rounded up to 1, 2, 2.5, 5 or 10 times its power of
  // ten. Example: 0..37 gives a raw step of 4.625, power 1, step 5.
  if (!(step > 0) || (maximum - minimum) / step > 200) {
    const double raw = (maximum - minimum) / 8;
    const double power = std::pow(10.0, std::floor(std::log10(raw > 0 ? raw : 1)));
    step = power;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
      if (raw <= m * power) {
        step = m * power;
        break;
      }
  }
  axis.setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis.setStartValue(minimum);
  // An explicit increment counts from the minimum itself; a chosen step starts at its first
  // multiple at or above the minimum, so 0..37 is labelled 0, 5, …, 35.
  const double first = model.Increment > 0 ? minimum : std::ceil(minimum / step - 1e-9) * step;
  // The tiny tolerances let the maximum and near-zero values survive rounding; a value within it
  // of zero is shown as exactly 0, not as a sign or exponent residue.
  for (double v = first; v <= maximum + step * 1e-9; v += step) {
    const double shown = std::fabs(v) < step * 1e-9 ? 0 : v;
    axis.append(Text(AxisLabel(shown, model.LabelSuffix)), shown);
  }
}

void StyleAxis(QAbstractAxis &axis, const ChartAxis &model) {
  axis.setTitleText(Text(model.Title));
  axis.setTitleFont(Font(model.TitleFont));
  axis.setTitleBrush(Color(model.TitleFont.Color));
  axis.setGridLineVisible(model.Grid);
  axis.setGridLinePen(GridPen(model.GridStyle));
  axis.setMinorGridLineVisible(false);
  axis.setLabelsVisible(model.Labels);
  axis.setVisible(model.Visible);
}

// The labels of a series' points, drawn by the chart itself: Qt Charts gives a series one label
// format for all its points and cannot frame a label. The item follows the plot area and the
// axes, so labels stay on their points through zooming and resizing.
class PointLabels : public QGraphicsItem {
 public:
  // CategoryLabels uses the same tag, so one pass in BuildQtChart removes both kinds of item.
  static constexpr int Tag = 0x4B4C;  // marks the items BuildQtChart removes on a redraw

  PointLabels(QChart &chart, QAbstractSeries &series, const ChartDataSeries &model)
      : QGraphicsItem(&chart), Chart(chart), Series(series), Framed(model.MarksFramed) {
    setData(0, Tag);
    setZValue(100);
    LabelFont = QFont();
    if (model.MarksFontSize > 0) LabelFont.setPixelSize(model.MarksFontSize);
    // Only points with a text are kept; each label takes the point's own colour or, without one,
    // the series colour.
    for (const ChartPoint &p : model.Points)
      if (!p.Label.empty())
        Labels.push_back({QPointF(p.X, p.Y), Text(p.Label), Color(p.Color.value_or(model.Color))});
    const int pointer = model.Pointer == PointerStyle::None ? 0 : model.PointerSize;
    // The label sits above the marker: half the pointer size plus 2 pixels, e.g. 6.5 for size 9. A
    // pointer of size 0 lifts by 6.5, matching the default marker of 9; no pointer gives 0, so the
    // text is centred on the point.
    Lift = pointer > 0 ? pointer / 2.0 + 2 : model.Pointer == PointerStyle::None ? 0 : 6.5;
  }

  // The whole chart is the bounding box, so labels repaint wherever the plot moves.
  QRectF boundingRect() const override { return Chart.rect(); }

  void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override {
    painter->save();
    // Labels of points outside the zoomed plot area are clipped off, with a pixel to spare around
    // it.
    painter->setClipRect(Chart.plotArea().adjusted(-1, -1, 1, 1));
    painter->setFont(LabelFont);
    const QFontMetricsF metrics(LabelFont);
    for (const Label &label : Labels) {
      // Model coordinates are mapped through the series' axes at paint time, so positions follow
      // every zoom and resize.
      const QPointF at = Chart.mapToPosition(label.At, &Series);
      // Centred above the point; a point without pointer is its label, centred on it.
      QRectF box(QPointF(), QSizeF(metrics.horizontalAdvance(label.Text), metrics.height()));
      if (Lift > 0)
        box.moveCenter(QPointF(at.x(), at.y() - Lift - box.height() / 2));
      else
        box.moveCenter(at);
      if (Framed) {
        const QRectF frame = box.adjusted(-2, -1, 2, 1);
        painter->setPen(QPen(label.Colour, 1));
        painter->setBrush(Qt::white);
        painter->drawRect(frame);
      }
      painter->setPen(label.Colour);
      painter->drawText(box, Qt::AlignCenter, label.Text);
    }
    painter->restore();
  }

 private:
  struct Label {
    QPointF At;
    QString Text;
    QColor Colour;
  };
  QChart &Chart;
  QAbstractSeries &Series;
  bool Framed;
  QFont LabelFont;
  double Lift = 0;
  std::vector<Label> Labels;
};

// Category labels that do not fit side by side under their columns are turned: slanting while
// two lines of type fit in a column's width, upright below that. Qt Charts would cut a turned
// label to the column's width ("..."), so turned labels are drawn here whole, in the room Qt
// keeps for them (its own are made transparent); the type shrinks to the column's width, down
// to 8 pixels, and only below that is every second (third, ...) label left out.
class CategoryLabels : public QGraphicsItem {
 public:
  CategoryLabels(QChart &chart, QBarCategoryAxis &axis, QAbstractSeries &series)
      : QGraphicsItem(&chart), Chart(chart), Axis(axis), Series(series) {
    setData(0, PointLabels::Tag);
    setZValue(100);
    // The axis's own label brush is kept, so that it can be restored when labels fit upright
    // again.
    Shown = axis.labelsBrush();
  }

  // Chooses the angle, the type and the step for the plot area's current width.
  void Fit() {
    const int count = static_cast<int>(Axis.count());
    const double width = Chart.plotArea().width();
    if (count == 0 || width <= 0) return;
    const QFont font = Axis.labelsFont();
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const QString &label : Axis.categories())
      widest = std::max(widest, metrics.horizontalAdvance(label));
    const double slot = width / count;
    int angle = 0;
    // Upright while the widest label plus 6 pixels fits a column; otherwise slanted at -45 when
    // the column holds two text lines, else upright at -90.
    if (widest + 6 > slot) angle = slot >= 2 * metrics.height() ? -45 : -90;
    // Qt keeps room below the axis for its own labels at the angle; turned, they are drawn here.
    if (Axis.labelsAngle() != angle) Axis.setLabelsAngle(angle);
    // Qt's labels are made transparent rather than hidden, so Qt still keeps room below the axis
    // for them.
    Axis.setLabelsBrush(angle == 0 ? Shown : QBrush(Qt::transparent));
    Angle = angle;
    LabelFont = font;
    Step = 1;
    if (angle == -90) {
      const double across = slot - 1;
      double size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
      // Type shrinks a pixel at a time until a line fits the column minus 1 pixel, never below 8
      // pixels.
      while (size > 8 && QFontMetricsF(LabelFont).height() > across) {
        size -= 1;
        LabelFont.setPixelSize(int(size));
      }
      Step = std::max(1, int(std::ceil(QFontMetricsF(LabelFont).height() / std::max(slot, 1.0))));
    }
    update();
  }

  QRectF boundingRect() const override { return Chart.rect(); }

  void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override {
    if (Angle == 0) return;
    painter->save();
    painter->setFont(LabelFont);
    painter->setPen(Shown.color());
    const QFontMetricsF metrics(LabelFont);
    const QStringList labels = Axis.categories();
    const double top = Chart.plotArea().bottom() + 6;
    for (int j = 0; j < labels.size(); j += Step) {
      // Category j is column j on the holder series, so this gives the column's centre.
      const double x = Chart.mapToPosition(QPointF(j, 0), &Series).x();
      const double w = metrics.horizontalAdvance(labels[j]), h = metrics.height();
      painter->save();
      // The label ends at the column, below the axis.
      painter->translate(x, top);
      painter->rotate(Angle);
      // The text is right-aligned to end 2 pixels before the origin, so after rotation it ends
      // just under its column.
      painter->drawText(QRectF(-w - 2, -h / 2, w, h), Qt::AlignRight | Qt::AlignVCenter, labels[j]);
      painter->restore();
    }
    painter->restore();
  }

  // Angle and Step hold the result of the last Fit; paint draws nothing while Angle is 0.
  int Angle = 0;
  int Step = 1;

 private:
  QChart &Chart;
  QBarCategoryAxis &Axis;
  QAbstractSeries &Series;
  QBrush Shown;
  QFont LabelFont;
};

// The range over all points of every series, widened by 5 % each side: 10..30 gives 9..31. With no
// points, or one value, it is that value ±1, e.g. -1..1 for none.
std::pair<double, double> Range(const ChartModel &model, bool x) {
  double low = 0, high = 0;
  bool any = false;
  for (const ChartDataSeries &s : model.Series)
    for (const ChartPoint &p : s.Points) {
      const double v = x ? p.X : p.Y;
      low = any ? std::min(low, v) : v;
      high = any ? std::max(high, v) : v;
      any = true;
    }
  if (!any || low == high) return {low - 1, high + 1};
  const double margin = (high - low) * 0.05;
  return {low - margin, high + margin};
}

void BuildCategoryChart(QChart &chart, const ChartModel &model) {
  QStringList categories;
  std::size_t longest = 0;
  for (const ChartDataSeries &s : model.Series) longest = std::max(longest, s.Points.size());
  // Categories are the point labels of the first series with the most points.
  for (const ChartDataSeries &s : model.Series)
    if (s.Points.size() == longest) {
      for (const ChartPoint &p : s.Points) categories << Text(p.Label);
      break;
    }
  auto *bottom = new QBarCategoryAxis;
  bottom->append(categories);
  StyleAxis(*bottom, model.Axis(AxisSide::Bottom));
  chart.addAxis(bottom, Qt::AlignBottom);

  const ChartAxis &leftModel = model.Axis(AxisSide::Left);
  auto [minimum, maximum] =
      leftModel.Automatic ? Range(model, false) : std::pair{leftModel.Minimum, leftModel.Maximum};
  // An automatic value range always includes 0, so bars rise from the axis: 4.25..20.75 becomes
  // 0..20.75. A range with no height gets a height of 1.
  if (leftModel.Automatic) minimum = std::min(0.0, minimum), maximum = std::max(0.0, maximum);
  if (!(maximum > minimum)) maximum = minimum + 1;
  auto *left = new QCategoryAxis;
  left->setRange(minimum, maximum);
  FillLabels(*left, leftModel, minimum, maximum);
  StyleAxis(*left, leftModel);
  chart.addAxis(left, Qt::AlignLeft);

  // The right axis shows only its title.
  auto *right = new QValueAxis;
  StyleAxis(*right, model.Axis(AxisSide::Right));
  right->setGridLineVisible(false);
  // Labels kept but not drawn: they give the title its room.
  right->setLabelsBrush(Qt::transparent);
  right->setLineVisible(false);
  right->setTickCount(2);
  chart.addAxis(right, Qt::AlignRight);
  // An axis is drawn only with a series on it: an empty one, left out of the legend.
  auto *holder = new QLineSeries;
  chart.addSeries(holder);
  holder->attachAxis(bottom);
  holder->attachAxis(right);
  for (QLegendMarker *marker : chart.legend()->markers(holder)) marker->setVisible(false);
  auto *labels = new CategoryLabels(chart, *bottom, *holder);
  // The holder is the connection's context; removeAllSeries deletes it on the next build, which
  // ends the connection before the label item is deleted.
  QObject::connect(&chart, &QChart::plotAreaChanged, holder, [labels] { labels->Fit(); });

  QBarSeries *bars = nullptr;
  for (const ChartDataSeries &s : model.Series) {
    if (s.Kind == SeriesKind::Bar) {
      // All bar series share one QBarSeries, one set each; its labels follow the Marks of the last
      // bar series appended.
      if (!bars) {
        bars = new QBarSeries;
        chart.addSeries(bars);
        bars->attachAxis(bottom);
        bars->attachAxis(left);
      }
      auto *set = new QBarSet(Text(s.Title));
      set->setColor(Color(s.Color));
      set->setBorderColor(Color(s.Color).darker(140));
      // Shorter series are padded with zeros to the longest, so every set has a value in each
      // category.
      for (std::size_t j = 0; j < longest; ++j) *set << (j < s.Points.size() ? s.Points[j].Y : 0);
      bars->append(set);
      bars->setLabelsVisible(s.Marks);
    } else {
      auto *line = new QLineSeries;
      line->setName(Text(s.Title));
      QPen pen(Color(s.Color));
      pen.setWidth(2);
      line->setPen(pen);
      for (std::size_t j = 0; j < s.Points.size(); ++j)
        line->append(static_cast<double>(j), s.Points[j].Y);
      if (s.Pointer != PointerStyle::None) {
        line->setLightMarker(Marker(s.Pointer, Color(s.Color)));
        line->setMarkerSize(s.PointerSize > 0 ? s.PointerSize : 9);
      }
      line->setPointLabelsVisible(s.Marks);
      chart.addSeries(line);
      line->attachAxis(bottom);
      line->attachAxis(left);
    }
  }
}

void BuildMapChart(QChart &chart, const ChartModel &model) {
  const ChartAxis &bottomModel = model.Axis(AxisSide::Bottom);
  const ChartAxis &leftModel = model.Axis(AxisSide::Left);
  auto *bottom = new QValueAxis;
  auto *left = new QValueAxis;
  const auto [x0, x1] = bottomModel.Automatic ? Range(model, true)
                                              : std::pair{bottomModel.Minimum, bottomModel.Maximum};
  const auto [y0, y1] =
      leftModel.Automatic ? Range(model, false) : std::pair{leftModel.Minimum, leftModel.Maximum};
  bottom->setRange(x0, x1);
  left->setRange(y0, y1);
  StyleAxis(*bottom, bottomModel);
  StyleAxis(*left, leftModel);
  chart.addAxis(bottom, Qt::AlignBottom);
  chart.addAxis(left, Qt::AlignLeft);
  for (const ChartDataSeries &s : model.Series) {
    QXYSeries *series = nullptr;
    if (s.Kind == SeriesKind::AxisLines || s.Kind == SeriesKind::Line) {
      auto *line = new QLineSeries;
      line->setPen(QPen(Color(s.Color), s.Kind == SeriesKind::Line ? 2 : 1));
      series = line;
    } else {
      auto *scatter = new QScatterSeries;
      scatter->setMarkerSize(s.PointerSize > 0 ? s.PointerSize : 9);
      scatter->setColor(Color(s.Color));
      scatter->setBorderColor(Color(s.Color).darker(140));
      if (s.Pointer == PointerStyle::None) {
        // Points without pointers: only their labels show.
        scatter->setMarkerSize(1);
        scatter->setColor(Qt::transparent);
        scatter->setBorderColor(Qt::transparent);
      }
      // Only Rectangle gets a square marker; every other pointer style is drawn as a circle.
      scatter->setMarkerShape(s.Pointer == PointerStyle::Rectangle
                                  ? QScatterSeries::MarkerShapeRectangle
                                  : QScatterSeries::MarkerShapeCircle);
      series = scatter;
    }
    series->setName(Text(s.Title));
    // A marked point with a text of its own is labelled by the chart (PointLabels).
    const bool ownLabels = s.Marks && s.Kind == SeriesKind::Point &&
                           std::any_of(s.Points.begin(), s.Points.end(),
                                       [](const ChartPoint &p) { return !p.Label.empty(); });
    for (const ChartPoint &p : s.Points) series->append(p.X, p.Y);
    chart.addSeries(series);
    series->attachAxis(bottom);
    series->attachAxis(left);
    // Points with a colour of their own override the series colour one by one.
    for (int i = 0; i < static_cast<int>(s.Points.size()); ++i)
      if (const auto &own = s.Points[std::size_t(i)].Color)
        series->setPointConfiguration(i, QXYSeries::PointConfiguration::Color,
                                      QVariant(Color(*own)));
    if (s.Kind == SeriesKind::AxisLines)
      for (QLegendMarker *marker : chart.legend()->markers(series)) marker->setVisible(false);
    series->setPointLabelsVisible(s.Marks && !ownLabels);
    if (ownLabels) {
      auto *labels = new PointLabels(chart, *series, s);
      const auto redraw = [labels] { labels->update(); };
      // The series is each connection's context, so the connections end when the next build
      // deletes the series.
      QObject::connect(&chart, &QChart::plotAreaChanged, series, redraw);
      QObject::connect(bottom, &QValueAxis::rangeChanged, series, redraw);
      QObject::connect(left, &QValueAxis::rangeChanged, series, redraw);
    }
  }
}

}  // namespace

void BuildQtChart(QChart &chart, const ChartModel &model) {
  // Labels drawn by the chart go with the series they label.
  for (QGraphicsItem *item : chart.childItems())
    if (item->data(0).toInt() == PointLabels::Tag) delete item;
  // removeAllSeries also deletes the series; axes are removed and deleted by hand.
  chart.removeAllSeries();
  for (QAbstractAxis *axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
  chart.setTheme(QChart::ChartThemeLight);
  chart.setBackgroundBrush(Color(model.Background));
  chart.setPlotAreaBackgroundBrush(Qt::white);
  chart.setPlotAreaBackgroundVisible(true);
  chart.setDropShadowEnabled(false);
  QStringList lines;
  // The title is rich text: lines are HTML-escaped and joined with line breaks.
  for (const std::string &line : model.Title) lines << Text(line).toHtmlEscaped();
  chart.setTitle(lines.join("<br>"));
  chart.setTitleFont(Font(model.TitleFont));
  chart.setTitleBrush(Color(model.TitleFont.Color));
  // Every kind other than Bar and Line, Map2D and Map3D included, is built as a map.
  if (model.Kind == ChartKind::Bar || model.Kind == ChartKind::Line)
    BuildCategoryChart(chart, model);
  else
    BuildMapChart(chart, model);
  QLegend *legend = chart.legend();
  legend->setVisible(model.Legend.Shown);
  // Indexed by the alignment's value, so this order must follow the declaration order of
  // LegendAlignment: Top, Left, Right, Bottom.
  static constexpr Qt::Alignment Sides[] = {Qt::AlignTop, Qt::AlignLeft, Qt::AlignRight,
                                            Qt::AlignBottom};
  legend->setAlignment(Sides[static_cast<int>(model.Legend.Alignment)]);
  PlaceLegend(chart, model.Legend);
}

void PlaceLegend(QChart &chart, const ChartLegend &legend) {
  QLegend *l = chart.legend();
  // A legend without offset goes back to Qt's own placement.
  if (legend.Offset <= 0) {
    if (!l->isAttachedToChart()) l->attachToChart();
    return;
  }
  // A legend moved along its side is detached and placed by hand: the offset is a percentage of
  // the chart's height (at a side) or width (at the top or bottom).
  const QSizeF size = chart.size();
  // A chart with no size yet leaves the legend as it was; the next resize places it.
  if (size.isEmpty()) return;
  l->detachFromChart();
  const QSizeF hint = l->effectiveSizeHint(Qt::PreferredSize);
  const double share = legend.Offset / 100.0;
  const bool across =
      legend.Alignment == LegendAlignment::Top || legend.Alignment == LegendAlignment::Bottom;
  // Example: offset 25 at the right of an 800 × 600 chart with a 120 × 80 legend gives top
  // min(150, 520) = 150 and left 680. At the top the legend sits 30 pixels down.
  QRectF area(QPointF(), hint.boundedTo(size));
  if (across) {
    area.moveLeft(std::min(share * size.width(), size.width() - area.width()));
    area.moveTop(legend.Alignment == LegendAlignment::Top ? 30 : size.height() - area.height());
  } else {
    area.moveTop(std::min(share * size.height(), size.height() - area.height()));
    area.moveLeft(legend.Alignment == LegendAlignment::Left ? 0 : size.width() - area.width());
  }
  l->setGeometry(area);
  l->update();
}

void FollowZoomDepth(TChartView &view, int &depth) {
  // Only the first vertical axis counts, and only when it is a value axis. The connection lives on
  // that axis, so after BuildQtChart replaces the axes this must be called again.
  const QList<QAbstractAxis *> vertical = view.chart()->axes(Qt::Vertical);
  auto *left = vertical.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(vertical.front());
  if (!left) return;
  // The view and depth are held by reference and must outlive the axis.
  QObject::connect(left, &QValueAxis::rangeChanged, left, [&view, &depth](qreal low, qreal high) {
    depth = DepthForZoom(low, high);
    for (QAbstractSeries *series : view.chart()->series())
      if (auto *points = qobject_cast<QScatterSeries *>(series); points && points->markerSize() > 1)
        points->setMarkerSize(PointSizeForDepth(depth));
  });
}

// The view takes ownership of the chart it is given.
TChartView::TChartView(QWidget *parent) : QChartView(new QChart, parent) {
  setObjectName("Chart1");
  setRenderHint(QPainter::Antialiasing);
  PopupMenu = new QMenu(this);
  QAction *bitmap = PopupMenu->addAction("Copy as bitmap");
  QAction *svg = PopupMenu->addAction("Copy as SVG");
  // Copies use the widget's current size, so they match what is shown.
  connect(bitmap, &QAction::triggered, this, [this] { CopyChartAsBitmap(ModelData, size()); });
  connect(svg, &QAction::triggered, this, [this] { CopyChartAsSvg(ModelData, size()); });
}

void TChartView::SetModel(const ChartModel &model) {
  // The view keeps its own copy of the model, which the copy actions and legend placement read
  // later.
  ModelData = model;
  BuildQtChart(*chart(), ModelData);
  emit ModelChanged();
}

void TChartView::contextMenuEvent(QContextMenuEvent *event) {
  PopupMenu->exec(event->globalPos());
}

void TChartView::resizeEvent(QResizeEvent *event) {
  QChartView::resizeEvent(event);
  // Legend offsets are shares of the chart size, so a moved legend is placed again on every
  // resize.
  PlaceLegend(*chart(), ModelData.Legend);
}

}  // namespace kelvanor::cluster::ui

/*
 * Turns QPainter calls into SVG markup. The engine appends one element per path, polygon, image or
 * text item to its Body string, styled from the pen, brush, transform and opacity that updateState
 * last delivered. The device wraps that body in an svg header sized from its QSize, with an
 * optional title. Painter state is read only when an element is drawn, so each element carries its
 * own fill, stroke and transform attributes rather than relying on groups. begin clears Body, so a
 * new painter on the same device starts a fresh document.
 */
#include "cluster/ui/svg_painter.h"

#include <QBuffer>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

namespace kelvanor::cluster::ui {
namespace {

QString Escaped(const QString &text) {
  return text.toHtmlEscaped();
}

// Eight significant digits in 'g' form, so 123.456789 becomes "123.45679" and whole numbers carry
// no trailing zeros.
QString Number(double x) {
  return QString::number(x, 'g', 8);
}

// HexRgb gives "#rrggbb" and drops alpha, which is why the callers write transparency as separate
// opacity attributes.
QString ColorText(const QColor &color) {
  return color.name(QColor::HexRgb);
}

// Each Qt cubic is one CurveToElement holding the first control point, followed by two
// CurveToDataElements, so this yields "C1,2 3,4 5,6". Commands are joined without separators: a
// move to (0,0) then a line to (10,5) gives "M0,0L10,5".
QString PathData(const QPainterPath &path) {
  QString d;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        d += "M" + Number(e.x) + "," + Number(e.y);
        break;
      case QPainterPath::LineToElement:
        d += "L" + Number(e.x) + "," + Number(e.y);
        break;
      case QPainterPath::CurveToElement:
        d += "C" + Number(e.x) + "," + Number(e.y);
        break;
      case QPainterPath::CurveToDataElement:
        d += " " + Number(e.x) + "," + Number(e.y);
        break;
    }
  }
  return d;
}

}  // namespace

// Declares AllFeatures so QPainter hands every primitive to this engine instead of emulating it,
// and keeps the state fields that each draw call reads.
class SvgPaintEngine : public QPaintEngine {
 public:
  SvgPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  // Clearing here means painting the device again replaces the document instead of appending to
  // it.
  bool begin(QPaintDevice *) override {
    Body.clear();
    return true;
  }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }

  // QPainter reports only the state that changed; fields whose flag is not set keep their earlier
  // values.
  void updateState(const QPaintEngineState &state) override {
    const QPaintEngine::DirtyFlags flags = state.state();
    if (flags & DirtyPen) Pen = state.pen();
    if (flags & DirtyBrush) Brush = state.brush();
    if (flags & DirtyTransform) Transform = state.transform();
    if (flags & DirtyFont) Font = state.font();
    if (flags & DirtyOpacity) Opacity = state.opacity();
  }

  // Empty paths produce no element; the fill rule comes from the path itself.
  void drawPath(const QPainterPath &path) override {
    if (path.isEmpty()) return;
    Body += "<path d=\"" + PathData(path) + "\"" + Fill(path.fillRule()) + Stroke() +
            TransformText() + "/>\n";
  }

  // A polyline is stroked open with no fill. Every other mode is closed and filled; ConvexMode and
  // OddEvenMode both map to the even-odd rule, and only WindingMode maps to the winding rule.
  void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
    if (count <= 0) return;
    QPainterPath path;
    path.moveTo(points[0]);
    for (int i = 1; i < count; ++i) path.lineTo(points[i]);
    if (mode == PolylineMode) {
      Body +=
          "<path d=\"" + PathData(path) + "\" fill=\"none\"" + Stroke() + TransformText() + "/>\n";
      return;
    }
    path.closeSubpath();
    path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    drawPath(path);
  }

  // Pixmaps go through QImage so that both share one PNG encoding path.
  void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override {
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
  }

  void drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                 Qt::ImageConversionFlags) override {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Only the source rectangle, rounded to whole pixels, is encoded into the in-memory buffer.
    // The image element then stretches it over the target rectangle, because preserveAspectRatio
    // is none.
    image.copy(sr.toRect()).save(&buffer, "PNG");
    Body += "<image x=\"" + Number(r.x()) + "\" y=\"" + Number(r.y()) + "\" width=\"" +
            Number(r.width()) + "\" height=\"" + Number(r.height()) +
            "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64," +
            QString::fromLatin1(png.toBase64()) + "\"" + TransformText() + "/>\n";
  }

  void drawTextItem(const QPointF &p, const QTextItem &item) override {
    const QFont f = item.font();
    // An explicit pixel size wins; otherwise points are converted at 96 dpi, so 12 pt becomes 16
    // px, matching the 96 dpi that metric reports.
    const double size = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
    // Text is filled with the pen colour, as QPainter draws it. xml:space keeps runs of spaces
    // from collapsing.
    Body += "<text x=\"" + Number(p.x()) + "\" y=\"" + Number(p.y()) + "\" font-family=\"" +
            Escaped(f.family()) + "\" font-size=\"" + Number(size) + "\"" +
            (f.bold() ? " font-weight=\"bold\"" : "") +
            (f.italic() ? " font-style=\"italic\"" : "") + " fill=\"" + ColorText(Pen.color()) +
            "\"" + OpacityText(Pen.color()) + TransformText() + " xml:space=\"preserve\">" +
            Escaped(item.text()) + "</text>\n";
  }

  // Public so that SvgPaintDevice::Svg can wrap it.
  QString Body;

 private:
  // Colour alpha and painter opacity multiply: alpha 0.5 at opacity 0.5 gives opacity="0.25".
  // Fully opaque output adds no attribute.
  QString OpacityText(const QColor &color) const {
    const double alpha = color.alphaF() * Opacity;
    return alpha < 1 ? " opacity=\"" + Number(alpha) + "\"" : QString();
  }
  // Only the brush's colour is used. SVG's default nonzero rule matches WindingFill, so only the
  // even-odd rule needs an attribute.
  QString Fill(Qt::FillRule rule) const {
    if (Brush.style() == Qt::NoBrush) return " fill=\"none\"";
    return " fill=\"" + ColorText(Brush.color()) + "\"" +
           (rule == Qt::OddEvenFill ? " fill-rule=\"evenodd\"" : "") +
           (Brush.color().alphaF() * Opacity < 1
                ? " fill-opacity=\"" + Number(Brush.color().alphaF() * Opacity) + "\""
                : QString());
  }
  // A zero (cosmetic) pen width is written as 1. Qt dash patterns are in pen-width units, so a
  // width-2 pen with pattern 4,2 becomes stroke-dasharray="8,4".
  QString Stroke() const {
    if (Pen.style() == Qt::NoPen) return " stroke=\"none\"";
    QString s = " stroke=\"" + ColorText(Pen.color()) + "\" stroke-width=\"" +
                Number(Pen.widthF() > 0 ? Pen.widthF() : 1) + "\"";
    if (Pen.color().alphaF() * Opacity < 1)
      s += " stroke-opacity=\"" + Number(Pen.color().alphaF() * Opacity) + "\"";
    if (Pen.style() != Qt::SolidLine) {
      QStringList dashes;
      const double width = Pen.widthF() > 0 ? Pen.widthF() : 1;
      for (double d : Pen.dashPattern()) dashes << Number(d * width);
      if (!dashes.isEmpty()) s += " stroke-dasharray=\"" + dashes.join(',') + "\"";
    }
    return s;
  }
  // SVG's matrix(a b c d e f) takes the same order as m11 m12 m21 m22 dx dy. Perspective terms are
  // not written, and an identity transform adds nothing.
  QString TransformText() const {
    if (Transform.isIdentity()) return {};
    return " transform=\"matrix(" + Number(Transform.m11()) + " " + Number(Transform.m12()) + " " +
           Number(Transform.m21()) + " " + Number(Transform.m22()) + " " + Number(Transform.dx()) +
           " " + Number(Transform.dy()) + ")\"";
  }

  QPen Pen;
  QBrush Brush;
  QTransform Transform;
  QFont Font;
  double Opacity = 1;
};

SvgPaintDevice::SvgPaintDevice(QSize size, QString title)
    : Size(size), Title(), Engine(std::make_unique<SvgPaintEngine>()) {
  Title = std::move(title);
}

SvgPaintDevice::~SvgPaintDevice() = default;

QPaintEngine *SvgPaintDevice::paintEngine() const {
  return Engine.get();
}

// Width, height and viewBox all come from Size, so one user unit equals one device pixel. Body is
// complete only after the painter has called end.
QByteArray SvgPaintDevice::Svg() const {
  QString head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"" +
      QString::number(Size.width()) + "\" height=\"" + QString::number(Size.height()) +
      "\" viewBox=\"0 0 " + QString::number(Size.width()) + " " + QString::number(Size.height()) +
      "\">\n";
  if (!Title.isEmpty()) head += "<title>" + Escaped(Title) + "</title>\n";
  return (head + Engine->Body + "</svg>\n").toUtf8();
}

// Millimetres follow from the 96 dpi below: px × 25.4 / 96, truncated by integer division, so 100
// px gives 26 mm. Unlisted metrics return 0.
int SvgPaintDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth:
      return Size.width();
    case PdmHeight:
      return Size.height();
    case PdmWidthMM:
      return Size.width() * 254 / 960;
    case PdmHeightMM:
      return Size.height() * 254 / 960;
    case PdmNumColors:
      return 0x7FFFFFFF;
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return 96;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      // The ratio is 1, so the scaled ratio is simply the scale factor.
      return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
  }
  return 0;
}

}  // namespace kelvanor::cluster::ui

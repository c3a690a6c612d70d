/*
 * Turns a chart model into pictures, files, clipboard data and printed pages. Each output builds a
 * fresh QChart in a scene of its own (SceneChart) at the wanted size, through Flattened so that a
 * three-dimensional map arrives as a projected two-dimensional map, and renders that scene with a
 * painter. SVG, PDF and prints carry the scene as vectors, except for three-dimensional maps,
 * which go in as the image from RenderChartImage. Sizes pass through Usable first, so an invalid
 * or empty size becomes DefaultChartSize. SaveChartToDisk runs the file dialog and hands the name
 * and filter to SaveChartAs, which picks the form and calls WriteChartPicture.
 */
#include "cluster/ui/chart_output.h"

#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <cmath>
#include <stdexcept>

#include "cluster/chart_file.h"
#include "cluster/ui/chart_view.h"
#include "cluster/ui/svg_painter.h"

namespace kelvanor::cluster::ui {
ChartModel Flattened(const ChartModel &chart) {
  // Every other kind comes back as an unchanged copy.
  if (chart.Kind != ChartKind::Map3D) return chart;
  ChartModel flat = chart;
  flat.Kind = ChartKind::Map2D;
  // Angles are in degrees. Each point is turned about the vertical axis by the rotation (x and
  // depth mix X and Z), then tilted by the elevation (y mixes Y and depth), and the depth is
  // dropped. Example: rotation 90, elevation 0, point (1, 2, 0) gives x = 0, depth = 1, y = 2, so
  // the point lands at (0, 2).
  const double a = chart.View.Rotation * M_PI / 180, e = chart.View.Elevation * M_PI / 180;
  for (ChartDataSeries &s : flat.Series) {
    // Point3D series become Point series, so the map builder draws them as scatter points and can
    // label them with PointLabels.
    if (s.Kind == SeriesKind::Point3D) s.Kind = SeriesKind::Point;
    for (ChartPoint &p : s.Points) {
      const double x = p.X * std::cos(a) - p.Z * std::sin(a);
      const double depth = p.X * std::sin(a) + p.Z * std::cos(a);
      const double y = p.Y * std::cos(e) - depth * std::sin(e);
      p.X = x;
      p.Y = y;
      p.Z = 0;
    }
  }
  // Projected positions have no unit: no tick labels. The walls are the frame and grid of the
  // projected plane on the chart's colour; without them the map stands on white, unframed.
  const bool walls = chart.View.Walls;
  for (AxisSide side : {AxisSide::Left, AxisSide::Bottom}) {
    ChartAxis &axis = flat.Axis(side);
    // Both axes are ranged from the projected points, because fixed limits set for the model's own
    // coordinates would not match them.
    axis.Automatic = true;
    axis.Labels = false;
    axis.Visible = walls;
    axis.Grid = walls;
  }
  if (!walls) flat.Background = ChartWhite;
  return flat;
}

namespace {

// A chart laid out at `size` in a scene of its own.
struct SceneChart {
  explicit SceneChart(const ChartModel &model, QSize size) {
    // The scene owns the chart once it is added, so the pointer is never deleted here. With
    // animation off, the first render shows the finished layout.
    Chart = new QChart;
    Chart->setAnimationOptions(QChart::NoAnimation);
    Scene.addItem(Chart);
    Chart->setGeometry(QRectF(QPointF(), QSizeF(size)));
    BuildQtChart(*Chart, Flattened(model));
    Chart->setGeometry(QRectF(QPointF(), QSizeF(size)));
    // PlaceLegend works from the chart's current size, so it runs after the geometry is set.
    PlaceLegend(*Chart, model.Legend);
    // Lay out everything before the first paint.
    QApplication::processEvents();
    Scene.setSceneRect(QRectF(QPointF(), QSizeF(size)));
  }
  QGraphicsScene Scene;
  QChart *Chart = nullptr;
};

QSize Usable(QSize size) {
  // An invalid or empty size falls back to the default, e.g. QSize(0, 300) is empty and becomes
  // DefaultChartSize.
  return size.isValid() && !size.isEmpty() ? size : DefaultChartSize;
}

QString TitleOf(const ChartModel &chart) {
  // The title lines are joined with spaces, e.g. "Results" and "Run 2" give "Results Run 2".
  QStringList lines;
  for (const std::string &line : chart.Title) lines << ChartText(line);
  return lines.join(' ');
}

}  // namespace

void PaintChart(QPainter &painter, const ChartModel &chart, const QRectF &target) {
  // The chart is laid out at the target's own size, so the target decides the layout and not only
  // the scale; the white fill lies under the rendered scene.
  const QSize size = target.size().toSize();
  SceneChart scene(chart, Usable(size));
  painter.fillRect(target, Qt::white);
  scene.Scene.render(&painter, target, scene.Scene.sceneRect());
}

QImage RenderChartImage(const ChartModel &chart, QSize size) {
  size = Usable(size);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  PaintChart(painter, chart, QRectF(QPointF(), QSizeF(size)));
  return image;
}

QByteArray ChartSvg(const ChartModel &chart, QSize size) {
  size = Usable(size);
  SvgPaintDevice device(size, TitleOf(chart));
  {
    // The painter lives in its own block, so it has ended before the SVG text is taken from the
    // device.
    QPainter painter(&device);
    if (chart.Kind == ChartKind::Map3D) {
      // A three-dimensional map goes in as its picture.
      painter.drawImage(QPointF(), RenderChartImage(chart, size));
    } else {
      PaintChart(painter, chart, QRectF(QPointF(), QSizeF(size)));
    }
  }
  return device.Svg();
}

namespace {

void WritePdf(const ChartModel &chart, const QString &fileName, QSize size) {
  QPdfWriter writer(fileName);
  writer.setTitle(TitleOf(chart));
  writer.setCreator("Kelvanor");
  // The page is set in points while the writer draws at 96 dots per inch, so an 800 × 560 chart
  // gives a page of about 1067 × 747 device units, and the 2D chart is laid out at that size.
  writer.setResolution(96);
  writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
  writer.setPageMargins(QMarginsF());
  QPainter painter;
  if (!painter.begin(&writer))
    throw std::runtime_error("\"" + fileName.toStdString() + "\" cannot be written.");
  // Without margins the page rectangle is the whole sheet, so the chart fills it.
  const QRectF page(QPointF(), QSizeF(writer.width(), writer.height()));
  if (chart.Kind == ChartKind::Map3D)
    painter.drawImage(page, RenderChartImage(chart, size));
  else
    PaintChart(painter, chart, page);
  painter.end();
}

}  // namespace

void WriteChartPicture(const ChartModel &chart, const std::string &fileName, ChartFileForm form,
                       QSize size) {
  size = Usable(size);
  const QString name = QString::fromStdString(fileName);
  switch (form) {
    // The chart file form writes the model itself; the size plays no part.
    case ChartFileForm::Klx:
      WriteChartFile(fileName, chart);
      return;
    case ChartFileForm::Png:
    case ChartFileForm::Bmp:
      // QImage::save reports failure with false, which becomes the exception.
      if (!RenderChartImage(chart, size).save(name, form == ChartFileForm::Png ? "PNG" : "BMP"))
        throw std::runtime_error("\"" + fileName + "\" cannot be written.");
      return;
    case ChartFileForm::Svg: {
      QFile file(name);
      const QByteArray svg = ChartSvg(chart, size);
      // A short write counts as a failure just like a file that cannot be opened.
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(svg) != svg.size())
        throw std::runtime_error("\"" + fileName + "\" cannot be written.");
      return;
    }
    case ChartFileForm::Pdf:
      WritePdf(chart, name, size);
      return;
  }
}

void RegisterQtChartPictureWriter() {
  RegisterChartPictureWriter(
      [](const ChartModel &chart, const std::string &fileName, ChartFileForm form) {
        // The batch mode has no application object: pictures are drawn on the offscreen
        // platform, which needs no display.
        if (!QApplication::instance()) {
          // QApplication keeps argc and argv, so they are static and outlive the application,
          // which is made once, on the first picture.
          static int argc = 1;
          static char name[] = "kelvanor";
          static char *argv[] = {name, nullptr};
          // A platform already chosen in the environment is kept; only an unset one becomes
          // "offscreen".
          if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
          static QApplication application(argc, argv);
        }
        WriteChartPicture(chart, fileName, form);
      });
}

void CopyChartAsBitmap(const ChartModel &chart, QSize size) {
  QApplication::clipboard()->setImage(RenderChartImage(chart, size));
}

void CopyChartAsSvg(const ChartModel &chart, QSize size) {
  // The clipboard takes ownership of the MIME data. The image goes in too, so programs that read
  // no SVG still get a picture.
  auto *data = new QMimeData;
  data->setData("image/svg+xml", ChartSvg(chart, size));
  data->setImageData(RenderChartImage(chart, size));
  QApplication::clipboard()->setMimeData(data);
}

void PrintChartOnPrinter(const ChartModel &chart, QPrinter &printer, QSize shownSize) {
  shownSize = Usable(shownSize);
  QPainter painter;
  // A printer that cannot be started is left without output or message.
  if (!painter.begin(&printer)) return;
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  // The page is the printable area, placed at the painter's origin. Example: a 1000 × 800 page
  // gives an inner area 900 × 720 at (50, 40); an 800 × 560 chart fits it at scale 1.125, as 900 ×
  // 630.
  const QRectF full(QPointF(), page.size());
  // 5 % margins on every side; the chart keeps the shape it has on the screen.
  const QRectF inner = full.adjusted(full.width() * 0.05, full.height() * 0.05,
                                     -full.width() * 0.05, -full.height() * 0.05);
  QSizeF fitted = QSizeF(shownSize).scaled(inner.size(), Qt::KeepAspectRatio);
  const QRectF target(inner.topLeft(), fitted);
  // Charts are laid out at their shown size and scaled, so texts keep their proportions.
  painter.save();
  painter.translate(target.topLeft());
  // The chart is drawn at its shown size and this transform enlarges it to the fitted rectangle.
  painter.scale(target.width() / shownSize.width(), target.height() / shownSize.height());
  if (chart.Kind == ChartKind::Map3D)
    painter.drawImage(QPointF(), RenderChartImage(chart, shownSize));
  else
    PaintChart(painter, chart, QRectF(QPointF(), QSizeF(shownSize)));
  painter.restore();
  painter.end();
}

void PrintChartPreview(QWidget *parent, const ChartModel &chart, QSize shownSize) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog preview(&printer, parent);
  // The lambda holds the chart and size by reference; that is sound because exec blocks until the
  // dialog is gone.
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, parent,
                   [&](QPrinter *p) { PrintChartOnPrinter(chart, *p, shownSize); });
  preview.exec();
}

namespace {

const QStringList &SaveFilters() {
  // The filter order must match FilterForms, since a filter's index picks its form there.
  static const QStringList filters = {"Kelvanor Chart (*.KLX)", "PNG picture (*.PNG)",
                                      "Windows Bitmap (*.BMP)", "SVG picture (*.SVG)",
                                      "PDF document (*.PDF)"};
  return filters;
}

constexpr ChartFileForm FilterForms[] = {ChartFileForm::Klx, ChartFileForm::Png, ChartFileForm::Bmp,
                                         ChartFileForm::Svg, ChartFileForm::Pdf};

}  // namespace

QString SaveChartAs(const ChartModel &chart, const QString &chosenName, int filterIndex,
                    QSize shownSize) {
  // An index outside 0..4, such as -1 for a filter not in the list, is clamped, so -1 means the
  // chart file form.
  const ChartFileForm filterForm = FilterForms[std::clamp(filterIndex, 0, 4)];
  QString name = chosenName;
  // A name without extension gets the chosen filter's.
  if (QFileInfo(name).suffix().isEmpty()) name += ChartFormExtension(filterForm);
  const QFileInfo info(name);
  if (!info.absoluteDir().exists())
    throw std::runtime_error("The folder \"" + info.absolutePath().toStdString() +
                             "\" does not exist.");
  // A recognised extension wins over the filter: "plot.png" chosen with the PDF filter is written
  // as PNG. Only an unknown extension falls back to the filter's form.
  const ChartFileForm form = ChartFormForPath(name.toStdString()).value_or(filterForm);
  WriteChartPicture(chart, name.toStdString(), form, shownSize);
  return name;
}

QString SaveChartToDisk(QWidget *parent, const ChartModel &chart, QSize shownSize) {
  QFileDialog dialog(parent, "Save chart");
  dialog.setObjectName("SaveChartDialog1");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(SaveFilters());
  dialog.setOption(QFileDialog::DontUseNativeDialog, false);
  // The dialog asks before overwriting; the extension rule is ours, so the dialog adds none.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // indexOf gives -1 for a filter not in the list; SaveChartAs clamps it.
  const int filter = static_cast<int>(SaveFilters().indexOf(dialog.selectedNameFilter()));
  try {
    return SaveChartAs(chart, dialog.selectedFiles().front(), filter, shownSize);
  } catch (const std::exception &e) {
    // Failures end here as a message, so the caller only sees an empty name.
    QMessageBox::critical(parent, "Save chart", QString::fromStdString(e.what()));
  }
  return {};
}

}  // namespace kelvanor::cluster::ui

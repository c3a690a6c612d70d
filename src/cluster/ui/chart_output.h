#pragma once

// Pictures, clipboard, printing and saving of any chart of the program, drawn from its model.
// Two-dimensional charts are drawn as vectors into SVG and PDF; a three-dimensional map is
// rendered to an image first and that image goes into the SVG or PDF.

#include <QImage>
#include <QSize>
#include <string>

#include "cluster/chart_model.h"
#include "cluster/chart_saving.h"

class QPainter;
class QPrinter;
class QWidget;

namespace kelvanor::cluster::ui {

// The size pictures take when no shown size is known.
inline constexpr QSize DefaultChartSize{800, 560};

// A three-dimensional map drawn flat: its points turned by the view's rotation and elevation and
// projected on the screen plane (a two-dimensional map without tick labels, framed and gridded on
// the chart's colour while the view shows walls, on white without them); any other chart as it
// is. Pictures, copies and prints of a three-dimensional map are drawn through it, and so are the
// map windows where no OpenGL context can be made.
ChartModel Flattened(const ChartModel &chart);

// The chart drawn on a white background at `size`.
QImage RenderChartImage(const ChartModel &chart, QSize size = DefaultChartSize);
// Draws the chart into `target` (inside the painter's current device coordinates).
void PaintChart(QPainter &painter, const ChartModel &chart, const QRectF &target);
// The chart as SVG text.
QByteArray ChartSvg(const ChartModel &chart, QSize size = DefaultChartSize);

// Writes a picture (PNG, BMP, SVG, PDF) of the chart; throws std::runtime_error on failure. This
// is the writer the GUI registers for the batch mode (RegisterQtChartPictureWriter).
void WriteChartPicture(const ChartModel &chart, const std::string &fileName, ChartFileForm form,
                       QSize size = DefaultChartSize);
void RegisterQtChartPictureWriter();

// "Copy as bitmap": the chart drawn on white as an image on the clipboard.
void CopyChartAsBitmap(const ChartModel &chart, QSize size = DefaultChartSize);
// "Copy as SVG": the SVG text ("image/svg+xml") and the image.
void CopyChartAsSvg(const ChartModel &chart, QSize size = DefaultChartSize);

// Draws the chart on a printer's page: 5 % margins on every side, on white, keeping its aspect.
void PrintChartOnPrinter(const ChartModel &chart, QPrinter &printer, QSize shownSize);
// The print preview dialog on the chart; returns when the dialog closes.
void PrintChartPreview(QWidget *parent, const ChartModel &chart, QSize shownSize);

// The save dialog of every chart: "Kelvanor Chart (*.KLX)", "PNG picture (*.PNG)", "Windows
// Bitmap (*.BMP)", "SVG picture (*.SVG)", "PDF document (*.PDF)"; asks before overwriting; a name
// without extension gets the chosen filter's. Returns the file written, empty when cancelled or
// failed (a failure is shown to the user).
QString SaveChartToDisk(QWidget *parent, const ChartModel &chart, QSize shownSize);
// The same without the dialog, for a name already chosen and the filter index (0..4) it came
// from; the extension rule applies. Returns the file written; throws std::runtime_error.
QString SaveChartAs(const ChartModel &chart, const QString &chosenName, int filterIndex,
                    QSize shownSize);

}  // namespace kelvanor::cluster::ui

#include "output/ui/grid_printer.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace kelvanor::output::ui {

namespace {

QFont Font(const GridPrintSettings &settings, double pixelHeight, bool bold) {
  QFont font(settings.FontFamily);
  font.setPixelSize(std::max(1, static_cast<int>(pixelHeight + 0.5)));
  font.setBold(bold);
  return font;
}

}  // namespace

OrientationKeeper::OrientationKeeper(QPrinter &printer)
    : Printer(printer), Saved(static_cast<int>(printer.pageLayout().orientation())) {}

OrientationKeeper::~OrientationKeeper() {
  Printer.setPageOrientation(static_cast<QPageLayout::Orientation>(Saved));
}

PrintLayout GridPrinter::LayoutOn(QPrinter &printer) const {
  PrintLayoutInput input;
  input.PageWidth = printer.width();
  input.PageHeight = printer.height();
  input.DeviceUnitsPerPixel = printer.logicalDpiX() / 96.0;
  for (int w : Widths) input.ColumnWidths.push_back(w);
  input.RowHeight = Settings.RowHeight;
  input.HeaderSpace = Settings.HeaderSpace;
  input.FooterSpace = Settings.FooterSpace;
  input.RowCount = Model.rowCount();
  input.FitToWidth = Settings.FitToWidth;
  input.MinimumScale = Settings.MinimumScale;
  input.TitleWidth = [&](double height) {
    const QFontMetricsF metrics(Font(Settings, height, true), &printer);
    return metrics.horizontalAdvance(Settings.Title);
  };
  return ComputePrintLayout(input);
}

PrintLayout GridPrinter::Prepare(QPrinter &printer) const {
  printer.setDocName(Settings.JobName);
  printer.setPageOrientation(Settings.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  return LayoutOn(printer);
}

int GridPrinter::Print(QPrinter &printer, int fromPage, int toPage, app::UserInterface *ui) const {
  const PrintLayout layout = LayoutOn(printer);
  const int first = fromPage > 0 ? std::min(fromPage, layout.PageCount) : 1;
  const int last = toPage > 0 ? std::min(toPage, layout.PageCount) : layout.PageCount;
  QPainter painter;
  if (!painter.begin(&printer)) return 0;
  const double s = layout.Scale;
  const double pageWidth = printer.width();
  const double pageHeight = printer.height();
  const double rowHeight = Settings.RowHeight * s;
  const double gridTop = Settings.HeaderSpace * s;
  const int modelColumns = Model.columnCount();
  auto widthOf = [&](int c) {
    return (c < static_cast<int>(Widths.size()) ? Widths[static_cast<std::size_t>(c)] : 70) * s;
  };
  // The grid columns of the page being printed (the band's, after the first column) and their
  // left edges.
  std::vector<int> shown;
  std::vector<double> left;
  auto chooseBand = [&](int page) {
    shown.clear();
    left.assign(1, 0);
    const auto &[first, last] = layout.Bands[std::size_t(BandOfPage(layout, page))];
    if (modelColumns > 0) shown.push_back(0);
    for (int c = std::max(first, 1); c <= last && c < modelColumns; ++c) shown.push_back(c);
    for (int c : shown) left.push_back(left.back() + widthOf(c));
  };
  int columns = 0;
  double gridWidth = 0;
  const QFont cellFont = Font(Settings, Settings.FontHeight * s, false);
  const QFont headerFont = Font(Settings, Settings.FontHeight * s, true);
  const QFont titleFont = Font(Settings, layout.TitleHeight, true);
  const QString stamp = QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss");
  const double pad = 2 * s;
  int printed = 0;
  if (ui) ui->BeginStoppable();
  for (int page = first; page <= last; ++page) {
    if (ui) {
      ui->ShowStatus("Printing page " + std::to_string(page) + " of " +
                     std::to_string(layout.PageCount));
      ui->ProcessPendingMessages();
      if (ui->StopRequested) break;
    }
    if (printed > 0) printer.newPage();
    chooseBand(page);
    columns = static_cast<int>(shown.size());
    gridWidth = left.back();
    // The title, centred in the header space.
    painter.setPen(Qt::black);
    painter.setFont(titleFont);
    painter.drawText(
        QRectF(0, gridTop * 0.25 - layout.TitleHeight * 0.5, pageWidth, gridTop * 0.75),
        Qt::AlignHCenter | Qt::AlignVCenter, Settings.Title);
    // The header row, black on silver, then the page's rows.
    const int firstRow = FirstRowOfPage(layout, page);
    const int rows = std::min(layout.RowsPerPage, Model.rowCount() - firstRow);
    auto drawRow = [&](double top, auto textOf, auto alignOf) {
      for (int i = 0; i < columns; ++i) {
        const int c = shown[static_cast<std::size_t>(i)];
        const QRectF cell(left[static_cast<std::size_t>(i)], top,
                          left[static_cast<std::size_t>(i) + 1] - left[static_cast<std::size_t>(i)],
                          rowHeight);
        painter.setPen(QPen(QColor(128, 128, 128), 0));
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        painter.save();
        painter.setClipRect(cell.adjusted(pad, 0, -pad, 0));
        painter.drawText(cell.adjusted(pad, 0, -pad, 0), alignOf(c) | Qt::TextSingleLine,
                         textOf(c));
        painter.restore();
      }
    };
    painter.setFont(headerFont);
    painter.fillRect(QRectF(0, gridTop, gridWidth, rowHeight), QColor(192, 192, 192));
    drawRow(
        gridTop,
        [&](int c) { return Model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); },
        [](int) { return int(Qt::AlignCenter); });
    painter.setFont(cellFont);
    for (int r = 0; r < rows; ++r) {
      const int row = firstRow + r;
      drawRow(
          gridTop + (r + 1) * rowHeight,
          [&](int c) { return Model.data(Model.index(row, c), Qt::DisplayRole).toString(); },
          [&](int c) {
            const QVariant a = Model.data(Model.index(row, c), Qt::TextAlignmentRole);
            return a.isValid() ? a.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
          });
    }
    painter.setPen(QPen(Qt::black, 2 * s));
    painter.drawRect(QRectF(0, gridTop, gridWidth, (rows + 1) * rowHeight));
    // The footer.
    painter.setPen(Qt::black);
    painter.setFont(cellFont);
    const QRectF footer(0, pageHeight - Settings.FooterSpace * s * 0.6, pageWidth,
                        Settings.FooterSpace * s * 0.5);
    painter.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter,
                     QString("page %1/%2").arg(page).arg(layout.PageCount));
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, stamp);
    ++printed;
  }
  painter.end();
  if (ui) {
    ui->EndStoppable();
    ui->ShowStatus("");
  }
  return printed;
}

}  // namespace kelvanor::output::ui

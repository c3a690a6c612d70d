#include "output/ui/result_grid_print.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>

#include "app/ui/qt_user_interface.h"

namespace kelvanor::output::ui {

namespace {

constexpr double SmallestScale = 0.6;

}  // namespace

GridPrintSettings WordCountPrintSettings() {
  GridPrintSettings settings;
  settings.JobName = "Kelvanor Word count";
  settings.Landscape = false;
  settings.MinimumScale = SmallestScale;
  return settings;
}

GridPrintSettings CrosstabPrintSettings() {
  GridPrintSettings settings;
  settings.JobName = "Kelvanor Crosstab";
  settings.Landscape = true;
  settings.MinimumScale = SmallestScale;
  return settings;
}

int PrintResultGrid(const QTableView &view, GridPrintSettings settings, const std::string &title,
                    app::UserInterface &ui, QPrinter &device, const PrinterChoice &choose,
                    QWidget *parent) {
  const std::optional<std::string> edited = ui.InputBox("Print title", "Title:", title);
  if (!edited || !view.model()) return 0;
  settings.Title = app::ui::ToQt(*edited);
  std::vector<int> widths;
  for (int column = 0; column < view.model()->columnCount(); ++column)
    widths.push_back(view.columnWidth(column));
  const GridPrinter printer(*view.model(), widths, settings);
  OrientationKeeper keep(device);
  const PrintLayout layout = printer.Prepare(device);
  device.setPrintRange(QPrinter::AllPages);
  if (choose) {
    if (!choose(device, layout.PageCount)) return 0;
  } else {
    QPrintDialog dialog(&device, parent);
    dialog.setMinMax(1, layout.PageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted) return 0;
  }
  int from = 0, to = 0;
  if (device.printRange() == QPrinter::PageRange) {
    from = device.fromPage();
    to = device.toPage();
  }
  return printer.Print(device, from, to, &ui);
}

}  // namespace kelvanor::output::ui

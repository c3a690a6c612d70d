#pragma once

// GridPrinter: prints a result grid (any table model: its header row and cells as displayed,
// its column alignment) on a QPrinter, fitted to the page width, with the title centred above
// the grid on every page, the header row black on silver repeated on every page, a border
// around the grid, the page number ("page 1/3") at the bottom centre and the date and time at
// the bottom left. Cells print on one line, clipped to their column as the screen shows them.
// A grid too wide for the smallest scale allowed prints in bands of columns, the first column
// repeated on each band's pages.
// The page arithmetic is ComputePrintLayout (output/print_layout.h).

#include <QFont>
#include <QString>
#include <vector>

#include "app/user_interface.h"
#include "output/print_layout.h"

class QAbstractItemModel;
class QPrinter;

namespace kelvanor::output::ui {

struct GridPrintSettings {
  QString JobName;
  QString Title;
  bool Landscape = true;
  bool FitToWidth = true;
  double MinimumScale = 0;  // see PrintLayoutInput::MinimumScale
  QString FontFamily = "Arial";
  int FontHeight = 12;      // screen pixels, scaled with the grid
  double HeaderSpace = 70;  // screen pixels
  double FooterSpace = 50;
  double RowHeight = 17;
};

class GridPrinter {
 public:
  GridPrinter(const QAbstractItemModel &model, std::vector<int> columnWidths,
              GridPrintSettings settings)
      : Model(model), Widths(std::move(columnWidths)), Settings(std::move(settings)) {}

  // Sets the job name and orientation, and returns the layout on that printer.
  PrintLayout Prepare(QPrinter &printer) const;
  // Prints pages from..to (1-based; 0 for all) of a prepared printer; shows each page in the
  // status panel and stops between pages when Stop is pressed. Returns the pages printed.
  int Print(QPrinter &printer, int fromPage, int toPage, app::UserInterface *ui = nullptr) const;

 private:
  PrintLayout LayoutOn(QPrinter &printer) const;
  const QAbstractItemModel &Model;
  std::vector<int> Widths;
  GridPrintSettings Settings;
};

// Keeps a printer's orientation for a scope: printing changes it, the person's choice returns.
class OrientationKeeper {
 public:
  explicit OrientationKeeper(QPrinter &printer);
  ~OrientationKeeper();
  OrientationKeeper(const OrientationKeeper &) = delete;
  OrientationKeeper &operator=(const OrientationKeeper &) = delete;

 private:
  QPrinter &Printer;
  int Saved;
};

}  // namespace kelvanor::output::ui

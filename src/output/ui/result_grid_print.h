#pragma once

// "Print" for a result grid shown in a table view (the Word count and Crosstab grids): the input
// box "Print title" / "Title:" with the page's title, the print dialog with the page range, then
// the grid through GridPrinter. The printer's orientation is the person's again afterwards.

#include <QString>
#include <functional>
#include <string>

#include "app/user_interface.h"
#include "output/ui/grid_printer.h"

class QPrinter;
class QTableView;
class QWidget;

namespace kelvanor::output::ui {

// Chooses the printer and the page range; false for Cancel. Empty: the print dialog.
using PrinterChoice = std::function<bool(QPrinter &printer, int pageCount)>;

// The layout of the two grids: Word count portrait, Crosstab landscape, both fitted to the page
// width down to 60 % of full size and in bands of columns past that.
GridPrintSettings WordCountPrintSettings();
GridPrintSettings CrosstabPrintSettings();

// Returns the pages printed (0 after Cancel in either box).
int PrintResultGrid(const QTableView &view, GridPrintSettings settings, const std::string &title,
                    app::UserInterface &ui, QPrinter &device, const PrinterChoice &choose,
                    QWidget *parent);

}  // namespace kelvanor::output::ui

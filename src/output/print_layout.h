#pragma once

// The page arithmetic of printing a result grid: the scale that fits the grid to the page width,
// the rows each page holds under the repeated header row, the page count and the title's height.
// Sizes are in the printer's device units; grid sizes in screen pixels.

#include <functional>
#include <utility>
#include <vector>

namespace kelvanor::output {

struct PrintLayoutInput {
  double PageWidth = 0;   // printable width
  double PageHeight = 0;  // printable height
  // Device units per screen pixel at full size (printer resolution / screen resolution).
  double DeviceUnitsPerPixel = 1;
  std::vector<double> ColumnWidths;  // screen pixels
  double RowHeight = 17;             // screen pixels, also the header row's
  double HeaderSpace = 70;           // screen pixels above the grid (the title)
  double FooterSpace = 50;           // screen pixels below it (page number, date)
  int RowCount = 0;                  // rows under the header row
  bool FitToWidth = true;            // shrink the grid to the page width
  // The smallest share of full size the grid shrinks to (0: no limit). A grid that would need
  // less is printed at this size in bands of columns, each band on pages of its own, the first
  // column repeated on every band so that each row is still named.
  double MinimumScale = 0;
  // The width (device units) of the title drawn with a font of the given height (device units).
  std::function<double(double height)> TitleWidth;
};

struct PrintLayout {
  double Scale = 1;     // device units per screen pixel
  int RowsPerPage = 1;  // data rows under the header row of each page
  int PageCount = 1;    // at least one page, also for no row
  int RowPages = 1;     // pages down the rows of each band
  // The columns of each band after the first column: [first, last] (1-based grid columns); one
  // band of every column when the grid fits.
  std::vector<std::pair<int, int>> Bands;
  double TitleHeight = 0;  // device units
  int TitleSteps = 0;      // 15 % reductions applied to the title
};

// The title starts at 75 % of the header space and shrinks by 15 % steps until it is no wider
// than 90 % of the page width (at most 30 steps).
PrintLayout ComputePrintLayout(const PrintLayoutInput &input);

// The first data row (0-based) of page `page` (1-based). Pages go down the rows of the first band,
// then down those of the next.
inline int FirstRowOfPage(const PrintLayout &layout, int page) {
  return ((page - 1) % layout.RowPages) * layout.RowsPerPage;
}
// The band (0-based) page `page` prints.
inline int BandOfPage(const PrintLayout &layout, int page) {
  return (page - 1) / layout.RowPages;
}

}  // namespace kelvanor::output

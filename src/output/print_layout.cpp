/*
 * Works out the printed size and page split of a result grid in one pass. The summed column widths
 * set the scale. A scale below the minimum switches to bands of columns at that minimum. Row
 * height and header and footer space then give the rows per page and the page count. The caller's
 * width measure shrinks the title until it fits.
 */
#include "output/print_layout.h"

#include <algorithm>
#include <cmath>

namespace kelvanor::output {

PrintLayout ComputePrintLayout(const PrintLayoutInput &input) {
  PrintLayout layout;
  double gridWidth = 0;
  for (double w : input.ColumnWidths) gridWidth += w;
  layout.Scale = input.DeviceUnitsPerPixel;
  // Only shrinks the grid, never enlarges it. For example, a 1000-pixel grid at 2 units per pixel
  // on a 1500-unit page gets scale 1.5.
  if (input.FitToWidth && gridWidth > 0 && gridWidth * layout.Scale > input.PageWidth)
    layout.Scale = input.PageWidth / gridWidth;
  const int columns = static_cast<int>(input.ColumnWidths.size());
  const double smallest = input.MinimumScale * input.DeviceUnitsPerPixel;
  if (input.FitToWidth && layout.Scale < smallest && columns > 1) {
    // Bands of columns at the smallest size, each as wide as the page allows beside the first
    // column (at least one column a band, however wide).
    layout.Scale = smallest;
    const double room = input.PageWidth - input.ColumnWidths[0] * layout.Scale;
    int first = 1;
    double used = 0;
    for (int c = 1; c < columns; ++c) {
      const double w = input.ColumnWidths[std::size_t(c)] * layout.Scale;
      // The c > first test starts a band only after it has one column, so a column wider than the
      // room still gets a band of its own.
      if (c > first && used + w > room) {
        layout.Bands.emplace_back(first, c - 1);
        first = c;
        used = 0;
      }
      used += w;
    }
    layout.Bands.emplace_back(first, columns - 1);
  } else {
    layout.Bands.emplace_back(1, std::max(columns - 1, 0));
  }
  const double rowHeight = input.RowHeight * layout.Scale;
  const double header = input.HeaderSpace * layout.Scale;
  const double footer = input.FooterSpace * layout.Scale;
  // One row height is taken off for the header row repeated on each page.
  const double room = input.PageHeight - header - footer - rowHeight;
  layout.RowsPerPage =
      rowHeight > 0 ? std::max(1, static_cast<int>(std::floor(room / rowHeight))) : 1;
  // Ceiling division, e.g. 45 rows at 20 a page give 3 row pages; no rows still give one page.
  layout.RowPages = std::max(1, (input.RowCount + layout.RowsPerPage - 1) / layout.RowsPerPage);
  layout.PageCount = layout.RowPages * static_cast<int>(layout.Bands.size());
  double title = 0.75 * header;
  if (input.TitleWidth)
    while (layout.TitleSteps < 30 && input.TitleWidth(title) > 0.9 * input.PageWidth) {
      title *= 0.85;
      ++layout.TitleSteps;
    }
  layout.TitleHeight = title;
  return layout;
}

}  // namespace kelvanor::output

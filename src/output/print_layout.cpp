#include "output/print_layout.h"

#include <algorithm>
#include <cmath>

namespace kelvanor::output {

PrintLayout ComputePrintLayout(const PrintLayoutInput &input) {
  PrintLayout layout;
  double gridWidth = 0;
  for (double w : input.ColumnWidths) gridWidth += w;
  layout.Scale = input.DeviceUnitsPerPixel;
  if (input.FitToWidth && gridWidth > 0 && gridWidth * layout.Scale > input.PageWidth)
    layout.Scale = input.PageWidth / gridWidth;
  const double rowHeight = input.RowHeight * layout.Scale;
  const double header = input.HeaderSpace * layout.Scale;
  const double footer = input.FooterSpace * layout.Scale;
  const double room = input.PageHeight - header - footer - rowHeight;
  layout.RowsPerPage =
      rowHeight > 0 ? std::max(1, static_cast<int>(std::floor(room / rowHeight))) : 1;
  layout.PageCount = std::max(1, (input.RowCount + layout.RowsPerPage - 1) / layout.RowsPerPage);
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

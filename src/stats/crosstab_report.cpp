#include "stats/crosstab_report.h"

#include "stats/crosstab_grid.h"
#include "stats/crosstab_rules.h"

namespace kelvanor::stats {

bool CrosstabMatrixSection::Available(const output::ReportContext &context) const {
  return context.Session.Crosstab.TableBuilt;
}

void CrosstabMatrixSection::Stream(output::LineSink &sink,
                                   const output::ReportContext &context) const {
  const CrosstabGrid grid(context.Session, context.Options);
  output::GridCells cells;
  cells.Rows = grid.RowCount();
  cells.Columns = grid.ColumnCount();
  cells.Text = [&grid](int row, int column) { return grid.Text(row, column); };
  output::AppendGridSection(sink, " " + CrosstabDescription(context.Options, context.Session),
                            cells);
}

}  // namespace kelvanor::stats

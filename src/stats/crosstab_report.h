#pragma once

// The report's crosstabulation section: the Crosstab grid as shown, titled " " + "Tabulate" item +
// " by " + "W&ith:" item + " sorted by " + "Sort by" item + " (" + display item + ")". Offered
// only while a complete table is built.

#include "output/report_writer.h"

namespace kelvanor::stats {

class CrosstabMatrixSection : public output::ReportSection {
 public:
  int Order() const override { return 30; }
  std::string Caption() const override { return "Current crosstabulation matrix:"; }
  bool Available(const output::ReportContext &context) const override;
  void Stream(output::LineSink &sink, const output::ReportContext &context) const override;
};

}  // namespace kelvanor::stats

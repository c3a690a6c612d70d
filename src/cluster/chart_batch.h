#pragma once

// The chart of crosstab rows in batch mode: --chart FILE charts rows of the crosstab that
// --crosstab built, as "Chart selected rows" does, and saves the chart in the form the extension
// names. --chart-items A,B,... names the rows by item text (default: the first ten rows as
// shown), --line-chart chooses the line form and --exchange exchanges the variables once (before
// the line form, as the window applies the line form to the new series).

#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "cluster/chart_model.h"

namespace kelvanor::cluster {

struct ChartBatchArguments {
  std::string File;                               // --chart FILE
  std::optional<std::vector<std::string>> Items;  // --chart-items A,B,...
  bool Line = false;                              // --line-chart
  bool Exchange = false;                          // --exchange
  bool Any() const { return !File.empty() || Items || Line || Exchange; }
};

// Whether `name` is one of these options, and whether it takes a value.
bool IsChartBatchOption(const std::string &name);
bool ChartBatchOptionTakesValue(const std::string &name);
// Stores an option; false with a message for an empty file name or item list.
bool TakeChartBatchOption(const std::string &name, const std::string &value,
                          ChartBatchArguments &arguments, std::string &error);
// The usage problem of the chart options once all are read (empty when none): the chart options
// without --chart, --chart without --crosstab, a file whose extension names no form.
std::string ChartBatchUsageProblem(const ChartBatchArguments &arguments, bool crosstabGiven);
// The problem of charting against "W&ith:" as chosen (empty when charts are offered).
std::string ChartBatchWithProblem(const app::Session &session, const app::Options &options);

enum class ChartBatchOutcome { Saved, Usage, Failed };
// Charts the rows of the crosstab the session holds and saves the chart to `path`; messages go
// to `error`.
ChartBatchOutcome RunChartBatch(const app::Session &session, const app::Options &options,
                                const ChartBatchArguments &arguments, const std::string &path,
                                std::string &error);
// The chart RunChartBatch saves (throws ChartBuildError, or std::invalid_argument for an item
// that is not a row).
ChartModel BatchChart(const app::Session &session, const app::Options &options,
                      const ChartBatchArguments &arguments);

}  // namespace kelvanor::cluster

#include "cluster/chart_batch.h"

#include <stdexcept>

#include "cluster/chart_rows.h"
#include "cluster/chart_saving.h"
#include "stats/crosstab_grid.h"
#include "stats/crosstab_rules.h"

namespace kelvanor::cluster {
namespace {

constexpr int DefaultChartRows = 10;

std::vector<std::string> SplitItems(const std::string &value) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = value.find(',', start);
    items.push_back(value.substr(start, comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

}  // namespace

bool IsChartBatchOption(const std::string &name) {
  return name == "--chart" || name == "--chart-items" || name == "--line-chart" ||
         name == "--exchange";
}

bool ChartBatchOptionTakesValue(const std::string &name) {
  return name == "--chart" || name == "--chart-items";
}

bool TakeChartBatchOption(const std::string &name, const std::string &value,
                          ChartBatchArguments &arguments, std::string &error) {
  if (name == "--line-chart") {
    arguments.Line = true;
  } else if (name == "--exchange") {
    arguments.Exchange = true;
  } else if (value.empty()) {
    error = "option " + name + (name == "--chart" ? " needs a file name" : " needs item texts");
    return false;
  } else if (name == "--chart") {
    arguments.File = value;
  } else {
    arguments.Items = SplitItems(value);
  }
  return true;
}

std::string ChartBatchUsageProblem(const ChartBatchArguments &arguments, bool crosstabGiven) {
  if (!arguments.Any()) return {};
  if (arguments.File.empty()) return "--chart-items, --line-chart and --exchange need --chart";
  if (!crosstabGiven) return "--chart charts rows of the crosstab: it needs --crosstab";
  if (!ChartFormForPath(arguments.File))
    return "--chart \"" + arguments.File +
           "\" names no chart form; the extension must be .KLX, .PNG, .BMP, .SVG or .PDF";
  return {};
}

std::string ChartBatchWithProblem(const app::Session &session, const app::Options &options) {
  if (stats::ChartEnabled(options, session)) return {};
  return "--chart needs a crosstab variable or \"<variables>\" as the --crosstab item";
}

ChartModel BatchChart(const app::Session &session, const app::Options &options,
                      const ChartBatchArguments &arguments) {
  const stats::CrosstabGrid grid(session, options);
  std::vector<int> rows;
  if (arguments.Items) {
    for (const std::string &item : *arguments.Items) {
      int found = -1;
      for (int r = 1; r < grid.RowCount() && found < 0; ++r)
        if (grid.Item(r) == item) found = r - 1;
      if (found < 0)
        throw std::invalid_argument("--chart-items: \"" + item + "\" is not a row of the crosstab");
      rows.push_back(found);
    }
  } else {
    for (int r = 0; r < std::min(DefaultChartRows, grid.RowCount() - 1); ++r) rows.push_back(r);
  }
  ChartModel chart = ChartOfRows(stats::ChartRequestFor(session, options, rows),
                                 IsPercentDisplay(stats::DisplayStatText(options, session)));
  if (arguments.Exchange) ExchangeVariables(chart);
  if (arguments.Line) SetLineForm(chart, true);
  return chart;
}

ChartBatchOutcome RunChartBatch(const app::Session &session, const app::Options &options,
                                const ChartBatchArguments &arguments, const std::string &path,
                                std::string &error) {
  ChartModel chart;
  try {
    chart = BatchChart(session, options, arguments);
  } catch (const std::invalid_argument &e) {
    error = e.what();
    return ChartBatchOutcome::Usage;
  } catch (const std::exception &e) {
    error = e.what();
    return ChartBatchOutcome::Failed;
  }
  try {
    SaveChartFile(chart, path, *ChartFormForPath(path));
  } catch (const std::exception &e) {
    error = e.what();
    return ChartBatchOutcome::Failed;
  }
  return ChartBatchOutcome::Saved;
}

}  // namespace kelvanor::cluster

#pragma once

// The chart file ("*.KLX"): one record a line, fields separated by TAB, lines ended by CR LF
// (LF accepted), text in code page 1252, numbers in the general number text ("." as separator,
// up to 15 significant digits). docs/chart-file.md describes every record. The first line is
// "KELVANOR CHART<TAB>1".
//
// Policy for malformed input: unknown record names are skipped, so that a later version may add
// records; everything else that does not fit (a missing or different first line, an unknown
// version, a field that does not parse, a missing field, a "Point" or "SeriesLook" before any
// "Series", a line over 64 KB, more than 10 million points) is refused with a ChartFileError
// whose message names the file, the line and the reason. Nothing is kept of a refused file.

#include <stdexcept>
#include <string>
#include <string_view>

#include "cluster/chart_model.h"

namespace kelvanor::cluster {

class ChartFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr int ChartFileVersion = 1;
constexpr std::size_t ChartFileMaxLine = 64 * 1024;
constexpr std::size_t ChartFileMaxPoints = 10'000'000;

// The text of the chart file for `chart`.
std::string ChartFileText(const ChartModel &chart);
// Reads a chart file's text; `fileName` only names the file in messages.
ChartModel ParseChartFile(std::string_view text, const std::string &fileName);

// Writes the chart file through a temporary file renamed over the old one.
void WriteChartFile(const std::string &fileName, const ChartModel &chart);
// Reads a chart file; a file that cannot be read throws ChartFileError as well.
ChartModel ReadChartFile(const std::string &fileName);

}  // namespace kelvanor::cluster

// Reads a chart file held in memory and, when it reads, writes it again and reads that back: the
// second reading must give the same chart. A refused file is the expected answer to bad input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cluster/chart_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace kelvanor::cluster;
  ChartModel chart;
  try {
    chart = ParseChartFile(std::string_view(reinterpret_cast<const char *>(data), size), "fuzz");
  } catch (const ChartFileError &) {
    return 0;
  }
  // Texts may lose a TAB or line end they cannot hold and numbers keep 15 digits: the text of
  // the second reading is what must not change.
  const std::string once = ChartFileText(chart);
  const std::string twice = ChartFileText(ParseChartFile(once, "fuzz"));
  if (once != twice) std::abort();
  return 0;
}

#pragma once

// Saving a chart in the form its file name asks for. A chart file needs nothing but this
// library; pictures need Qt, so the GUI library registers a picture writer at program start and
// the batch mode calls it through here.

#include <functional>
#include <optional>
#include <string>

#include "cluster/chart_model.h"

namespace kelvanor::cluster {

enum class ChartFileForm { Klx, Png, Bmp, Svg, Pdf };

// The form an extension names (".KLX", ".PNG", ".BMP", ".SVG", ".PDF", any case); nothing for
// another extension or none.
std::optional<ChartFileForm> ChartFormForPath(const std::string &fileName);
// ".KLX", ".PNG", ...
const char *ChartFormExtension(ChartFileForm form);

// Draws `chart` into `fileName` as a picture of the given form (never Klx); throws
// std::runtime_error with a readable message on failure.
using ChartPictureWriter =
    std::function<void(const ChartModel &chart, const std::string &fileName, ChartFileForm form)>;
void RegisterChartPictureWriter(ChartPictureWriter writer);
bool ChartPictureWriterRegistered();

// Writes the chart file or calls the registered picture writer; throws std::runtime_error when
// a picture is asked for and no writer is registered.
void SaveChartFile(const ChartModel &chart, const std::string &fileName, ChartFileForm form);

}  // namespace kelvanor::cluster

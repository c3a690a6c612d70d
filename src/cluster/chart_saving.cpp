/*
 * Works out a chart's file form from the extension of its file name and saves the chart in that
 * form. The chart file form is written directly. Every other form goes through one picture writer,
 * which is held in a function-local static and set beforehand by RegisterChartPictureWriter.
 * Registering again replaces the earlier writer, and saving a picture while none is registered
 * throws.
 */
#include "cluster/chart_saving.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "cluster/chart_file.h"

namespace kelvanor::cluster {
namespace {

// A function-local static exists from its first use, whatever order other statics are set up in;
// it starts as an empty function.
ChartPictureWriter &Writer() {
  static ChartPictureWriter writer;
  return writer;
}

constexpr struct {
  ChartFileForm Form;
  const char *Extension;
} Forms[] = {{ChartFileForm::Klx, ".KLX"},
             {ChartFileForm::Png, ".PNG"},
             {ChartFileForm::Bmp, ".BMP"},
             {ChartFileForm::Svg, ".SVG"},
             {ChartFileForm::Pdf, ".PDF"}};

}  // namespace

// A dot before the last slash belongs to a folder name, so "out.d/chart" has no extension. The
// extension keeps its dot and is upper-cased, so "a.png" matches ".PNG".
std::optional<ChartFileForm> ChartFormForPath(const std::string &fileName) {
  const std::size_t slash = fileName.find_last_of('/');
  const std::size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  std::string extension = fileName.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  for (const auto &f : Forms)
    if (extension == f.Extension) return f.Form;
  return std::nullopt;
}

const char *ChartFormExtension(ChartFileForm form) {
  for (const auto &f : Forms)
    if (f.Form == form) return f.Extension;
  return ".KLX";
}

void RegisterChartPictureWriter(ChartPictureWriter writer) {
  Writer() = std::move(writer);
}

bool ChartPictureWriterRegistered() {
  return static_cast<bool>(Writer());
}

void SaveChartFile(const ChartModel &chart, const std::string &fileName, ChartFileForm form) {
  if (form == ChartFileForm::Klx) {
    WriteChartFile(fileName, chart);
    return;
  }
  if (!Writer())
    throw std::runtime_error("Pictures of charts need the window system; \"" + fileName +
                             "\" was not written.");
  Writer()(chart, fileName, form);
}

}  // namespace kelvanor::cluster

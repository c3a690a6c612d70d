// Printing the keyword-in-context grid: the first 100 pages of a list of a million rows (context
// cells up to 2,000 characters, five crosstab variables; the list of report_bench) printed to a
// PDF file through the grid printer, with the page's own column widths fitted to the list. Prints
// the seconds taken (wall clock and processor) and the number of pages the whole list would take.
// No target: the figure says what a person printing part of a large list waits for.
//
// Usage: kwic_print_widget_bench [rows [pages]]; defaults 1,000,000 and 100.

#include <unistd.h>

#include <QApplication>
#include <QPrinter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "bench_data.h"
#include "kwic/ui/kwic_grid.h"
#include "kwic_bench_list.h"
#include "output/print_layout.h"
#include "output/ui/grid_printer.h"

int main(int argc, char **argv) {
  kelvanor::bench::UseOffscreenPlatform();
  QApplication app(argc, argv);
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int pages = argc > 2 ? std::atoi(argv[2]) : 100;
  const kelvanor::kwic::KwicList list = kelvanor::bench::MakeKwicBenchList(rows);

  // The grid as the page shows it after a search: columns fitted, the contexts sharing the width
  // of a maximised window.
  kelvanor::kwic::ui::TKwicGrid grid(list);
  grid.resize(1280, 800);
  grid.FitColumns();
  grid.ShareContextWidth(1280);
  std::vector<int> widths;
  for (int column = 0; column < grid.Model()->columnCount(); ++column)
    widths.push_back(grid.columnWidth(column));

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kelvanor-print-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path pdf = folder / "kwic.pdf";

  kelvanor::output::ui::GridPrintSettings settings;
  settings.JobName = "Kelvanor Kwic";
  settings.Title = "Key-Word-in-context for ALPHA sorted by Record number";
  const kelvanor::output::ui::GridPrinter printer(*grid.Model(), widths, settings);
  QPrinter device(QPrinter::HighResolution);
  device.setOutputFormat(QPrinter::PdfFormat);
  device.setOutputFileName(QString::fromStdString(pdf.string()));

  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  const kelvanor::output::PrintLayout layout = printer.Prepare(device);
  const int last = std::min(pages, layout.PageCount);
  const int printed = printer.Print(device, 1, last);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  const auto bytes = std::filesystem::exists(pdf) ? std::filesystem::file_size(pdf) : 0;
  std::printf("KWIC grid of %d rows printed to PDF: %d of %d pages\n", rows, last,
              layout.PageCount);
  std::printf("  %.2f s (processor %.2f s), %.1f MB of PDF, printer says %d\n", seconds, cpu,
              static_cast<double>(bytes) / 1e6, printed);
  std::filesystem::remove_all(folder);
  return 0;
}

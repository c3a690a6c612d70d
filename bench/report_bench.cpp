// The report for the host: the keyword-in-context section of a list of a million rows (context
// cells up to 2,000 characters, five crosstab variables) written to a report file. Prints MB of
// report per second and the memory the writing added to the list it reads (peak resident set
// after writing minus the resident set before), against the targets of 50 MB/s and 64 MB.
//
// Usage: report_bench [rows]; default 1,000,000.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_data.h"
#include "kwic/kwic_list.h"
#include "kwic/kwic_report_section.h"
#include "kwic_bench_list.h"
#include "output/report_writer.h"

namespace {

class FileLines : public kelvanor::output::LineSink {
 public:
  explicit FileLines(kelvanor::output::ReportFile &file) : File(file) {}
  void Line(std::string_view line) override {
    Bytes += line.size() + 2;
    File.Line(line);
  }
  kelvanor::output::ReportFile &File;
  unsigned long long Bytes = 0;
};

}  // namespace

int main(int argc, char **argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const kelvanor::kwic::KwicList list = kelvanor::bench::MakeKwicBenchList(rows);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("kelvanor-report-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "KELVANOR.OUT").string();
  const double before = kelvanor::bench::StatusMb("VmRSS");
  const double peakBefore = kelvanor::bench::StatusMb("VmHWM");
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  kelvanor::output::ReportFile file(path);
  FileLines sink(file);
  kelvanor::kwic::WriteKwicSection(sink, list,
                                   "Key-Word-in-context for ALPHA sorted by Record number", false);
  file.Commit();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  const double mb = static_cast<double>(sink.Bytes) / 1e6;
  const double added = kelvanor::bench::StatusMb("VmHWM") > peakBefore
                           ? kelvanor::bench::StatusMb("VmHWM") - before
                           : 0;
  std::printf("KWIC section of %d rows (5 crosstab variables), list %.0f MB\n", rows,
              static_cast<double>(list.MemoryBytes()) / 1e6);
  std::printf("  report %.1f MB in %.2f s: %.1f MB/s (target >= 50)\n", mb, seconds, mb / seconds);
  std::printf(
      "  processor time %.2f s: %.1f MB per processor second (the machine's load shows in "
      "the difference)\n",
      cpu, mb / cpu);
  std::printf("  memory added while writing: %.1f MB (target <= 64)\n", added);
  std::filesystem::remove_all(folder);
  return 0;
}

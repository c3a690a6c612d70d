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
#include <random>
#include <string>

#include "kwic/kwic_list.h"
#include "kwic/kwic_report_section.h"
#include "output/report_writer.h"

namespace {

double StatusMb(const char *key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
  return 0;
}

// Texts of 4,000 characters of words, each holding many occurrences; every row reads 2,000
// characters on either side at most.
kelvanor::kwic::KwicList MakeList(int rows) {
  using namespace kelvanor::kwic;
  KwicList list;
  list.CrossNames = {"AGE", "SEX", "REGION", "GROUP", "YEAR"};
  list.CrossHasLabels = {false, true, true, true, false};
  list.TextVariableNames = {"TEXT"};
  list.Settings.Delimiter = DelimiterNone;
  std::mt19937 random(7);
  const char *words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
  const int rowsPerText = 200;
  const int textCount = (rows + rowsPerText - 1) / rowsPerText;
  for (int t = 0; t < textCount; ++t) {
    KwicText text;
    while (text.Text.size() < 4000) {
      text.Text += words[random() % 8];
      text.Text += random() % 13 == 0 ? "\r\n" : " ";
    }
    text.RecordNumber = static_cast<uint32_t>(t * 3 + 1);
    text.Cross = static_cast<uint32_t>(list.CrossCells.size());
    for (const char *cell : {"34", "Female", "North-west", "Control group", "2026"})
      list.CrossCells.emplace_back(cell);
    list.Texts.push_back(std::move(text));
  }
  for (int r = 0; r < rows; ++r) {
    const uint32_t t = static_cast<uint32_t>(r / rowsPerText);
    const std::string &text = list.Texts[t].Text;
    // A word start near an even spread over the text.
    std::size_t start = 1000 + (static_cast<std::size_t>(r % rowsPerText) * 10);
    while (start < text.size() && text[start - 1] != ' ') ++start;
    std::size_t end = start;
    while (end < text.size() && text[end] != ' ' && text[end] != '\r') ++end;
    KwicRow row;
    row.Text = t;
    row.Start = static_cast<uint32_t>(start);
    row.End = static_cast<uint32_t>(end);
    row.Phrase = KwicRow::NoPhrase;
    row.SearchOrder = static_cast<uint32_t>(r + 1);
    list.Rows.push_back(row);
  }
  return list;
}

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
  const kelvanor::kwic::KwicList list = MakeList(rows);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("kelvanor-report-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "KELVANOR.OUT").string();
  const double before = StatusMb("VmRSS:");
  const double peakBefore = StatusMb("VmHWM:");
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
  const double added = StatusMb("VmHWM:") > peakBefore ? StatusMb("VmHWM:") - before : 0;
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

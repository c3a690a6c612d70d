#pragma once

// What the benchmark programs share: where they find the repository's test data and the corpus,
// their clocks, the machine's load printed beside their figures, the process's memory, and the
// offscreen platform of the widget benchmarks.

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Where the benchmarks find the repository's test data: the given path, else tests/data beside
// the build tree or the working folder.
inline std::filesystem::path FindBenchData(const char *given) {
  namespace fs = std::filesystem;
  if (given) return given;
  std::vector<fs::path> candidates = {"tests/data", "../tests/data", "../../tests/data"};
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) candidates.insert(candidates.begin(), self.parent_path() / "../../tests/data");
  for (const fs::path &c : candidates)
    if (fs::exists(c / "dictionaries/WORDNET.CAT")) return c;
  return "tests/data";
}

namespace kelvanor::bench {

// Wall-clock seconds since `start`.
inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of this thread, and of the whole process (all its threads), in seconds: on
// a loaded machine they show what the code costs apart from the time spent waiting for a
// processor.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The folder of a benchmark's corpus: the given path, else `name` under the temporary folder.
// The counting benchmark's folder is the default, so that the benchmarks on the same corpus
// build it once.
inline std::filesystem::path CorpusFolder(const char *given,
                                          const char *name = "kelvanor-counting-bench") {
  return given ? std::filesystem::path(given) : std::filesystem::temp_directory_path() / name;
}

// The first `fields` fields of /proc/loadavg (the 1-, 5- and 15-minute load averages, then the
// running and total tasks and the last process id), as the kernel writes them; "?" where it
// cannot be read. The machine is shared: every figure is printed beside it.
inline std::string LoadAverage(int fields = 3) {
  std::ifstream in("/proc/loadavg");
  std::string text, field;
  for (int i = 0; i < fields && in >> field; ++i) text += (i ? " " : "") + field;
  return text.empty() ? "?" : text;
}

// A figure of /proc/self/status in kB ("VmRSS": the resident size, "VmHWM": its peak); 0 where
// the line is missing.
inline double StatusKb(std::string_view name) {
  std::ifstream in("/proc/self/status");
  const std::string prefix = std::string(name) + ":";
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return std::strtod(line.c_str() + prefix.size(), nullptr);
  return 0;
}

inline double StatusMb(std::string_view name) {
  return StatusKb(name) / 1024.0;
}

// The widget benchmarks draw on the offscreen platform unless QT_QPA_PLATFORM names another;
// called before the QApplication is made.
inline void UseOffscreenPlatform() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

}  // namespace kelvanor::bench

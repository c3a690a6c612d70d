#pragma once

// Where the benchmarks find the repository's test data: the given path, else tests/data beside
// the build tree or the working folder.

#include <filesystem>
#include <system_error>
#include <vector>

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

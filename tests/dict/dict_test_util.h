#pragma once

// Helpers shared by the dictionary tests: a fresh folder per test under KELVANOR_TEST_OUT and
// whole-file reads and writes.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kelvanor::dict::testing {

inline std::string TestDataPath(const std::string &relative) {
  const char *root = std::getenv("KELVANOR_TEST_DATA");
  return std::string(root ? root : "tests/data") + "/" + relative;
}

// An empty folder named after the running test.
inline std::string FreshFolder() {
  const char *out = std::getenv("KELVANOR_TEST_OUT");
  const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path folder = std::filesystem::path(out ? out : "/tmp") / "dict" /
                                       (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

inline std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string &path, const std::string &data) {
  std::ofstream(path, std::ios::binary) << data;
}

// The file's sha256 as sha256sum prints it; empty when it cannot be read.
inline std::string Sha256(const std::string &path) {
  std::string out;
  if (FILE *pipe = popen(("sha256sum '" + path + "' 2>/dev/null").c_str(), "r")) {
    std::array<char, 128> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    pclose(pipe);
  }
  return out.substr(0, 64);
}

// The lines joined with CR LF after each, as the program writes them.
inline std::string CrLf(const std::vector<std::string> &lines) {
  std::string data;
  for (const std::string &line : lines) data += line + "\r\n";
  return data;
}

// The example tree: FOOD / FRUIT / APPLE* (1), ORANGE (2) / BREAD (1) / ICE_CREAM (1).
inline std::vector<std::string> ExampleTree() {
  return {"FOOD", "\tFRUIT", "\t\tAPPLE* (1)", "\t\tORANGE (2)", "\tBREAD (1)", "\tICE_CREAM (1)"};
}

}  // namespace kelvanor::dict::testing

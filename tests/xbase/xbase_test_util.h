#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kelvanor::xbase::test {

inline std::string DataPath(const std::string &relative) {
  const char *root = std::getenv("KELVANOR_TEST_DATA");
  return std::string(root ? root : "tests/data") + "/" + relative;
}

// A file in a folder of the running test's own: ctest runs tests in parallel processes, and two
// tests writing the same table would meet each other's locks.
inline std::string OutPath(const std::string &name) {
  const char *root = std::getenv("KELVANOR_TEST_OUT");
  const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path folder = std::filesystem::path(root ? root : "/tmp") / "xbase";
  if (info) folder /= std::string(info->test_suite_name()) + "." + info->name();
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}

inline std::string ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteBytes(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace kelvanor::xbase::test

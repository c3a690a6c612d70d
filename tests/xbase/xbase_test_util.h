#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace kelvanor::xbase::test {

inline std::string DataPath(const std::string &relative) {
  const char *root = std::getenv("KELVANOR_TEST_DATA");
  return std::string(root ? root : "tests/data") + "/" + relative;
}

inline std::string OutPath(const std::string &name) {
  const char *root = std::getenv("KELVANOR_TEST_OUT");
  return std::string(root ? root : "/tmp") + "/xbase_" + name;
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

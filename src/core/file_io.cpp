#include "core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kelvanor::core {

namespace {

std::runtime_error FileError(const char *what, const std::string &fileName, int error) {
  return std::runtime_error(std::string(what) + " \"" + fileName + "\": " + std::strerror(error));
}

}  // namespace

bool FileExists(const std::string &fileName) {
  struct stat info {};
  return ::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ReadFileBytes(const std::string &fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw FileError("Cannot open", fileName, errno);
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) throw FileError("Cannot read", fileName, errno);
  return std::move(content).str();
}

std::vector<std::string> SplitTextLines(std::string_view content) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < content.size()) {
    const char c = content[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(content.substr(start, i - start));
      i += (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < content.size()) lines.emplace_back(content.substr(start));
  return lines;
}

std::vector<std::string> ReadTextLines(const std::string &fileName) {
  return SplitTextLines(ReadFileBytes(fileName));
}

void WriteFileReplacing(const std::string &fileName, std::string_view content) {
  static std::atomic<unsigned> counter{0};
  struct stat old {};
  const bool hadOld = ::stat(fileName.c_str(), &old) == 0;

  // A fresh name beside the target: same folder, so the rename cannot cross file systems.
  std::string tempName;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tempName = fileName + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw FileError("Cannot write", fileName, errno);

  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(tempName.c_str());
    throw FileError("Cannot write", fileName, error);
  };
  size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    written += static_cast<size_t>(n);
  }
  if (hadOld && ::fchmod(fd, old.st_mode & 07777) != 0) fail(errno);
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(tempName.c_str());
    throw FileError("Cannot write", fileName, error);
  }
  if (::rename(tempName.c_str(), fileName.c_str()) != 0) {
    const int error = errno;
    ::unlink(tempName.c_str());
    throw FileError("Cannot write", fileName, error);
  }
}

}  // namespace kelvanor::core

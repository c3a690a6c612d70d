/*
 * File helpers over POSIX calls: whole-file reads, line splitting, link following and replacing
 * writes. A write to a regular file goes to a fresh temporary file beside the target, named with
 * the process id. That file is synced, given the old file's mode and renamed over the target, so
 * readers see either the old content or the new. An existing non-regular target, such as a device
 * or pipe, is written in place. ReplacingFileWriter is the streaming form: Write buffers, Commit
 * finishes, and destruction without Commit deletes the temporary file and leaves the target
 * untouched.
 */
#include "core/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>

namespace kelvanor::core {

namespace {

// Messages read like: Cannot open "a.txt": No such file or directory.
std::runtime_error FileError(const char *what, const std::string &fileName, int error) {
  return std::runtime_error(std::string(what) + " \"" + fileName + "\": " + std::strerror(error));
}

}  // namespace

// stat follows links; only regular files count, so directories and devices give false.
bool FileExists(const std::string &fileName) {
  struct stat info {};
  return ::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ReadFileBytes(const std::string &fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError("Cannot open", fileName, errno);
  // Read straight into a string of the file's size; a file that grows meanwhile, or one whose
  // size is not known (a pipe, a device), is read on to its end.
  struct stat info {};
  std::size_t expected = 0;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    expected = static_cast<std::size_t>(info.st_size);
  // One byte beyond the expected size lets a file of exactly that size be read without a resize,
  // with the next read returning 0. Unknown sizes start at 4096.
  std::string content(std::max<std::size_t>(expected + 1, 4096), '\0');
  std::size_t used = 0;
  while (true) {
    // The buffer doubles whenever it is full, so growing or unsized input is read on to its end.
    if (used == content.size()) content.resize(content.size() * 2);
    const ssize_t n = ::read(fd, content.data() + used, content.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw FileError("Cannot read", fileName, error);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  content.resize(used);
  return content;
}

// CR, LF and CRLF each end a line: "a\r\nb\rc\n" gives a, b, c. Empty lines in the middle are
// kept, a final unterminated line is kept, and a trailing terminator adds no empty line.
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

// Follows at most 40 links, then fails with ELOOP. A path that does not exist, or is not a link,
// is returned as it stands.
std::string FollowLinks(const std::string &fileName) {
  std::string path = fileName;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    // Sized from lstat plus one byte, or 256 bytes when lstat reports no size.
    std::string target(std::size_t(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) throw FileError("Cannot follow the link", path, errno);
    target.resize(std::size_t(n));
    // A relative target is resolved against the link's folder: link "/a/b/l" pointing to "x"
    // becomes "/a/b/x".
    if (target.empty() || target.front() != '/') {
      const std::size_t slash = path.find_last_of('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  throw FileError("Cannot follow the link", fileName, ELOOP);
}

std::string RewriteTempName(const std::string &folder, const std::string &prefix,
                            const std::string &target, const std::string &suffix) {
  // For example, folder "/tmp/", target "out.txt", pid 42 and suffix "3" give
  // "/tmp/out.txt.~42-3".
  return folder + prefix + target + ".~" + std::to_string(::getpid()) + "-" + suffix;
}

namespace {

// The process id in a name that RewriteTempName made: the digits after the last ".~", followed
// by "-" and at least one letter or digit up to the end. 0 when the name is not such a name.
pid_t RewritePid(std::string_view name) {
  const std::size_t mark = name.rfind(".~");
  if (mark == std::string_view::npos) return 0;
  std::size_t at = mark + 2;
  long long pid = 0;
  const std::size_t digits = at;
  // The loop stops once the value reaches 2^31; the check below then rejects it, so overlong digit
  // runs cannot overflow.
  while (at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < (1LL << 31))
    pid = pid * 10 + (name[at++] - '0');
  // "out.txt.~42-3" gives 42; "out.txt.~42-", "out.txt.~-3" and "out.txt.~42x3" give 0.
  if (at == digits || at >= name.size() || name[at] != '-' || at + 1 == name.size()) return 0;
  for (std::size_t i = at + 1; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
  return pid > 0 && pid < (1LL << 31) ? pid_t(pid) : 0;
}

}  // namespace

// Each folder is scanned once per process. The mutex guards the shared set when several threads
// write files at the same time.
void RemoveStaleRewrites(const std::string &folder) {
  static std::mutex guard;
  static std::set<std::string> looked;
  {
    std::lock_guard<std::mutex> lock(guard);
    if (!looked.insert(folder).second) return;
  }
  // An empty folder means the current directory, matching the prefix-free names built from it.
  DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent *entry = ::readdir(dir)) {
    const pid_t pid = RewritePid(entry->d_name);
    if (pid == 0 || pid == ::getpid()) continue;
    // Only a process that is gone: one that lives (ours or another user's) may still write.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    stale.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  // Names are collected first and removed after closedir, so the directory is not changed while it
  // is being read. lstat makes sure only regular files are unlinked, never a link's target.
  for (const std::string &name : stale) {
    const std::string path = folder + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
  }
}

namespace {

// A device or pipe named as the file to write (/dev/stdout, a FIFO): written in place.
void WriteInPlace(const std::string &fileName, std::string_view content) {
  // No O_CREAT or O_TRUNC: this is only reached for an existing non-regular file.
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) throw FileError("Cannot write", fileName, errno);
  size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw FileError("Cannot write", fileName, error);
    }
    written += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) throw FileError("Cannot write", fileName, errno);
}

}  // namespace

void WriteFileReplacing(const std::string &name, std::string_view content) {
  // Shared by all threads; together with the pid it keeps temporary names apart across processes.
  static std::atomic<unsigned> counter{0};
  struct stat old {};
  const bool hadOld = ::stat(name.c_str(), &old) == 0;
  // Renaming over a device or pipe would replace the node itself, so such targets are written
  // directly.
  if (hadOld && !S_ISREG(old.st_mode)) {
    WriteInPlace(name, content);
    return;
  }
  // Through a symbolic link to the file it names, which is the one replaced.
  const std::string fileName = FollowLinks(name);
  const size_t slash = fileName.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
  RemoveStaleRewrites(folder);

  // A fresh name beside the target: same folder, so the rename cannot cross file systems.
  std::string tempName;
  int fd = -1;
  // O_EXCL never reuses an existing file. A name collision (EEXIST) retries with the next counter,
  // up to 100 times; any other error stops at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tempName =
        RewriteTempName(folder, "", fileName.substr(folder.size()), std::to_string(counter++));
    fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw FileError("Cannot write", name, errno);

  // On failure the descriptor is closed and the partial temporary file deleted, so the target
  // keeps its old content.
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(tempName.c_str());
    throw FileError("Cannot write", name, error);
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
  // The old file's permission bits carry over; a new file gets 0666 less the umask.
  if (hadOld && ::fchmod(fd, old.st_mode & 07777) != 0) fail(errno);
  // Syncing before the rename keeps the new name from pointing at data not yet on disk.
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(tempName.c_str());
    throw FileError("Cannot write", name, error);
  }
  // rename replaces the target in one step; on failure the temporary file is removed.
  if (::rename(tempName.c_str(), fileName.c_str()) != 0) {
    const int error = errno;
    ::unlink(tempName.c_str());
    throw FileError("Cannot write", name, error);
  }
}

// Same scheme as WriteFileReplacing, but keeps the descriptor open across writes. For a
// non-regular target, Fd is opened on it directly and TempName stays empty, which is how WriteOut
// and Commit tell the two modes apart.
ReplacingFileWriter::ReplacingFileWriter(const std::string &fileName) : Name(fileName) {
  static std::atomic<unsigned> counter{0};
  struct stat old {};
  HadOld = ::stat(fileName.c_str(), &old) == 0;
  if (HadOld && !S_ISREG(old.st_mode)) {
    Fd = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC);
    if (Fd < 0) throw FileError("Cannot write", fileName, errno);
    return;
  }
  OldMode = old.st_mode & 07777;
  Target = FollowLinks(fileName);
  const size_t slash = Target.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : Target.substr(0, slash + 1);
  RemoveStaleRewrites(folder);
  for (int attempt = 0; attempt < 100 && Fd < 0; ++attempt) {
    TempName =
        RewriteTempName(folder, "", Target.substr(folder.size()), "w" + std::to_string(counter++));
    Fd = ::open(TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Fd < 0 && errno != EEXIST) break;
  }
  if (Fd < 0) throw FileError("Cannot write", fileName, errno);
  Buffer.reserve(1 << 20);
}

// Without a successful Commit, the temporary file is deleted and the target is left as it was.
ReplacingFileWriter::~ReplacingFileWriter() {
  if (Fd >= 0) ::close(Fd);
  if (!TempName.empty()) ::unlink(TempName.c_str());
}

// Resetting Fd and TempName before throwing leaves the destructor nothing to close or unlink a
// second time.
void ReplacingFileWriter::Fail(int error) {
  if (Fd >= 0) ::close(Fd);
  Fd = -1;
  if (!TempName.empty()) ::unlink(TempName.c_str());
  TempName.clear();
  throw FileError("Cannot write", Name, error);
}

void ReplacingFileWriter::WriteOut(std::string_view bytes) {
  // After Commit or a failure Fd is -1, so further writes fail with EBADF.
  if (Fd < 0) throw FileError("Cannot write", Name, EBADF);
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(Fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    written += static_cast<size_t>(n);
  }
  // The temporary file's pages start on their way to the disk now, so that the flush before
  // the rename has little left to wait for. Only a start: errors are reported by that flush.
  if (!TempName.empty() && !bytes.empty())
    (void)::sync_file_range(Fd, static_cast<off_t>(Offset), static_cast<off_t>(bytes.size()),
                            SYNC_FILE_RANGE_WRITE);
  // Offset tracks the file position that the next sync_file_range call starts from.
  Offset += bytes.size();
}

void ReplacingFileWriter::Flush() {
  WriteOut(Buffer);
  Buffer.clear();
}

// Pieces are gathered until the total would reach 1 MiB. With 900 KiB buffered, a 200 KiB piece
// flushes the 900 KiB and is then buffered itself; a piece of 1 MiB or more is written straight
// after the flush.
void ReplacingFileWriter::Write(std::string_view bytes) {
  constexpr std::size_t Piece = std::size_t(1) << 20;
  if (Buffer.size() + bytes.size() < Piece) {
    Buffer.append(bytes);
    return;
  }
  // A large piece goes out as it is, after what is buffered, without being copied.
  Flush();
  if (bytes.size() >= Piece)
    WriteOut(bytes);
  else
    Buffer.append(bytes);
}

// In place, Commit only closes the descriptor. Otherwise it restores the mode, syncs, closes and
// renames, then clears TempName so the destructor leaves the renamed file alone.
void ReplacingFileWriter::Commit() {
  Flush();
  if (TempName.empty()) {
    const int closed = ::close(Fd);
    // Fd is reset before any throw so the destructor does not close it again.
    Fd = -1;
    if (closed != 0) throw FileError("Cannot write", Name, errno);
    return;
  }
  if (HadOld && ::fchmod(Fd, OldMode) != 0) Fail(errno);
  if (::fsync(Fd) != 0) Fail(errno);
  const int closed = ::close(Fd);
  Fd = -1;
  if (closed != 0) Fail(errno);
  if (::rename(TempName.c_str(), Target.c_str()) != 0) Fail(errno);
  TempName.clear();
}

}  // namespace kelvanor::core

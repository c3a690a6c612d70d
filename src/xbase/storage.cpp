/*
 * Backs table files with byte-addressed storage: a POSIX file reached through pread and pwrite, or
 * a string in memory, both behind the Storage interface that the factories return. OpenFile and
 * CreateFile take a whole-file flock without waiting and refuse a file that another program holds.
 * A read-only FileStorage can later be reopened read-write by MakeWritable, and writers bracket
 * their changes with BeginWrite and EndWrite, which take a second, byte-range lock.
 * StorageFaults::Hook, when set, is called before each write and sync of a file. ReadWholeFile and
 * FindFileNoCase are path helpers built on the same calls.
 */
#include "xbase/storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "xbase/xbase_error.h"

namespace kelvanor::xbase {

namespace {

std::string BaseName(const std::string &path) {
  auto slash = path.find_last_of('/');
  // A path without '/' is its own base name; "data/a.dbf" gives "a.dbf", the name used in error
  // messages.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class FileStorage : public Storage {
 public:
  FileStorage(std::string path, int fd, bool writable)
      : path_(std::move(path)), fd_(fd), writable_(writable) {}
  ~FileStorage() override {
    // lockFd_ is set only once MakeWritable has run; before that only fd_ is open.
    if (fd_ >= 0) ::close(fd_);
    if (lockFd_ >= 0) ::close(lockFd_);
  }

  uint64_t Size() const override {
    struct stat st;
    // A failed fstat reports size 0 rather than throwing.
    if (::fstat(fd_, &st) != 0) return 0;
    return uint64_t(st.st_size);
  }

  std::size_t ReadAt(uint64_t offset, void *buffer, std::size_t n) const override {
    std::size_t done = 0;
    while (done < n) {
      // pread may return fewer bytes than asked, so the loop goes on from done until all n bytes
      // arrive or the file ends.
      ssize_t r = ::pread(fd_, static_cast<char *>(buffer) + done, n - done, off_t(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        throw XbaseError(BaseName(path_), std::string("cannot be read: ") + std::strerror(errno));
      }
      // At end of file the short count is returned, telling the caller how many bytes exist past
      // offset.
      if (r == 0) break;
      done += std::size_t(r);
    }
    return done;
  }

  void WriteAt(uint64_t offset, const void *data, std::size_t n) override {
    // The hook runs before any byte goes out, so a hook that throws leaves the file untouched.
    if (StorageFaults::Hook) StorageFaults::Hook(BaseName(path_), "write");
    std::size_t done = 0;
    while (done < n) {
      ssize_t r =
          ::pwrite(fd_, static_cast<const char *>(data) + done, n - done, off_t(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        throw XbaseError(BaseName(path_),
                         std::string("cannot be written: ") + std::strerror(errno));
      }
      done += std::size_t(r);
    }
  }

  void Sync() override {
    if (StorageFaults::Hook) StorageFaults::Hook(BaseName(path_), "sync");
    while (::fsync(fd_) != 0) {
      if (errno == EINTR) continue;
      // File systems that cannot fsync this file count as flushed, so Sync does not fail on them.
      if (errno == EINVAL || errno == EROFS) break;  // a file that cannot be synced (special fs)
      throw XbaseError(BaseName(path_), std::string("cannot be flushed: ") + std::strerror(errno));
    }
  }

  // An open-file-description lock on one byte far past any real data: it serialises writers of
  // the same table across programs without touching the locks of readers.
  void BeginWrite() override { SetWriteLock(F_WRLCK); }
  void EndWrite() override { SetWriteLock(F_UNLCK); }

  void MakeWritable() override {
    if (writable_) return;
    // The file is reopened by path, so the checks below make sure the path still names the file
    // that was opened first.
    int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
      throw XbaseError(BaseName(path_),
                       std::string("cannot be opened for writing: ") + std::strerror(errno));
    struct stat was, now;
    // Device and inode must both match; otherwise writes would go to a different file than the one
    // read and locked.
    if (::fstat(fd_, &was) != 0 || ::fstat(fd, &now) != 0 || was.st_dev != now.st_dev ||
        was.st_ino != now.st_ino) {
      ::close(fd);
      throw XbaseError(BaseName(path_), "has been replaced by another file since it was opened");
    }
    // The old descriptor stays open because the flock taken by OpenFile belongs to it, and closing
    // it would release that lock.
    lockFd_ = fd_;
    fd_ = fd;
    writable_ = true;
  }

 private:
  void SetWriteLock(short type) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x7FFFFFFE;
    fl.l_len = 1;
    // The lock is taken on fd_, which is the read-write descriptor once MakeWritable has run;
    // F_OFD_SETLKW waits until the byte is free and is retried only after a signal.
    while (::fcntl(fd_, F_OFD_SETLKW, &fl) != 0) {
      if (errno != EINTR) break;  // locking unsupported (e.g. some network file systems): go on
    }
  }

  std::string path_;
  int fd_;
  bool writable_;
  int lockFd_ = -1;  // the descriptor that was opened for reading and holds the lock
};

class MemoryStorage : public Storage {
 public:
  explicit MemoryStorage(std::string bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(uint64_t offset, void *buffer, std::size_t n) const override {
    if (offset >= bytes_.size()) return 0;
    // A read starting at or past the end gives 0 bytes; one crossing the end gives only the bytes
    // that exist.
    std::size_t k = std::min<uint64_t>(n, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, k);
    return k;
  }
  void WriteAt(uint64_t offset, const void *data, std::size_t n) override {
    // Writing past the end grows the string with zero bytes: with 10 bytes, writing 4 at offset 12
    // leaves 16 bytes, of which bytes 10 and 11 are zero.
    if (offset + n > bytes_.size()) bytes_.resize(offset + n);
    std::memcpy(bytes_.data() + offset, data, n);
  }

 private:
  std::string bytes_;
};

}  // namespace

// Empty unless set; FileStorage calls it only when it holds a target.
std::function<void(const std::string &, const char *)> StorageFaults::Hook;

std::unique_ptr<Storage> Storage::OpenFile(const std::string &path, bool readOnly, Lock lock) {
  int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0)
    throw XbaseError(BaseName(path),
                     errno == ENOENT ? "the file does not exist"
                                     : std::string("cannot be opened: ") + std::strerror(errno));
  struct stat st;
  // A failed fstat does not reject the file; only a successful one that shows a non-regular file
  // does.
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw XbaseError(BaseName(path), "is not a regular file");
  }
  if (lock != Lock::None) {
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK, reported as LockedError,
    // instead of waiting.
    int op = (lock == Lock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(fd, op) != 0) {
      int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) throw LockedError(BaseName(path));
      throw XbaseError(BaseName(path), std::string("cannot be locked: ") + std::strerror(err));
    }
  }
  // The storage is writable exactly when it was opened read-write; MakeWritable can change that
  // later.
  return std::make_unique<FileStorage>(path, fd, !readOnly);
}

std::unique_ptr<Storage> Storage::CreateFile(const std::string &path) {
  // Emptied only once we hold the exclusive lock: a table that another program has open is
  // refused, never cut under its feet.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    throw XbaseError(BaseName(path), std::string("cannot be created: ") + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) throw LockedError(BaseName(path));
    throw XbaseError(BaseName(path), std::string("cannot be locked: ") + std::strerror(err));
  }
  // The file is opened without O_TRUNC, so an existing file keeps its bytes until this point.
  if (::ftruncate(fd, 0) != 0) {
    int err = errno;
    ::close(fd);
    throw XbaseError(BaseName(path), std::string("cannot be emptied: ") + std::strerror(err));
  }
  return std::make_unique<FileStorage>(path, fd, true);
}

std::unique_ptr<Storage> Storage::InMemory(std::string bytes) {
  return std::make_unique<MemoryStorage>(std::move(bytes));
}

std::string ReadWholeFile(const std::string &path) {
  auto file = Storage::OpenFile(path, true, Storage::Lock::None);
  std::string bytes(file->Size(), '\0');
  // The string is cut to the bytes actually read, in case the file shrank between Size and ReadAt.
  bytes.resize(file->ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

std::string FindFileNoCase(const std::string &path) {
  struct stat st;
  // An exact match is returned without reading the folder.
  if (::stat(path.c_str(), &st) == 0) return path;
  auto slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path such as "/name" leaves folder empty, which stands for the root.
  DIR *dir = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (struct dirent *e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      // The folder part is kept as given and only the name takes the spelling found on disk, so
      // "data/Clients.DBF" with only data/clients.dbf present gives "data/clients.dbf"; the first
      // match in readdir order wins.
      found = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + e->d_name;
      break;
    }
  }
  ::closedir(dir);
  // Empty when the folder cannot be read or no name matches.
  return found;
}

}  // namespace kelvanor::xbase

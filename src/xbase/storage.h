#pragma once

// The bytes behind a table, memo or index file: a file on disk (with its advisory lock) or a
// buffer in memory. Internal to the data engine.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kelvanor::xbase {

class Storage {
 public:
  enum class Lock { None, Shared, Exclusive };

  virtual ~Storage() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to n bytes at offset; returns the count read (short at the end of the data).
  virtual std::size_t ReadAt(uint64_t offset, void *buffer, std::size_t n) const = 0;
  // Throws XbaseError on failure.
  virtual void WriteAt(uint64_t offset, const void *data, std::size_t n) = 0;
  // Forces what was written to the disk (fsync). Throws XbaseError on failure.
  virtual void Sync() {}
  // Takes / releases the short write lock that serialises writers in shared mode.
  virtual void BeginWrite() {}
  virtual void EndWrite() {}
  // Makes a file opened for reading writable, keeping the lock it holds: the file is opened
  // again for writing (it must still be the same file) and the reading descriptor stays open
  // only to hold the lock. Throws XbaseError when the file cannot be written.
  virtual void MakeWritable() {}

  // Opens a file. lock is taken without waiting; a conflict throws LockedError.
  static std::unique_ptr<Storage> OpenFile(const std::string &path, bool readOnly, Lock lock);
  // Creates (or empties) a file for writing, holding an exclusive lock while it is open; a file
  // that another opener holds throws LockedError and is left as it was.
  static std::unique_ptr<Storage> CreateFile(const std::string &path);
  static std::unique_ptr<Storage> InMemory(std::string bytes);
};

// A way for tests to make a file's writes or flushes fail as a full or failing disk would: when
// set, it is called before every write ("write") and flush ("sync") of a file storage with the
// file's name; what it throws is what the operation throws.
struct StorageFaults {
  static std::function<void(const std::string &fileName, const char *operation)> Hook;
};

// Reads a whole file into memory; throws XbaseError naming the file when it cannot be read.
std::string ReadWholeFile(const std::string &path);

// path when it exists, else a file of the same folder whose name matches ignoring case, else "".
std::string FindFileNoCase(const std::string &path);

}  // namespace kelvanor::xbase

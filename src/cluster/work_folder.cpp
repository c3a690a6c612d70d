/*
 * Creates, adopts and removes the per-process working folder held in ClusterState.
 * WorkFolderHolder stores the path with a trailing slash and whether to keep it; Release deletes
 * the tree unless it is kept, and Set releases any earlier folder first. EnsureWorkFolder makes a
 * temporary folder named after the process on first use, UseGivenWorkFolder adopts a caller's
 * folder and marks it kept, and RemoveStaleWorkFolders deletes run folders whose process no longer
 * exists.
 */
#include "cluster/work_folder.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace kelvanor::cluster {

namespace fs = std::filesystem;

namespace {

constexpr const char *Prefix = "run-";

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The process id in a run folder's name, or 0 when the name is not one of ours.
pid_t OwnerOf(const std::string &name) {
  // rfind with position 0 is a starts-with test.
  if (name.rfind(Prefix, 0) != 0) return 0;
  const std::size_t start = std::strlen(Prefix);
  const std::size_t dash = name.find('-', start);
  // At least one digit must lie between "run-" and the next dash, so "run--abc" is not ours.
  if (dash == std::string::npos || dash == start) return 0;
  pid_t pid = 0;
  for (std::size_t i = start; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + (name[i] - '0');
    // Names whose number exceeds 1 << 22 are treated as not ours, which also keeps the
    // accumulation from overflowing.
    if (pid > 1 << 22) return 0;
  }
  return pid;
}

}  // namespace

WorkFolderHolder::~WorkFolderHolder() {
  Release();
}

// Releasing first deletes a temporary folder set earlier before the new one replaces it.
void WorkFolderHolder::Set(const std::string &folder, bool keep) {
  Release();
  Folder = WithSlash(folder);
  Keep = keep;
}

void WorkFolderHolder::Release() {
  // Errors are ignored, for instance when the folder is already gone.
  if (!Folder.empty() && !Keep) {
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
  }
  Folder.clear();
  Keep = false;
}

const std::string &EnsureWorkFolder(ClusterState &state, const std::string &tempFolder) {
  // The folder is reused only while it still exists as a directory; if it was removed meanwhile, a
  // new one is made.
  if (!state.WorkFolder.Path().empty() && fs::is_directory(state.WorkFolder.Path()))
    return state.WorkFolder.Path();
  std::string base =
      WithSlash(tempFolder.empty() ? fs::temp_directory_path().string() : tempFolder);
  std::string pattern = base + Prefix + std::to_string(::getpid()) + "-XXXXXX";
  // mkdtemp overwrites the X's in place, so pattern becomes the real path of the created folder.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("Cannot create a working folder in " + base + ": " +
                             std::strerror(errno));
  // Not kept: the folder is deleted when released or when the holder is destroyed.
  state.WorkFolder.Set(pattern, false);
  return state.WorkFolder.Path();
}

void UseGivenWorkFolder(ClusterState &state, const std::string &folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder))
    throw std::runtime_error("Cannot create the working folder " + folder +
                             (error ? ": " + error.message() : std::string()));
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    throw std::runtime_error("The working folder " + folder + " is not writable");
  state.WorkFolder.Set(folder, true);
}

int RemoveStaleWorkFolders(const std::string &tempFolder) {
  int removed = 0;
  std::error_code error;
  for (const fs::directory_entry &entry : fs::directory_iterator(tempFolder, error)) {
    const pid_t pid = OwnerOf(entry.path().filename().string());
    if (pid <= 0 || pid == ::getpid()) continue;
    // Symbolic links and non-directories with a matching name are left alone.
    if (!entry.is_directory(error) || entry.is_symlink(error)) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    std::error_code ignored;
    // Only entries from which something was actually removed are counted.
    if (fs::remove_all(entry.path(), ignored) > 0) ++removed;
  }
  return removed;
}

}  // namespace kelvanor::cluster

#include "app/folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/text.h"

namespace kelvanor::app {

namespace {

std::string Env(const char *name) {
  const char *value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  return home.empty() ? std::string("/") : WithSeparator(home);
}

void MakeFolders(const std::string &folder) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
}

bool IsWritableFolder(const std::string &folder) {
  struct stat info {};
  return !folder.empty() && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         access(folder.c_str(), W_OK | X_OK) == 0;
}

// A folder is private when it is a real directory (not a link), owned by us, and nobody else
// may enter or change it. Group or other permission bits on our own folder are taken away.
bool MakePrivate(const std::string &folder) {
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
  if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

std::string TempRoot() {
  std::string root = Env("TMPDIR");
  if (root.empty() || !IsWritableFolder(root)) root = "/tmp";
  return WithSeparator(root);
}

}  // namespace

std::string WindowsFolder() {
  std::string folder = Env("KELVANOR_WINDIR");
  if (!folder.empty()) return WithSeparator(folder);
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty()) config = HomeFolder() + ".config";
  return WithSeparator(config) + "kelvanor/";
}

std::string ProgramFolder(const std::string &executablePath) {
  std::string folder = Env("KELVANOR_HOME");
  if (!folder.empty()) return WithSeparator(folder);
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) {
    error.clear();
    exe = executablePath.empty() ? std::filesystem::path()
                                 : std::filesystem::absolute(executablePath, error);
  }
  std::filesystem::path parent =
      exe.empty() || error ? std::filesystem::current_path(error) : exe.parent_path();
  folder = WithSeparator(parent.string());
  // An installed program (bin/ beside share/kelvanor/) keeps its files with the user even when
  // the install folder could be written to; so does a program whose folder is read-only.
  const bool installed =
      parent.filename() == "bin" &&
      std::filesystem::is_directory(parent.parent_path() / "share" / "kelvanor", error);
  if (!installed && IsWritableFolder(folder)) return folder;
  std::string data = Env("XDG_DATA_HOME");
  if (data.empty()) data = HomeFolder() + ".local/share";
  folder = WithSeparator(data) + "kelvanor/";
  MakeFolders(folder);
  return folder;
}

std::string PrivateTempFolder() {
  const std::string root = TempRoot();
  const std::string fixed = root + "kelvanor-" + std::to_string(geteuid());
  if (mkdir(fixed.c_str(), 0700) == 0 || errno == EEXIST) {
    if (MakePrivate(fixed)) return fixed + "/";
  }
  // Someone else holds the name (or it is a link): take a fresh folder of our own instead.
  std::string pattern = fixed + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr)
    throw FolderError("Cannot create a private temporary folder in " + root + ": " +
                      std::strerror(errno));
  return std::string(buffer.data()) + "/";
}

Folders LocateFolders(const std::string &executablePath) {
  Folders folders;
  folders.WindowsFolder = WindowsFolder();
  MakeFolders(folders.WindowsFolder);
  folders.ProgramFolder = ProgramFolder(executablePath);
  folders.TempFolder = PrivateTempFolder();
  return folders;
}

bool FileExists(const std::string &path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string FolderOf(const std::string &path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ChangeFileExt(const std::string &path, const std::string &extension) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return path + extension;
  return path.substr(0, dot) + extension;
}

std::string ResolveFileName(const std::string &path) {
  if (path.empty() || FileExists(path)) return path;
  const std::string folder = FolderOf(path);
  const std::string name = path.substr(folder.size());
  if (name.empty()) return path;
  DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return path;
  const std::string wanted = core::UpperCase(name);
  std::string found;
  while (dirent *entry = readdir(dir)) {
    std::string_view candidate(entry->d_name);
    if (core::UpperCase(candidate) == wanted && FileExists(folder + std::string(candidate))) {
      // Several names may differ only in case: take the first in byte order, so the choice
      // does not depend on the directory's listing order.
      if (found.empty() || candidate < found) found = candidate;
    }
  }
  closedir(dir);
  return found.empty() ? path : folder + found;
}

bool DeleteFileIfPresent(const std::string &path) {
  if (std::remove(path.c_str()) == 0) return true;
  return errno == ENOENT;
}

}  // namespace kelvanor::app

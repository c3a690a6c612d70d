#pragma once

// Where the program finds and keeps its files. Every folder is given with a trailing "/".
//
// - Windows folder: holds the host's "Dorav32.ini" and the program-wide "KELVANOR.INI";
//   $KELVANOR_WINDIR, else $XDG_CONFIG_HOME/kelvanor, else ~/.config/kelvanor.
// - ProgramFolder: $KELVANOR_HOME, else the folder of the running program. The program writes
//   there ("KELVANOR.OUT", "WORDREC.DBF"), so when that folder is not writable the user's data
//   folder ($XDG_DATA_HOME/kelvanor, else ~/.local/share/kelvanor) takes its place.
// - TempFolder: a folder private to the user (mode 0700, owned by the user, not a link) under
//   $TMPDIR or /tmp; working files are never put straight into a shared /tmp.

#include <stdexcept>
#include <string>

namespace kelvanor::app {

struct Folders {
  std::string WindowsFolder;
  std::string ProgramFolder;
  std::string TempFolder;
};

// Raised when no usable private temporary folder can be made.
class FolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string WindowsFolder();
// executablePath: argv[0] or empty; /proc/self/exe is preferred when readable.
std::string ProgramFolder(const std::string &executablePath = {});
// Creates the folder when needed. Throws FolderError when neither the user's fixed folder
// (kelvanor-<uid>) nor a fresh unique one can be made safely.
std::string PrivateTempFolder();

// All three; the Windows folder is created when missing so that the program file can be found
// there later.
Folders LocateFolders(const std::string &executablePath = {});

// A file name given by the user, the settings or the host: the name as written when it exists,
// else a file of the same folder whose name matches without regard to case (files from Windows
// come in any case), else the name as written.
std::string ResolveFileName(const std::string &path);
bool FileExists(const std::string &path);

// The folder part of a path with its trailing "/" ("" when the path has no folder).
std::string FolderOf(const std::string &path);
// The path with its extension (the part from the last "." of the file name) replaced by
// `extension` (which includes the dot); a name without extension gets it appended.
std::string ChangeFileExt(const std::string &path, const std::string &extension);

// Removes a file; a missing file is not an error. Returns false only when it exists and stays.
bool DeleteFileIfPresent(const std::string &path);

}  // namespace kelvanor::app

#pragma once

// Whole-file reading and safe rewriting for the program's text files.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::core {

bool FileExists(const std::string &fileName);

// The whole file as bytes. Throws std::runtime_error naming the file when it cannot be read.
std::string ReadFileBytes(const std::string &fileName);

// The lines of a text file; a line ends at CR LF, LF or a lone CR. A final line without an end
// is kept; the end of the last line does not start an empty one. Throws like ReadFileBytes.
std::vector<std::string> ReadTextLines(const std::string &fileName);
std::vector<std::string> SplitTextLines(std::string_view content);

// Writes content to a new file in the same folder and renames it over fileName, so a failure
// never leaves a half-written file: on any error the temporary file is removed, the old file is
// left as it was, and std::runtime_error names the file and the reason. An existing file keeps
// its permission bits. A symbolic link is written through: its target is replaced and the link
// stays. A name that is not a regular file (a device such as /dev/stdout, a pipe) is written
// directly, never replaced. Temporary files that interrupted rewrites left in the folder are
// removed first (see RemoveStaleRewrites).
void WriteFileReplacing(const std::string &fileName, std::string_view content);

// The file a rewrite of fileName replaces: fileName, or the end of the chain of symbolic links
// that starts there (which need not exist yet). Throws std::runtime_error for a loop of links.
std::string FollowLinks(const std::string &fileName);

// The name of a temporary file for rewriting `target` in `folder` (with trailing "/" or empty):
// prefix + target + ".~" + process id + "-" + suffix, so that a later run can tell whether the
// process that made it is still alive.
std::string RewriteTempName(const std::string &folder, const std::string &prefix,
                            const std::string &target, const std::string &suffix);

// Removes the temporary files of rewrites (names as RewriteTempName makes them) that a process
// left in `folder` when it was killed: only regular files whose process no longer exists. Looks
// at each folder once per process.
void RemoveStaleRewrites(const std::string &folder);

// A file written piece by piece and put in place as a whole, for output too large to hold in
// memory: the pieces go to a temporary file beside fileName (as WriteFileReplacing makes it),
// which Commit() renames over fileName. Until Commit() the old file is untouched; a writer
// destroyed without Commit() (an error, an exception on the way) removes its temporary file.
// A name that is not a regular file (a device, a pipe) is written directly. Write and Commit
// throw std::runtime_error naming the file and the reason. The pieces of a temporary file are
// sent on their way to the disk as they are written, so Commit() has little left to flush.
class ReplacingFileWriter {
 public:
  explicit ReplacingFileWriter(const std::string &fileName);
  ~ReplacingFileWriter();
  ReplacingFileWriter(const ReplacingFileWriter &) = delete;
  ReplacingFileWriter &operator=(const ReplacingFileWriter &) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  void Flush();
  void WriteOut(std::string_view bytes);
  void Fail(int error);
  std::string Name;      // as given, for messages
  std::string Target;    // the file replaced (links followed)
  std::string TempName;  // empty when written in place
  int Fd = -1;
  bool HadOld = false;
  unsigned OldMode = 0;
  std::size_t Offset = 0;  // bytes written to the file so far
  std::string Buffer;
};

}  // namespace kelvanor::core

/*
 * Implements the path rules and file input and output for dictionaries. ResolvePath walks a path
 * one component at a time, keeping each name that exists and otherwise taking a case-insensitive
 * match from the folder, and the readers and the writer all go through it. Reading returns the raw
 * bytes; SplitTextLines cuts them into views, and ReadTextLines copies those views into strings.
 * Writing builds all lines ended by CR LF, writes them to a mkstemp file in the target's folder,
 * syncs and closes it, and only then renames it over the target.
 */
#include "dict/dictionary_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/file_io.h"
#include "core/text.h"

namespace kelvanor::dict {

namespace fs = std::filesystem;

namespace {

// The sizes are compared first so that names of different length skip the two upper-cased copies.
bool SameNoCase(const std::string &a, const std::string &b) {
  return a.size() == b.size() && core::UpperCase(a) == core::UpperCase(b);
}

// The entry of `folder` named `name` in any case; exact match first.
std::string MatchInFolder(const fs::path &folder, const std::string &name) {
  std::error_code ec;
  // A relative path starts with an empty folder, which is searched as the current directory.
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  // An exact name wins even when another entry differs only in case.
  if (fs::exists(dir / name, ec)) return name;
  // A folder that cannot be listed, or a listing error part way, ends the search, and the name
  // comes back as given so the caller can create it.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string candidate = it->path().filename().string();
    if (SameNoCase(candidate, name)) return candidate;
  }
  return name;
}

}  // namespace

std::string ResolvePath(const std::string &path) {
  if (path.empty()) return path;
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  const fs::path given(path);
  fs::path resolved = given.root_path();
  // Example: "DICT/words.cat" where "dict/WORDS.CAT" exists resolves "DICT" to "dict", then
  // "words.cat" to "WORDS.CAT" inside it.
  for (const fs::path &part : given.relative_path()) {
    const std::string name = part.string();
    // "." and ".." are kept literally rather than matched by case; an empty part comes from a
    // trailing separator.
    if (name.empty() || name == "." || name == "..") {
      resolved /= part;
      continue;
    }
    resolved /= MatchInFolder(resolved, name);
  }
  return resolved.string();
}

bool FileExists(const std::string &path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(ResolvePath(path), ec);
}

std::string ExtensionOf(const std::string &path) {
  const std::string name = fs::path(path).filename().string();
  const std::size_t dot = name.rfind('.');
  // A name such as ".profile" has no extension; "a.b.cat" gives ".cat".
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot);
}

std::string ChangeExtension(const std::string &path, const std::string &extension) {
  const std::string current = ExtensionOf(path);
  // "x.sub" with ".CAT" gives "x.CAT"; "x" gives "x.CAT".
  return path.substr(0, path.size() - current.size()) + extension;
}

std::string ReadFileText(const std::string &path) {
  const std::string actual = ResolvePath(path);
  std::ifstream in(actual, std::ios::binary);
  if (!in) throw DictionaryError("Cannot read the file " + path + ": " + std::strerror(errno));
  std::string data;
  char chunk[1 << 16];
  // When read fails at end of file, the last partial chunk is still appended while gcount is above
  // 0. A file of 70,000 bytes takes one full chunk of 65,536, then 4,464 bytes, and then gcount 0
  // ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    data.append(chunk, static_cast<std::size_t>(in.gcount()));
  // Every loop ends with eof and fail set; only bad marks a real read error.
  if (in.bad()) throw DictionaryError("Cannot read the file " + path);
  return data;
}

std::vector<std::string_view> SplitTextLines(std::string_view data) {
  std::vector<std::string_view> lines;
  // Sized once: a dictionary of 180,000 lines would otherwise grow it some twenty times.
  lines.reserve(static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n')) + 1);
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    // The start of the next line is fixed before the CR is cut, so that cutting it cannot shift
    // that start.
    const std::size_t next = end == std::string::npos ? data.size() : end + 1;
    if (end == std::string::npos) end = data.size();
    // "ab\r\n" gives "ab". A final "\n" adds no empty last line, because the loop stops at the end
    // of the data.
    if (end > start && data[end - 1] == '\r') --end;
    lines.push_back(data.substr(start, end - start));
    start = next;
  }
  return lines;
}

std::vector<std::string> ReadTextLines(const std::string &path) {
  const std::string data = ReadFileText(path);
  std::vector<std::string> lines;
  // The views point into data, which is destroyed on return, so each view is copied.
  for (std::string_view line : SplitTextLines(data)) lines.emplace_back(line);
  return lines;
}

void WriteTextLinesAtomic(const std::string &path, const std::vector<std::string> &lines) {
  const fs::path target(ResolvePath(path));
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string folderName = folder.string() + "/";
  core::RemoveStaleRewrites(folderName);
  // mkstemp replaces the trailing "XXXXXX" in the buffer, which must therefore be writable.
  std::string temp = core::RewriteTempName(folderName, ".", target.filename().string(), "XXXXXX");
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw DictionaryError("Cannot write the file " + path + ": " + std::strerror(errno));
  std::string data;
  for (const std::string &line : lines) {
    data += line;
    data += "\r\n";
  }
  bool ok = true;
  std::size_t done = 0;
  // Short writes continue from where they stopped, and EINTR is retried; a result of zero or an
  // error ends the loop.
  while (ok && done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // errno is saved before fsync and close can overwrite it, so that the message reports the write
  // failure.
  const int savedErrno = errno;
  // The data is synced before the rename, so the renamed file never refers to contents that are
  // not yet on disk.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  // Keep the usual permissions of a user's document (mkstemp makes the file private).
  std::error_code ec;
  fs::permissions(temp,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read,
                  ec);
  // The rename is tried only when every step succeeded. On any failure the temporary file is
  // removed and the target is left as it was.
  if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
    // When ok is still true, the rename failed and its errno is the current one.
    const int err = ok ? errno : savedErrno;
    std::remove(temp.c_str());
    throw DictionaryError("Cannot write the file " + path + ": " + std::strerror(err));
  }
}

// Example: "POS\tgood\t2", "POS\tfine\t1", "NEG\tbad\t-1" give "POS", "\tgood (2)", "\tfine (1)",
// "NEG", "\tbad (-1)".
std::vector<std::string> ConvertSubstitutionLines(const std::vector<std::string> &subLines) {
  std::vector<std::string> out;
  std::string previous;
  for (const std::string &line : subLines) {
    const std::size_t tab1 = line.find('\t');
    if (tab1 == std::string::npos) continue;
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    const std::string category = line.substr(0, tab1);
    const std::string word = line.substr(tab1 + 1, tab2 - tab1 - 1);
    std::string weight = line.substr(tab2 + 1);
    // A fourth field and any after it are ignored.
    if (const std::size_t tab3 = weight.find('\t'); tab3 != std::string::npos) weight.resize(tab3);
    // A line opens a new group unless it starts with the previous line's category and a TAB.
    if (line.compare(0, previous.size() + 1, previous + '\t') != 0) out.push_back(category);
    out.push_back("\t" + word + " (" + weight + ")");
    previous = category;
  }
  return out;
}

}  // namespace kelvanor::dict

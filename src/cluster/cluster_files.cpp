/*
 * Reads the cluster working files through LineReader, which hands out lines without their CR or LF
 * and counts them, so each failure names the file and the line. Every reader starts with ReadCount
 * and ReadTexts and then reads exactly as many value lines as the count implies. Each number goes
 * through ParseOrFail. Lines after those are never read. WriteLines is the matching writer: it
 * joins lines with CR LF and passes the whole text to the replacing file writer.
 */
#include "cluster/cluster_files.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/file_io.h"
#include "core/numbers.h"

namespace kelvanor::cluster {

namespace {

// No run makes more items than this; a larger count is a damaged file, not an allocation.
constexpr long MaxItems = 65535;

// Reads a text file line by line (CR LF or LF), counting lines for the messages.
class LineReader {
 public:
  // Messages carry only the file name, not its folder; binary mode lets CR bytes reach Next, which
  // strips them.
  explicit LineReader(const std::string &path)
      : Name(std::filesystem::path(path).filename().string()),
        File(std::fopen(path.c_str(), "rb"), &std::fclose) {
    if (!File) throw std::runtime_error("Cannot open " + path);
  }
  // The next line; false at the end of the file.
  bool Next(std::string &line) {
    line.clear();
    int c;
    bool any = false;
    // Reads byte by byte without taking the stream lock for each character.
    while ((c = getc_unlocked(File.get())) != EOF) {
      any = true;
      if (c == '\n') break;
      line += static_cast<char>(c);
    }
    // A last line with no newline still counts, but nothing after the final newline does, so "3\n"
    // gives one line.
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++Number;
    return true;
  }
  std::string NextRequired(const char *what) {
    std::string line;
    // The missing line is the one after the last line read, hence Number + 1.
    if (!Next(line)) Fail(Number + 1, std::string("the file ends where ") + what + " is expected");
    return line;
  }
  [[noreturn]] void Fail(long line, const std::string &reason) const {
    throw std::runtime_error(Name + ", line " + std::to_string(line) + ": " + reason);
  }
  long Line() const { return Number; }

 private:
  std::string Name;
  std::unique_ptr<FILE, int (*)(FILE *)> File;
  long Number = 0;
};

// from_chars must consume the whole text; otherwise core::ParseNumber is tried, and only when both
// reject it does Fail throw, so control never passes its call.
double ParseOrFail(LineReader &reader, std::string_view text) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc() && result.ptr == text.data() + text.size()) return value;
  if (const auto parsed = core::ParseNumber(text)) return *parsed;
  reader.Fail(reader.Line(), "a number is expected");
}

int ReadCount(LineReader &reader) {
  const std::string line = reader.NextRequired("the number of items");
  const double n = ParseOrFail(reader, line);
  // The count must be a whole number in 0..MaxItems, so "3.5", "-1" or "70000" fail before any
  // vector is sized from it.
  if (n < 0 || n > MaxItems || n != static_cast<long>(n))
    reader.Fail(reader.Line(),
                "a number of items from 0 to " + std::to_string(MaxItems) + " is expected");
  return static_cast<int>(n);
}

std::vector<std::string> ReadTexts(LineReader &reader, int n) {
  std::vector<std::string> texts;
  texts.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) texts.push_back(reader.NextRequired("an item text"));
  return texts;
}

}  // namespace

CrossData ReadCrossFile(const std::string &path) {
  LineReader reader(path);
  CrossData data;
  data.N = ReadCount(reader);
  data.Texts = ReadTexts(reader, data.N);
  const std::size_t n = std::size_t(data.N);
  // The packed triangle including the diagonal has n(n+1)/2 cells: for n = 3, six.
  data.Counts.resize(n * (n + 1) / 2);
  data.Values.resize(n * (n + 1) / 2);
  std::string line;
  // The file holds all n x n pair lines, row by row. Every line is read and parsed, so a bad one
  // fails, but only cells with j >= i are stored.
  for (int i = 1; i <= data.N; ++i)
    for (int j = 1; j <= data.N; ++j) {
      line = reader.NextRequired("a pair line");
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos)
        reader.Fail(reader.Line(), "two numbers separated by a TAB are expected");
      const double count = ParseOrFail(reader, std::string_view(line).substr(0, tab));
      const double value = ParseOrFail(reader, std::string_view(line).substr(tab + 1));
      if (j >= i) {
        // Worked case for n = 3: Index(2,3) has a = 1, b = 2, giving 1*3 - 0 + 1 = 4, after (1,1),
        // (1,2), (1,3) and (2,2).
        data.Counts[data.Index(i, j)] = count;
        data.Values[data.Index(i, j)] = value;
      }
    }
  return data;
}

MapFile ReadMapFile(const std::string &path) {
  LineReader reader(path);
  MapFile file;
  file.N = ReadCount(reader);
  file.Texts = ReadTexts(reader, file.N);
  const std::size_t n = std::size_t(file.N);
  // The guard keeps n - 1 from wrapping around as an unsigned value when n is 0, so no lines are
  // read then; n = 4 reads 6 values.
  file.Values.reserve(n * (n - (n > 0 ? 1 : 0)) / 2);
  for (std::size_t k = 0; k < n * (n - (n > 0 ? 1 : 0)) / 2; ++k) {
    const std::string line = reader.NextRequired("a dissimilarity");
    const double value = ParseOrFail(reader, line);
    // from_chars accepts "inf" and "nan", so the result is checked here.
    if (!std::isfinite(value)) reader.Fail(reader.Line(), "a finite number is expected");
    file.Values.push_back(value);
  }
  return file;
}

ClusterFile ReadClusterFile(const std::string &path) {
  LineReader reader(path);
  ClusterFile file;
  file.N = ReadCount(reader);
  file.LeafTexts = ReadTexts(reader, file.N);
  // n leaves are joined by n - 1 merges, so for n of 0 or 1 no merge line is read.
  for (int m = 1; m < file.N; ++m) {
    const std::string line = reader.NextRequired("a merge line");
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos)
      reader.Fail(reader.Line(), "two labels separated by a blank are expected");
    const double first = ParseOrFail(reader, std::string_view(line).substr(0, blank));
    const double second = ParseOrFail(reader, std::string_view(line).substr(blank + 1));
    // Each label must be a whole number from 1 to N, and the two labels must differ. The level
    // stays 0 because the file carries none.
    if (first < 1 || first > file.N || second < 1 || second > file.N || first == second ||
        first != static_cast<int>(first) || second != static_cast<int>(second))
      reader.Fail(reader.Line(), "labels from 1 to " + std::to_string(file.N) + " are expected");
    file.Merges.push_back({static_cast<int>(first), static_cast<int>(second), 0});
  }
  return file;
}

std::vector<MergeLine> ReadMergeFile(const std::string &path, int expectedLines) {
  LineReader reader(path);
  std::vector<MergeLine> lines;
  for (int m = 0; m < expectedLines; ++m) {
    const std::string line = reader.NextRequired("a merge line");
    const std::size_t tab1 = line.find('\t');
    // A missing first TAB leaves tab2 at npos, so the single check below covers both cases.
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos)
      reader.Fail(reader.Line(), "three fields separated by TABs are expected");
    // The fields are kept as the text written. The level is parsed only to check it, and the
    // parsed value is discarded.
    MergeLine merge{line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1),
                    line.substr(tab2 + 1)};
    ParseOrFail(reader, merge.Level);
    lines.push_back(std::move(merge));
  }
  return lines;
}

void WriteLines(const std::string &path, const std::vector<std::string> &lines) {
  std::string content;
  std::size_t size = 0;
  // Each line adds two bytes for CR LF, so one reserve covers the whole content.
  for (const std::string &line : lines) size += line.size() + 2;
  content.reserve(size);
  for (const std::string &line : lines) {
    content += line;
    content += "\r\n";
  }
  core::WriteFileReplacing(path, content);
}

}  // namespace kelvanor::cluster

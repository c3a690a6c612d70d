#pragma once

// Readers of the working files the pages show: "CROSS.DAT", "DATA.CLU" and "KELVANOR.CL3". A
// reader checks every count the file states (n, n texts, the number of value lines) and that
// each number parses; a bad file gives std::runtime_error naming the file and the line
// ("CROSS.DAT, line 812: a number is expected"), never a crash.

#include <string>
#include <vector>

#include "cluster/cluster_state.h"

namespace kelvanor::cluster {

// "CROSS.DAT": the pair counts and coefficients of the upper triangle (j >= i).
struct CrossData {
  int N = 0;
  std::vector<std::string> Texts;
  std::vector<double> Counts;  // packed upper triangle, row by row
  std::vector<double> Values;
  std::size_t Index(int i, int j) const {  // 1 <= i <= j <= N
    const std::size_t a = std::size_t(i - 1), b = std::size_t(j - 1), n = std::size_t(N);
    return a * n - a * (a - 1) / 2 + (b - a);
  }
  double Count(int i, int j) const { return Counts[i <= j ? Index(i, j) : Index(j, i)]; }
  double Value(int i, int j) const { return Values[i <= j ? Index(i, j) : Index(j, i)]; }
};
CrossData ReadCrossFile(const std::string &path);

// "DATA.MAP": n, the item texts, then the n(n-1)/2 dissimilarities of the pairs i < j, row by
// row (the absolute values are the caller's).
struct MapFile {
  int N = 0;
  std::vector<std::string> Texts;
  std::vector<double> Values;  // packed upper triangle without the diagonal, row by row
};
MapFile ReadMapFile(const std::string &path);

// "DATA.CLU": the item texts in leaf order and the merges' labels (levels are not in the file).
struct ClusterFile {
  int N = 0;
  std::vector<std::string> LeafTexts;
  std::vector<Merge> Merges;
};
ClusterFile ReadClusterFile(const std::string &path);

// "KELVANOR.CL3": n - 1 lines of three TAB-separated fields (texts and the level as written).
struct MergeLine {
  std::string First, Second, Level;
};
std::vector<MergeLine> ReadMergeFile(const std::string &path, int expectedLines);

// Writes lines with CR LF ends through the atomic file writer.
void WriteLines(const std::string &path, const std::vector<std::string> &lines);

}  // namespace kelvanor::cluster

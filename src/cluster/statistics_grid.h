#pragma once

// The Statistics page's grid as a model: a few header texts, the co-occurrence and similarity
// blocks of "CROSS.DAT" and the merge table of "KELVANOR.CL3". The grid of n items has n + 1
// columns and 3n + 13 rows ("Both") or 2n + 10; each cell is computed when asked for, so a grid
// of 5000 items never holds its 75 million cells. Row 0 is the header row (empty).

#include <string>
#include <unordered_set>
#include <vector>

#include "cluster/cluster_files.h"
#include "output/report_writer.h"

namespace kelvanor::cluster {

// "Matrix:" items.
enum MatrixKind { CooccurrenceMatrix = 0, SimilarityMatrix = 1, BothMatrices = 2 };

class StatisticsGrid {
 public:
  // `occurrenceText` is the "Occurence:" item, `coefficientText` the "Index:" item;
  // `includedWords` the texts drawn bold.
  void Load(CrossData cross, std::vector<MergeLine> merges, std::string occurrenceText,
            std::string coefficientText, std::unordered_set<std::string> includedWords);
  void Clear();
  void SetMatrixType(int matrixType);
  int MatrixType() const { return Kind; }
  bool Loaded() const { return Cross.N > 0; }

  int RowCount() const;
  int ColumnCount() const;
  std::string Text(int row, int column) const;
  // A cell whose text is an entry of the included words.
  bool Bold(int row, int column) const;
  // Column 0 is left-aligned, the others centred.
  static bool LeftAligned(int column) { return column == 0; }

  // Every cell as text, row 0 first.
  output::GridText ToGridText() const;

 private:
  // The first row of each part for the current matrix type (0 when the block is not shown).
  int CooccurrenceRow() const;
  int SimilarityRow() const;
  int MergeRow() const;
  std::string BlockCell(int row, int column, int blockRow, bool similarity) const;
  std::string MergeCell(int f, int column) const;

  CrossData Cross;
  std::vector<MergeLine> Merges;
  std::vector<std::string> Group1, Group2;  // the merge table's group texts
  std::string OccurrenceText, CoefficientText;
  std::unordered_set<std::string> Included;
  int Kind = BothMatrices;
};

}  // namespace kelvanor::cluster

/*
 * Presents cluster-analysis results as a virtual text grid. Load stores the cross data, the merge
 * list and the header texts, and builds the merge table's group labels once. Text derives every
 * other cell on demand from its row and column alone. The current matrix kind decides where each
 * part starts: CooccurrenceRow, SimilarityRow and MergeRow give the block origins, Text hands a
 * row to BlockCell or MergeCell by those ranges, and RowCount bounds them. Bold and ToGridText
 * both go through Text, so they agree with what the grid shows.
 */
#include "cluster/statistics_grid.h"

#include <cstdio>
#include <unordered_map>

#include "core/numbers.h"

namespace kelvanor::cluster {

namespace {

// Formats a similarity with three decimals, e.g. 0.5 becomes "0.500"; snprintf truncates rather
// than overruns if a value needs more than 63 characters.
std::string Fixed3(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", v);
  return buffer;
}

}  // namespace

void StatisticsGrid::Load(CrossData cross, std::vector<MergeLine> merges,
                          std::string occurrenceText, std::string coefficientText,
                          std::unordered_set<std::string> includedWords) {
  Cross = std::move(cross);
  Merges = std::move(merges);
  OccurrenceText = std::move(occurrenceText);
  CoefficientText = std::move(coefficientText);
  Included = std::move(includedWords);
  // A group is the latest earlier merge that holds its text, as a whole, as a group.
  Group1.clear();
  Group2.clear();
  std::unordered_map<std::string, int> latest;
  // Each side of merge f becomes " Node k" when merge k was the latest earlier one holding that
  // exact text on either side, otherwise a blank and the text itself. For example, merges (a,b)
  // then (a,c) give " a", " b" and then " Node 1", " c". The map is updated only after both names
  // are taken, so a merge never refers to itself.
  for (std::size_t f = 0; f < Merges.size(); ++f) {
    auto name = [&](const std::string &text) {
      const auto found = latest.find(text);
      return found == latest.end() ? " " + text : " Node " + std::to_string(found->second);
    };
    Group1.push_back(name(Merges[f].First));
    Group2.push_back(name(Merges[f].Second));
    latest[Merges[f].First] = static_cast<int>(f + 1);
    latest[Merges[f].Second] = static_cast<int>(f + 1);
  }
}

void StatisticsGrid::Clear() {
  Cross = {};
  Merges.clear();
  Group1.clear();
  Group2.clear();
}

void StatisticsGrid::SetMatrixType(int matrixType) {
  // Any value outside 0..2 falls back to showing both matrices.
  Kind = matrixType < 0 || matrixType > 2 ? BothMatrices : matrixType;
}

int StatisticsGrid::RowCount() const {
  if (!Loaded()) return 0;
  // There are three header rows, then for each shown block a title row, a heading row, n data rows
  // and a gap. The merge table follows with a heading and n rows. For example, n = 2 with both
  // matrices gives 19 rows, with the merge heading at row 16.
  return Kind == BothMatrices ? 3 * Cross.N + 13 : 2 * Cross.N + 10;
}

int StatisticsGrid::ColumnCount() const {
  return Loaded() ? Cross.N + 1 : 0;
}

int StatisticsGrid::CooccurrenceRow() const {
  return Kind == SimilarityMatrix ? 0 : 6;
}

int StatisticsGrid::SimilarityRow() const {
  if (Kind == CooccurrenceMatrix) return 0;
  // With both matrices shown, the similarity block follows the co-occurrence block's n + 3 rows,
  // e.g. row 11 for n = 2.
  return Kind == BothMatrices ? 6 + Cross.N + 3 : 6;
}

int StatisticsGrid::MergeRow() const {
  return 6 + (Kind == BothMatrices ? 2 : 1) * (Cross.N + 3);
}

std::string StatisticsGrid::BlockCell(int row, int column, int r, bool similarity) const {
  const int n = Cross.N;
  if (row == r - 1)
    return column == 0 ? (similarity ? "Similarity matrix" : "Cooccurrence matrix") : "";
  // Row r holds the item texts as column headings. Rows r+1..r+n hold item j in column 0 and the
  // lower triangle only: a cell whose column i exceeds j stays blank. Value and Count are indexed
  // from 1.
  if (row == r) return column == 0 ? "" : Cross.Texts[std::size_t(column - 1)];
  const int j = row - r;
  if (j < 1 || j > n) return "";
  if (column == 0) return Cross.Texts[std::size_t(j - 1)];
  const int i = column;
  if (j < i) return "";
  return similarity ? Fixed3(Cross.Value(i, j)) : core::FormatGeneral(Cross.Count(i, j));
}

std::string StatisticsGrid::MergeCell(int f, int column) const {
  if (f == 0) {
    static const char *Heads[] = {"Node", "Group 1", "Group 2", "Similarity"};
    return column < 4 ? Heads[column] : "";
  }
  if (f < 0 || f > static_cast<int>(Merges.size())) return "";
  switch (column) {
    case 0:
      return std::to_string(f);
    case 1:
      return Group1[std::size_t(f - 1)];
    case 2:
      return Group2[std::size_t(f - 1)];
    case 3:
      return Merges[std::size_t(f - 1)].Level;
    default:
      return "";
  }
}

std::string StatisticsGrid::Text(int row, int column) const {
  // Any cell outside the grid, and every cell while nothing is loaded, reads as empty.
  if (!Loaded() || row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return "";
  if (column == 0) {
    if (row == 1) return "CLUSTER ANALYSIS";
    if (row == 2) return "Cooccurrence: " + OccurrenceText;
    // The coefficient text is cut before its first '('; without one, find returns npos and the
    // whole text is kept.
    if (row == 3) return CoefficientText.substr(0, CoefficientText.find('('));
  }
  const int n = Cross.N;
  // A start of 0 marks a hidden block. Each block runs from its title row r - 1 to its last data
  // row r + n, and the merge table takes every row from its heading on.
  if (const int r = CooccurrenceRow(); r && row >= r - 1 && row <= r + n)
    return BlockCell(row, column, r, false);
  if (const int r = SimilarityRow(); r && row >= r - 1 && row <= r + n)
    return BlockCell(row, column, r, true);
  if (const int r = MergeRow(); row >= r) return MergeCell(row - r, column);
  return "";
}

bool StatisticsGrid::Bold(int row, int column) const {
  // Only non-empty cell texts found verbatim among the included words are bold.
  if (Included.empty()) return false;
  const std::string text = Text(row, column);
  return !text.empty() && Included.count(text) > 0;
}

output::GridText StatisticsGrid::ToGridText() const {
  output::GridText grid;
  const int rows = RowCount(), columns = ColumnCount();
  // This materialises every cell at once, so memory grows with rows times (n + 1) strings, unlike
  // Text.
  grid.reserve(std::size_t(rows));
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string> row;
    row.reserve(std::size_t(columns));
    for (int c = 0; c < columns; ++c) row.push_back(Text(r, c));
    grid.push_back(std::move(row));
  }
  return grid;
}

}  // namespace kelvanor::cluster

#pragma once

// The correspondence analysis of a crosstab (words by groups): principal inertias, standard
// coordinates of groups and words, the text of the "Statistics" page and what the two map pages
// draw. No Qt here.
//
// The analysis works on the standardized residuals (p_ij - r_i c_j) / sqrt(r_i c_j), whose
// eigenvalues are the principal inertias, so the trivial dimension never mixes into an axis even
// when the table splits into blocks. Group standard coordinates come from the eigenvectors of the
// C x C cross-product; word standard coordinates are the word profiles projected on them divided
// by the square root of the axis' inertia, which is O(R * C) however many words there are.

#include <string>
#include <vector>

namespace kelvanor::cluster {

struct CorrespondenceTable {
  std::vector<std::string> Words;   // row texts, as the crosstab's rows were built
  std::vector<std::string> Groups;  // column header texts
  std::vector<double> Counts;       // Words.size() x Groups.size(), row-major
};

inline constexpr const char *TooSmallTableMessage =
    "Correspondence analysis needs at least two words and two groups.";
inline constexpr const char *AllZeroRowMessage = "ALL VALUES IN ROW I ARE 0: PLS. REMOVE";
inline constexpr const char *NotConvergedMessage =
    "The eigenvalues did not converge; the analysis is incomplete.";

struct CorrespondenceResult {
  bool Complete = false;
  // Why the analysis was refused or is incomplete (one or two lines), empty when complete.
  std::vector<std::string> Message;
  int Axes = 0;                          // A = min(C - 1, R - 1, 3)
  std::vector<double> Eigenvalues;       // the non-trivial ones, largest first
  double Inertia = 0;                    // their sum
  std::vector<double> WordCoordinates;   // R x 3, axes 1..3 (0 beyond A)
  std::vector<double> GroupCoordinates;  // C x 3
  std::vector<std::string> Statistics;   // the "Statistics" page, line by line
};

CorrespondenceResult RunCorrespondence(const CorrespondenceTable &table);

struct CorrespondencePoint {
  double X = 0, Y = 0, Z = 0;
  std::string Label;
};
struct GuideLine {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// The "2D Map " page for the `WhichAxis` item (0: axes 1 and 2, 1: 1 and 3, 2: 2 and 3): word and
// group points (y = x when A = 1), the rescaled ranges (10 % beyond the extremes, which include
// the origin) and the red guide lines (the axes through the origin, or with A = 1 the diagonal
// and a short tick across it at the origin).
struct CorrespondenceMap2D {
  std::vector<CorrespondencePoint> Words, Groups;
  double XMinimum = -1, XMaximum = 1, YMinimum = -1, YMaximum = 1;
  std::vector<GuideLine> Guides;
};
CorrespondenceMap2D CorrespondencePoints2D(const CorrespondenceTable &table,
                                           const CorrespondenceResult &result, int whichAxis,
                                           bool words, bool groups);

// The "&3D Map" page: the points x100 and rounded (the words always, labelled only when `words`),
// the groups when `groups`, and the eight points of the axis lines through the origin.
struct CorrespondenceMap3D {
  std::vector<CorrespondencePoint> Words, Groups, AxisLines;
};
CorrespondenceMap3D CorrespondencePoints3D(const CorrespondenceTable &table,
                                           const CorrespondenceResult &result, bool words,
                                           bool groups);

}  // namespace kelvanor::cluster

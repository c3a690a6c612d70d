#pragma once

// The map storage of the scaling pages: the dissimilarities and texts read from "DATA.MAP" and
// "DATA.CLU", the two configurations, the pages' information texts and the seed history. Held
// by ClusterState (ClusterState::Maps); no Qt here.

#include <cstdint>
#include <string>
#include <vector>

namespace kelvanor::cluster {

// What one map computation (and a later RSQ optimiser run) left, for the report.
struct MapFigures {
  bool Computed = false;
  bool Classical = true;    // started from the classical solution
  uint32_t Seed = 0;        // the reported seed (random starts)
  int Iterations = 0;       // stress iterations made
  double Stress = 0;        // final stress
  double Rsq = 0;           // RSQ of the computed map
  bool Optimised = false;   // the RSQ optimiser ran on it
  double OptimisedRsq = 0;  // RSQ after the optimiser
  int64_t Moves = 0;        // the move counter after the optimiser
};

struct MapState {
  int N = 0;
  std::vector<double> D;           // n x n, row-major, symmetric, zero diagonal
  std::vector<std::string> Texts;  // the n item texts, then the n - 1 merge lines of "DATA.CLU"
  std::vector<double> X2;          // n x 2, row-major; empty until the 2-D map is computed
  std::vector<double> X3;          // n x 3, row-major; empty until the 3-D map is computed
  double R = 0;                    // largest distance of a 2-D point from the origin
  double LastStress = 0;
  double BestR = 0;                      // the RSQ optimiser's best correlation
  int64_t MoveCounter = 0;               // counts from program start, never reset
  std::string Info2D, Info3D;            // the pages' information texts
  std::vector<std::string> SeedHistory;  // sorted, without duplicates
  bool Busy = false;
  // The RSQ panels' toggle: true while they read "MDS" (the optimiser ran last).
  bool Rsq2DShowsMds = false, Rsq3DShowsMds = false;
  MapFigures Figures2D, Figures3D;

  // The coordinates of item i (1-based) in a configuration of `d` columns.
  static double &At(std::vector<double> &x, int d, int i, int c) {
    return x[std::size_t(i - 1) * std::size_t(d) + std::size_t(c)];
  }
  double Dissimilarity(int i, int j) const {
    return D[std::size_t(i - 1) * std::size_t(N) + std::size_t(j - 1)];
  }
  // Forgets the storage of a window that closes (the counter and nothing else stays).
  void Release() {
    const int64_t moves = MoveCounter;
    *this = MapState();
    MoveCounter = moves;
  }
};

}  // namespace kelvanor::cluster

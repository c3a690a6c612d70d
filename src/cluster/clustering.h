#pragma once

// Agglomerative clustering with size-weighted average linkage, the leaf order of the tree, the
// default number of clusters, the cut into k clusters and the cluster colours.
//
// The join rule: at each step the pair of current clusters with the largest value (similarity
// indexes) or the smallest (the cosine distance) is joined; among equal values the pair found
// last in a row-by-row scan of the upper triangle wins, that is the pair with the larger first
// label and then the larger second label. The joined cluster keeps the first label; its values
// to every other cluster x become (S[x,A]*nA + S[x,B]*nB) / (nA + nB).

#include <cstdint>
#include <functional>
#include <vector>

#include "cluster/cluster_state.h"

namespace kelvanor::cluster {

// Called at each odd step with the percentage done.
using StepProgress = std::function<void(int percent)>;

// Joins the n items of the dense row-major n x n matrix `s` (changed in place) and returns the
// n - 1 merges. Each step searches only the rows whose best partner may have changed, so the
// result is the literal scan's, merge for merge, ties included, in about O(n^2) steps.
std::vector<Merge> Agglomerate(std::vector<double> &s, int n, bool distance,
                               const StepProgress &progress = {});

// The same join by the literal scan of the shrinking matrix (O(n^3)): the reference the fast
// search is checked and measured against.
std::vector<Merge> AgglomerateByScan(std::vector<double> s, int n, bool distance);

// The leaf order (item indexes, top to bottom): every cluster one contiguous block starting
// with its label, the block of the second cluster of a merge moved right behind the first's.
std::vector<int> LeafOrder(int n, const std::vector<Merge> &merges);

// The default number of clusters: the merges whose level lies below 0.4 times the distance
// between the first and the last level, at most n div 4 (so 0 with fewer than four items).
int DefaultClusters(const std::vector<Merge> &merges, int n);

// The cluster number of every item (item order) for k clusters: the first n - k merges
// replayed, the clusters then numbered 1, 2, ... in the order of their first leaf.
std::vector<int> ClusterMembership(int n, const std::vector<Merge> &merges,
                                   const std::vector<int> &leafOrder, int k);

struct Rgb {
  int Red, Green, Blue;
  bool operator==(const Rgb &) const = default;
};
// The colour of a cluster number: 20 colours by number modulo 20.
Rgb ClusterColour(int number);

}  // namespace kelvanor::cluster

#pragma once

// The state of the "Dendrogram & Concept maps" window that outlives one run: the process's
// working folder, the computed-results flags, the number of clusters and what the last run left
// for the pages (items, merges, leaf order, membership). The Session owns one
// (Session::Cluster); no Qt here.

#include <string>
#include <vector>

#include "cluster/map_state.h"

namespace kelvanor::cluster {

// The five indexes; the code is the "Index:" item's position plus one. CosineFrequency yields a
// distance (smaller is closer), the others similarities (larger is closer).
enum class SimilarityCoefficient { Jaccard = 1, Sorensen, Ochiai, CosineFrequency, Inclusion };

inline bool IsDistance(SimilarityCoefficient code) {
  return code == SimilarityCoefficient::CosineFrequency;
}

// The message of a run with fewer than two items (no file is written).
inline constexpr const char *TooFewItemsMessage = "At least two items are needed to build a tree.";

// One join of the agglomeration: the labels (item indexes, 1-based) of the two clusters and the
// coefficient value at which they were joined.
struct Merge {
  int First = 0;
  int Second = 0;
  double Level = 0;
};

// The working folder of the running process. Created on first use inside the private temporary
// folder and removed with its files when the state goes (unless kept: a folder the batch mode
// was given).
class WorkFolderHolder {
 public:
  WorkFolderHolder() = default;
  ~WorkFolderHolder();
  WorkFolderHolder(const WorkFolderHolder &) = delete;
  WorkFolderHolder &operator=(const WorkFolderHolder &) = delete;

  // The folder with a trailing "/", or "" before its first use.
  const std::string &Path() const { return Folder; }
  // Takes a folder; `keep` leaves it on disk at the end. A folder held before is removed first
  // unless it was kept.
  void Set(const std::string &folder, bool keep);
  // Removes the folder now (unless kept) and forgets it.
  void Release();

 private:
  std::string Folder;
  bool Keep = false;
};

struct ClusterState {
  WorkFolderHolder WorkFolder;

  // The similarity matrix and the trees of the current settings exist.
  bool MatrixCurrent = false;
  // The scaling maps' flags: maps computed, map data read.
  bool Map2DDone = false;
  bool Map3DDone = false;
  bool MapDataLoaded = false;
  // The scaling maps' storage.
  MapState Maps;

  // The number of clusters: step 7's default (0 until a run computes it) and the chosen one.
  int DefaultClusterCount = 0;
  int ClusterCount = 1;

  // What the last completed run left. With fewer than two items `Message` is the text shown and
  // the lists hold what there was.
  std::string Message;
  std::vector<std::string> ItemTexts;  // item order
  std::vector<Merge> Merges;           // merge order
  std::vector<int> LeafOrder;          // item indexes, top to bottom
  std::vector<int> Membership;         // cluster number per item (item order), for ClusterCount
  std::vector<double> OwnCounts;       // each item's own count (the diagonal of "CROSS.DAT")
  int ComputedDefault = 0;             // the default number of clusters as the last run found it
  bool Distance = false;               // the last run's index was the cosine distance

  // Forgets the results (flags are left to the caller).
  void ClearResults() {
    Message.clear();
    ItemTexts.clear();
    Merges.clear();
    LeafOrder.clear();
    Membership.clear();
    OwnCounts.clear();
    ComputedDefault = 0;
  }
};

}  // namespace kelvanor::cluster

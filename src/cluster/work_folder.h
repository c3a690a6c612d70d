#pragma once

// The per-process working folder of the similarity, clustering and map runs: "CROSS.DAT",
// "DATA.MAP", "DATA.CLU" and the three text trees live there, so two programs of one user never
// share them. The folder is made with mkdtemp inside the private temporary folder and named
// after the process ("run-<pid>-XXXXXX"), which lets a later start remove what a process that no
// longer exists left behind.

#include <string>

#include "cluster/cluster_state.h"

namespace kelvanor::cluster {

inline constexpr const char *CrossFileName = "CROSS.DAT";
inline constexpr const char *MapFileName = "DATA.MAP";
inline constexpr const char *ClusterFileName = "DATA.CLU";
inline constexpr const char *TreeFile1 = "KELVANOR.CL1";
inline constexpr const char *TreeFile2 = "KELVANOR.CL2";
inline constexpr const char *MergeFile = "KELVANOR.CL3";

// The working folder (trailing "/"), created inside `tempFolder` on first use. Throws
// std::runtime_error when it cannot be made.
const std::string &EnsureWorkFolder(ClusterState &state, const std::string &tempFolder);

// Uses `folder` as the working folder and keeps it after the run: created when missing; throws
// std::runtime_error with a readable message when it cannot be made or is not writable.
void UseGivenWorkFolder(ClusterState &state, const std::string &folder);

// Removes the run folders in `tempFolder` whose process no longer exists. Returns how many.
int RemoveStaleWorkFolders(const std::string &tempFolder);

}  // namespace kelvanor::cluster

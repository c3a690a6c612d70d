#pragma once

// Saving the clusters as a categorization dictionary: one top-level category "CLUSTER<c>" per
// cluster, under it every item of the cluster in item order. An item that is a category of the
// inclusion dictionary is written with all its entries and their weights; a plain word is
// written with the weight 1. A word the counting kept apart from a category of the same name
// ("_WORD") is written without its "_", since in a dictionary "_" joins the words of a phrase.

#include <string>
#include <vector>

#include "core/string_list.h"

namespace kelvanor::cluster {

// The outline text (lines ended by CR LF, code page 1252) for clusters 1..clusterCount.
std::string ClusterDictionaryText(const std::vector<std::string> &items,
                                  const std::vector<int> &membership, int clusterCount,
                                  const core::TS_StringList &inclusionDict);

// Writes the text to `path` through the atomic file writer (throws std::runtime_error naming
// the file on failure).
void SaveClusterDictionary(const std::string &path, const std::vector<std::string> &items,
                           const std::vector<int> &membership, int clusterCount,
                           const core::TS_StringList &inclusionDict);

}  // namespace kelvanor::cluster

/*
 * Builds the categorization text for clusters 1..clusterCount and writes it out. For each cluster
 * number it walks all items in order and takes those whose membership equals that number, so an
 * item appears under at most one cluster.
 */
#include "cluster/cluster_dictionary.h"

#include <unordered_map>

#include "core/file_io.h"

namespace kelvanor::cluster {

std::string ClusterDictionaryText(const std::vector<std::string> &items,
                                  const std::vector<int> &membership, int clusterCount,
                                  const core::TS_StringList &inclusionDict) {
  // Each category's entries, found once.
  std::unordered_map<std::string, std::vector<int>> entriesOf;
  // Indexes the inclusion dictionary by category once, keeping entry order, so each item costs one
  // hash lookup; entries whose Item is null are skipped.
  for (int e = 0; e < inclusionDict.Count(); ++e)
    if (const core::ItemTypeS *item = inclusionDict.Item(e)) entriesOf[item->Category].push_back(e);

  std::string text;
  for (int c = 1; c <= clusterCount; ++c) {
    text += "CLUSTER" + std::to_string(c) + "\r\n";
    // Items beyond the shorter of the two vectors are ignored, and a membership of 0 or above
    // clusterCount places an item under no cluster.
    for (std::size_t i = 0; i < items.size() && i < membership.size(); ++i) {
      if (membership[i] != c) continue;
      const std::string &item = items[i];
      const auto found = entriesOf.find(item);
      if (found != entriesOf.end()) {
        text += "\t" + item + "\r\n";
        for (const int e : found->second)
          text += "\t\t" + inclusionDict.Strings(e) + " (" +
                  std::to_string(inclusionDict.Item(e)->Weight) + ")\r\n";
      } else {
        // Only one leading "_" is dropped, so "_WORD" becomes "WORD" and "__A" becomes "_A"; an
        // empty item stays empty.
        const std::string word = !item.empty() && item.front() == '_' ? item.substr(1) : item;
        text += "\t" + word + " (1)\r\n";
      }
    }
  }
  return text;
}

void SaveClusterDictionary(const std::string &path, const std::vector<std::string> &items,
                           const std::vector<int> &membership, int clusterCount,
                           const core::TS_StringList &inclusionDict) {
  core::WriteFileReplacing(path,
                           ClusterDictionaryText(items, membership, clusterCount, inclusionDict));
}

}  // namespace kelvanor::cluster

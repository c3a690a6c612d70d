#pragma once

// The text trees of a clustering: "KELVANOR.CL1" (merges spaced by agglomeration order),
// "KELVANOR.CL2" (merges placed by their level, with a scale) and "KELVANOR.CL3" (the merge
// list). The trees are drawn in code page 437 with its box characters; item texts arrive in code
// page 1252 and are converted.

#include <string>
#include <vector>

#include "cluster/cluster_state.h"

namespace kelvanor::cluster {

// The box characters of code page 437 the trees use.
namespace box {
inline constexpr char Horizontal = char(0xC4);
inline constexpr char Vertical = char(0xB3);
inline constexpr char DownLeft = char(0xBF);
inline constexpr char UpLeft = char(0xD9);
inline constexpr char VerticalLeft = char(0xB4);
inline constexpr char VerticalRight = char(0xC3);
inline constexpr char Cross = char(0xC5);
inline constexpr char DownRight = char(0xDA);
inline constexpr char DownHorizontal = char(0xC2);
}  // namespace box

struct TextTrees {
  std::vector<std::string> Tree1;   // "KELVANOR.CL1", code page 437
  std::vector<std::string> Tree2;   // "KELVANOR.CL2", code page 437
  std::vector<std::string> Merges;  // "KELVANOR.CL3", code page 1252
  int LabelWidth = 0;               // L
  int TreeWidth = 0;                // T
};

// The label width L: the longest item text, at least 10, plus 1, at most 100.
int LabelWidth(const std::vector<std::string> &items);

// Draws both trees and the merge list. `items` in item order, `leafOrder` and `merges` from the
// clustering, `widthDendrogram` the "Width of tree:" value; the tree width is that minus L, at
// least 10, so that no line passes 255 columns. Drawing stops at the first merge whose column or
// row falls outside the lines (and, for the cosine index, when the largest merge distance is 0,
// the level tree has no scale to place merges on); what was drawn stays. No merge is drawn at
// column L itself, which is blanked in every line.
TextTrees DrawTrees(const std::vector<std::string> &items, const std::vector<int> &leafOrder,
                    const std::vector<Merge> &merges, bool distance, int widthDendrogram);

// A label as it starts its tree line: the code page 437 text right-aligned in L - 1 characters
// (its first L - 1 characters when longer).
std::string TreeLabel(const std::string &item, int labelWidth);

// The text of a code page 437 tree line for display: the box characters as Unicode box drawing,
// everything else through the code page 437 to 1252 mapping, as UTF-8.
std::string TreeLineToUtf8(const std::string &oemLine);

}  // namespace kelvanor::cluster

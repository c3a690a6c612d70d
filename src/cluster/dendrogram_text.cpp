/*
 * Draws a text dendrogram in two forms from the items, their leaf order and the merges. In the
 * first form the i-th merge sits a fixed step of G columns per merge right of the labels; in the
 * second each merge sits at a column proportional to its level, with a scale beneath. Both start
 * from the same lines: a right-aligned label with a horizontal leader on each leaf row, and blank
 * spacer rows between. Each merge draws a vertical stroke joining its two clusters' current rows,
 * then runs a new leader right from the stroke's middle row, which becomes the joined cluster's
 * row. Either tree stops for good once a stroke falls outside its lines, and TreeLineToUtf8
 * converts the box characters for display.
 */
#include "cluster/dendrogram_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/numbers.h"
#include "core/text.h"
#include "stats/format_fixed.h"

namespace kelvanor::cluster {

namespace {

int Round(double x) {
  return static_cast<int>(core::RoundToInt(x));
}

// Columns are 1-based, and anything outside the line reads as a blank, so the neighbour checks
// need no bounds tests of their own.
char CharAt(const std::string &line, int column) {
  return column >= 1 && column <= static_cast<int>(line.size()) ? line[std::size_t(column - 1)]
                                                                : ' ';
}

// The characters a branch end joins from above or below.
bool Joins(char c) {
  return c == box::Vertical || c == box::VerticalLeft || c == box::DownLeft ||
         c == box::VerticalRight || c == box::Cross;
}

struct Tree {
  // Index 0 stays empty; leaf p sits at index 2p - 1 and spacer rows at even indexes, so rows are
  // addressed 1-based.
  std::vector<std::string> Lines;
  // Once set, no later merge draws on this tree.
  bool Ended = false;
  int Right = 0;  // round(G * (n - 1) + L): the last column a merge may use
};

// Draws the vertical stroke of a merge at column x from row top to row bottom. False when a
// row or column lies outside the lines (the drawing then ends).
bool DrawStroke(Tree &tree, int x, int top, int bottom) {
  const int lines = static_cast<int>(tree.Lines.size());
  if (x < 2 || top < 1 || bottom >= lines || top >= bottom) return false;
  for (int r = top; r <= bottom; ++r)
    if (static_cast<int>(tree.Lines[std::size_t(r)].size()) < x) return false;
  // For example, top 1 and bottom 3 give middle 2, the spacer row between two adjacent leaves.
  const int middle = (bottom - top) / 2 + top;
  for (int r = top; r <= bottom; ++r) {
    std::string &line = tree.Lines[std::size_t(r)];
    const char before = CharAt(line, x - 1);
    // A leader arriving from column x - 1 decides the shape. At the ends it makes a corner, or a
    // tee when a vertical is already drawn just above or below. In between it makes a Cross where
    // a leader passes through.
    const bool fromLeft = before == box::Horizontal || before == box::VerticalRight;
    const bool endJoins = fromLeft || before == box::Cross;
    char c = box::Vertical;
    if (r == top) {
      if (!endJoins)
        c = box::Vertical;
      else if (top > 1 && Joins(CharAt(tree.Lines[std::size_t(top - 1)], x)))
        c = box::VerticalLeft;
      else
        c = box::DownLeft;
    } else if (r == bottom) {
      if (!endJoins)
        c = box::Vertical;
      else if (bottom + 1 < lines && Joins(CharAt(tree.Lines[std::size_t(bottom + 1)], x)))
        c = box::VerticalLeft;
      else
        c = box::UpLeft;
    } else if (x < tree.Right && r == middle) {
      c = fromLeft ? box::Cross : box::VerticalRight;
    } else {
      c = fromLeft ? box::VerticalLeft : box::Vertical;
    }
    line[std::size_t(x - 1)] = c;
    // Everything right of the stroke is blanked, cutting the old leaders so that only the one
    // later drawn from the middle row continues.
    std::fill(line.begin() + x, line.end(), ' ');
  }
  return true;
}

// Fills from column x + 1 to the end of the line with horizontals, forming the joined cluster's
// leader; an x outside the line draws nothing.
void ExtendRight(Tree &tree, int x, int row) {
  std::string &line = tree.Lines[std::size_t(row)];
  if (x >= 1 && x <= static_cast<int>(line.size()))
    std::fill(line.begin() + x, line.end(), box::Horizontal);
}

std::string Fixed3(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", v);
  return buffer;
}

}  // namespace

int LabelWidth(const std::vector<std::string> &items) {
  std::size_t longest = 0;
  for (const std::string &item : items) longest = std::max(longest, item.size());
  // For example, a longest item of 4 characters gives 11, and one of 150 gives the cap of 100. The
  // extra column is the one blanked after drawing.
  return std::min(static_cast<int>(std::max<std::size_t>(longest, 10)) + 1, 100);
}

std::string TreeLabel(const std::string &item, int labelWidth) {
  const std::string oem = core::AnsiToOem(item);
  // Conversion comes first, so the width counts converted bytes. Labels are right-aligned in
  // labelWidth - 1 columns and cut from the end.
  const std::size_t width = std::size_t(std::max(labelWidth - 1, 0));
  if (oem.size() >= width) return oem.substr(0, width);
  return std::string(width - oem.size(), ' ') + oem;
}

TextTrees DrawTrees(const std::vector<std::string> &items, const std::vector<int> &leafOrder,
                    const std::vector<Merge> &merges, bool distance, int widthDendrogram) {
  TextTrees out;
  const int n = static_cast<int>(items.size());
  if (n < 1 || static_cast<int>(leafOrder.size()) != n) return out;
  const int L = LabelWidth(items);
  // The tree width is clamped to 10..255 columns. Example: width 80, five items, longest 8 gives L
  // = 11, T = 69, G = 13.8 and span = 55.2.
  int T = widthDendrogram - L;
  if (T < 10) T = 10;
  T = std::min(T, 255);
  out.LabelWidth = L;
  out.TreeWidth = T;
  const double G = double(T) / n;
  const double span = G * (n - 1);

  Tree trees[2];
  std::vector<int> rowOf(std::size_t(n) + 1, 0);
  std::vector<std::string> lines(std::size_t(2 * n + 1));
  for (int p = 1; p <= n; ++p) {
    const int item = leafOrder[std::size_t(p - 1)];
    // A leaf index outside 1..n returns at once, with only the two widths set.
    if (item < 1 || item > n) return out;
    // Leaf lines get 1 + round(span) leaders and spacer lines get round(span + L) blanks, so every
    // line reaches column Right; in the example that is 66 columns.
    lines[std::size_t(2 * p - 1)] =
        TreeLabel(items[std::size_t(item - 1)], L) +
        std::string(std::size_t(std::max(1 + Round(span), 0)), box::Horizontal);
    lines[std::size_t(2 * p)] = std::string(std::size_t(std::max(Round(span + L), 0)), ' ');
    rowOf[std::size_t(item)] = 2 * p - 1;
  }
  for (Tree &tree : trees) {
    tree.Lines = lines;
    tree.Right = Round(span + L);
  }

  // Similarity levels run from 1 at the labels to 0 at the right end; distance levels run from 0
  // to the last merge's level.
  const double first = distance ? 0.0 : 1.0;
  const double last = distance ? (merges.empty() ? 0.0 : merges.back().Level) : 0.0;
  // With every merge at distance 0 the level tree has no scale to place merges on.
  if (distance && !(std::isfinite(last) && last != 0)) trees[1].Ended = true;

  for (std::size_t i = 1; i <= merges.size(); ++i) {
    const Merge &merge = merges[i - 1];
    // A merge naming a label outside 1..n ends the walk; the merges before it stay drawn and
    // listed.
    if (merge.First < 1 || merge.First > n || merge.Second < 1 || merge.Second > n) break;
    double v = merge.Level;
    // The clamp applies to both the listing and the position, so a similarity slightly above 1
    // cannot mirror to the right of the column for 1.
    if (!distance && v > 1.0) v = 1.0;
    out.Merges.push_back(items[std::size_t(merge.First - 1)] + "\t" +
                         items[std::size_t(merge.Second - 1)] + "\t" + Fixed3(v));
    const int top = rowOf[std::size_t(merge.First)];
    const int bottom = rowOf[std::size_t(merge.Second)];
    // Column L is blanked at the end: a merge drawn there would erase its top leaf's leader
    // (as many of the first merges are when the tree is narrower than twice the items).
    int columns[2] = {std::max(Round(G * double(i)) + L, L + 1), 0};
    if (!trees[1].Ended) {
      // In the example, a similarity of 0.5 lands at round(27.6) + 11 = 39, while the first tree
      // puts merge 1 at round(13.8) + 11 = 25.
      const double position =
          distance ? span * std::fabs(v) / last : span * std::fabs(first - v) / first;
      if (!std::isfinite(position)) {
        trees[1].Ended = true;
      } else {
        columns[1] = std::min(Round(position) + L, trees[1].Right);
        if (!distance && columns[1] == L) columns[1] = L + 1;
      }
    }
    for (int t = 0; t < 2; ++t) {
      Tree &tree = trees[t];
      // A column at or beyond 255 skips this merge for that tree without ending it.
      if (tree.Ended || columns[t] >= 255) continue;
      if (!DrawStroke(tree, columns[t], top, bottom)) tree.Ended = true;
    }
    // Only a stroke spanning at least two rows moves the cluster's row. rowOf[First] then points
    // at the middle row, where the next merge of this cluster attaches.
    if (top < 1 || bottom <= top) continue;
    const int middle = (bottom - top) / 2 + top;
    rowOf[std::size_t(merge.First)] = middle;
    for (int t = 0; t < 2; ++t)
      if (!trees[t].Ended && columns[t] < 255) ExtendRight(trees[t], columns[t], middle);
  }

  // Blanking column L separates every label from its leader on both trees.
  for (Tree &tree : trees)
    for (std::string &line : tree.Lines)
      if (static_cast<int>(line.size()) >= L) line[std::size_t(L - 1)] = ' ';

  // The scale under the level tree.
  const int P = Round(G * (n - 1)) & 0xFF;
  std::vector<std::string> &tree2 = trees[1].Lines;
  tree2.emplace_back();
  std::string axis = std::string(std::size_t(L), ' ') + box::DownRight +
                     std::string(std::size_t(std::max(P - 2, 0)), box::Horizontal) + box::DownLeft;
  int ticks[6] = {L + 1, 0, 0, 0, 0, L + P};
  for (int j = 1; j <= 4; ++j) {
    ticks[j] = Round(P * 0.2 * j) + L;
    if (ticks[j] >= 1 && ticks[j] <= static_cast<int>(axis.size()))
      axis[std::size_t(ticks[j] - 1)] = box::DownHorizontal;
  }
  tree2.push_back(axis);
  tree2.emplace_back();
  // Each value's field width is the gap to the previous tick; the first value's width is its tick
  // column plus two, or plus one for similarities.
  std::string values;
  if (distance) {
    values = stats::FormatFixed(first, ticks[0] + 2, 2);
    for (int j = 1; j <= 5; ++j)
      values +=
          stats::FormatFixed(first + std::fabs(last - first) * 0.2 * j, ticks[j] - ticks[j - 1], 2);
  } else {
    // Since last is 0 for similarities, the labels read 1.0, 0.8, 0.6, 0.4, 0.2 and 0.0; distance
    // labels step from 0 to last in fifths with two decimals.
    values = stats::FormatFixed(1 - last, ticks[0] + 1, 1);
    for (int j = 1; j <= 5; ++j)
      values += stats::FormatFixed(1 - (last + std::fabs(last - first) * 0.2 * j),
                                   ticks[j] - ticks[j - 1], 1);
  }
  tree2.push_back(values);

  out.Tree1 = std::move(trees[0].Lines);
  out.Tree2 = std::move(trees[1].Lines);
  return out;
}

// Box characters map to their Unicode box-drawing counterparts, three UTF-8 bytes each, which is
// why three bytes per character are reserved. Every other byte is converted from OEM through ANSI
// to UTF-8, one byte at a time.
std::string TreeLineToUtf8(const std::string &oemLine) {
  std::string out;
  out.reserve(oemLine.size() * 3);
  for (const char c : oemLine) {
    const char *boxText = nullptr;
    switch (c) {
      case box::Horizontal:
        boxText = "\u2500";
        break;
      case box::Vertical:
        boxText = "\u2502";
        break;
      case box::DownLeft:
        boxText = "\u2510";
        break;
      case box::UpLeft:
        boxText = "\u2518";
        break;
      case box::VerticalLeft:
        boxText = "\u2524";
        break;
      case box::VerticalRight:
        boxText = "\u251C";
        break;
      case box::Cross:
        boxText = "\u253C";
        break;
      case box::DownRight:
        boxText = "\u250C";
        break;
      case box::DownHorizontal:
        boxText = "\u252C";
        break;
      default:
        break;
    }
    if (boxText)
      out += boxText;
    else
      out += core::Cp1252ToUtf8(core::OemToAnsi(std::string_view(&c, 1)));
  }
  return out;
}

}  // namespace kelvanor::cluster

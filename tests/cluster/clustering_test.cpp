// Average-linkage clustering against the textbook UPGMA example, scipy's average linkage on the
// sample corpus (tests/data/cluster/make_expected.py), and the literal scan on tied values;
// leaf order, default number of clusters, membership, colours and the text trees.

#include "cluster/clustering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "cluster/dendrogram_text.h"
#include "core/file_io.h"

namespace kelvanor::cluster {
namespace {

std::string DataPath(const std::string &name) {
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  return std::string(data ? data : "tests/data") + "/cluster/" + name;
}

// a, b, c, d, e = items 1..5.
std::vector<double> TextbookDistances() {
  const double d[5][5] = {{0, 17, 21, 31, 23},
                          {17, 0, 30, 34, 21},
                          {21, 30, 0, 28, 39},
                          {31, 34, 28, 0, 43},
                          {23, 21, 39, 43, 0}};
  std::vector<double> s;
  for (auto &row : d) s.insert(s.end(), row, row + 5);
  return s;
}

TEST(Clustering, TextbookUpgmaInBothModes) {
  std::vector<double> distances = TextbookDistances();
  std::vector<double> similarities = distances;
  for (double &v : similarities) v = 1 - v / 100;
  const std::vector<Merge> byDistance = Agglomerate(distances, 5, true);
  const std::vector<Merge> bySimilarity = Agglomerate(similarities, 5, false);
  const std::vector<std::pair<int, int>> pairs = {{1, 2}, {1, 5}, {3, 4}, {1, 3}};
  const double levels[] = {17, 22, 28, 33};
  ASSERT_EQ(byDistance.size(), 4u);
  ASSERT_EQ(bySimilarity.size(), 4u);
  for (std::size_t m = 0; m < 4; ++m) {
    EXPECT_EQ(std::make_pair(byDistance[m].First, byDistance[m].Second), pairs[m]);
    EXPECT_EQ(std::make_pair(bySimilarity[m].First, bySimilarity[m].Second), pairs[m]);
    EXPECT_DOUBLE_EQ(byDistance[m].Level, levels[m]);
    EXPECT_NEAR(bySimilarity[m].Level, 1 - levels[m] / 100, 1e-15);
  }
}

TEST(Clustering, FastSearchJoinsAsTheLiteralScanTiesIncluded) {
  std::mt19937 random(19);
  for (int trial = 0; trial < 70; ++trial) {
    const int n = trial < 60 ? 2 + trial % 23 : 90;
    const bool distance = trial % 2 == 1;
    // Values from a small set, so that equal values (ties) are everywhere.
    std::vector<double> s(std::size_t(n * n), 0);
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        s[std::size_t(i * n + j)] = s[std::size_t(j * n + i)] = (random() % 5) / 4.0;
    std::vector<double> fast = s;
    const std::vector<Merge> expected = AgglomerateByScan(s, n, distance);
    const std::vector<Merge> got = Agglomerate(fast, n, distance);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t m = 0; m < got.size(); ++m) {
      EXPECT_EQ(got[m].First, expected[m].First) << "trial " << trial << " merge " << m;
      EXPECT_EQ(got[m].Second, expected[m].Second) << "trial " << trial << " merge " << m;
      EXPECT_EQ(got[m].Level, expected[m].Level) << "trial " << trial << " merge " << m;
    }
  }
}

// scipy's average linkage of the sample corpus's cosine distances, and fcluster's partitions.
TEST(Clustering, CorpusLevelsAndPartitionsAgreeWithScipy) {
  const std::vector<std::string> map = core::ReadTextLines(DataPath("fortune_cosine.map"));
  const int n = std::stoi(map[0]);
  std::vector<double> s(std::size_t(n * n), 0);
  std::size_t line = std::size_t(n) + 1;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      s[std::size_t(i * n + j)] = s[std::size_t(j * n + i)] = std::stod(map[line++]);

  std::ifstream expected(DataPath("fortune_cosine_expected.txt"));
  std::string kind;
  std::vector<double> levels;
  std::map<int, std::vector<int>> partitions;
  for (std::string text; std::getline(expected, text);) {
    std::istringstream in(text);
    in >> kind;
    if (kind == "levels")
      for (double v; in >> v;) levels.push_back(v);
    if (kind == "ties") {
      int ties = -1;
      in >> ties;
      ASSERT_EQ(ties, 0) << "the comparison needs a case without tied levels";
    }
    if (kind == "k") {
      int k = 0;
      in >> k;
      for (int c; in >> c;) partitions[k].push_back(c);
    }
  }
  const std::vector<Merge> merges = Agglomerate(s, n, true);
  ASSERT_EQ(merges.size(), levels.size());
  for (std::size_t m = 0; m < merges.size(); ++m) EXPECT_NEAR(merges[m].Level, levels[m], 1e-12);

  const std::vector<int> leaves = LeafOrder(n, merges);
  for (const auto &[k, labels] : partitions) {
    const std::vector<int> ours = ClusterMembership(n, merges, leaves, k);
    // The same partition: the pairing of cluster numbers is one to one.
    std::map<int, int> oursToTheirs, theirsToOurs;
    for (int i = 0; i < n; ++i) {
      const int a = ours[std::size_t(i)], b = labels[std::size_t(i)];
      EXPECT_EQ(oursToTheirs.emplace(a, b).first->second, b) << "k " << k << " item " << i + 1;
      EXPECT_EQ(theirsToOurs.emplace(b, a).first->second, a) << "k " << k << " item " << i + 1;
    }
    EXPECT_EQ(int(oursToTheirs.size()), k);
  }
}

TEST(Clustering, LeafOrderDefaultCountMembershipAndColours) {
  // 1 and 3 joined first, then 2.
  const std::vector<Merge> three = {{1, 3, 0.9}, {1, 2, 0.5}};
  EXPECT_EQ(LeafOrder(3, three), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(DefaultClusters(three, 3), 0);

  // Eight items: (4,7), (1,2), (1,4), (3,5), (6,8), (3,6), (1,3) as distances 1..7.
  const std::vector<Merge> eight = {{4, 7, 1}, {1, 2, 2}, {1, 4, 3}, {3, 5, 4},
                                    {6, 8, 5}, {3, 6, 6}, {1, 3, 7}};
  const std::vector<int> leaves = LeafOrder(8, eight);
  EXPECT_EQ(leaves, (std::vector<int>{1, 2, 4, 7, 3, 5, 6, 8}));
  // d = |1 - 7| * 0.4 = 2.4: two merges lie below it; at most 8 div 4 = 2.
  EXPECT_EQ(DefaultClusters(eight, 8), 2);
  EXPECT_EQ(ClusterMembership(8, eight, leaves, 1), std::vector<int>(8, 1));
  // k = n: every item alone, numbered down the leaves.
  EXPECT_EQ(ClusterMembership(8, eight, leaves, 8), (std::vector<int>{1, 2, 5, 3, 6, 7, 4, 8}));
  // k = 2: {1,2,4,7} first, {3,5,6,8} second.
  EXPECT_EQ(ClusterMembership(8, eight, leaves, 2), (std::vector<int>{1, 1, 2, 1, 2, 2, 1, 2}));

  EXPECT_EQ(ClusterColour(1), (Rgb{255, 0, 0}));
  EXPECT_EQ(ClusterColour(19), (Rgb{0, 0, 0}));
  for (int remainderZero : {20, 40}) EXPECT_EQ(ClusterColour(remainderZero), (Rgb{0, 183, 183}));
  EXPECT_EQ(ClusterColour(21), ClusterColour(1));
}

std::string Ascii(const std::vector<std::string> &lines) {
  std::string out;
  for (const std::string &line : lines) {
    for (const char c : line) {
      switch (c) {
        case box::Horizontal:
          out += '-';
          break;
        case box::Vertical:
          out += '|';
          break;
        case box::DownLeft:
          out += '7';
          break;
        case box::UpLeft:
          out += 'J';
          break;
        case box::VerticalLeft:
          out += '{';
          break;
        case box::VerticalRight:
          out += '}';
          break;
        case box::Cross:
          out += '+';
          break;
        case box::DownRight:
          out += 'r';
          break;
        case box::DownHorizontal:
          out += 'T';
          break;
        default:
          out += c;
      }
    }
    out += "\n";
  }
  return out;
}

// Three items, similarity mode, width 40: L = 11, T = 29, G = 29/3. Merges (1,3) at 1.0 and
// (1,2) at 0.5. Tree 1 columns round(G)+11 = 21 and round(2G)+11 = 30; tree 2 columns: a level
// of 1.0 comes out at L and is drawn at L+1 = 12; 0.5 at round(G*2*0.5)+11 = 21. The scale:
// P = round(2G) = 19, ticks at 11 + round(3.8, 7.6, 11.4, 15.2) = 15, 19, 22, 26; the values in
// fields of 13, 3, 4, 3, 4, 4 characters (the number formatter turns to exponent notation when
// a field of 3 cannot hold "0.8").
TEST(DendrogramText, ThreeItemsInBothTrees) {
  const std::vector<std::string> items = {"alpha", "beta", "gamma"};
  const std::vector<Merge> merges = {{1, 3, 1.0}, {1, 2, 0.5}};
  const TextTrees trees = DrawTrees(items, LeafOrder(3, merges), merges, false, 40);
  EXPECT_EQ(trees.LabelWidth, 11);
  EXPECT_EQ(Ascii(trees.Tree1),
            "\n"
            "     alpha ---------7         \n"
            "                    }--------7\n"
            "     gamma ---------J        |\n"
            "                             |\n"
            "      beta ------------------J\n"
            "                              \n");
  EXPECT_EQ(Ascii(trees.Tree2),
            "\n"
            "     alpha 7                  \n"
            "           }--------7         \n"
            "     gamma J        }---------\n"
            "                    |         \n"
            "      beta ---------J         \n"
            "                              \n"
            "\n"
            "           r--T---T--T---T---7\n"
            "\n"
            "          1.08.0E-1 0.64.0E-1 0.2 0.0\n");
  EXPECT_EQ(trees.Merges, (std::vector<std::string>{"alpha\tgamma\t1.000", "alpha\tbeta\t0.500"}));
}

// Six items joined in pairs, then the pairs: both trees of both modes against the golden file,
// checked by hand column by column (similarity, width 70: L = 11, T = 59, G = 59/6; tree 1 at
// columns 21, 31, 41, 50, 60; tree 2 at 16, 21, 26, 36, 50 for the levels 0.9 ... 0.2; distance
// tree 2 at 17, 23, 29, 42, 60 for 0.1 ... 0.8 of a largest distance 0.8; scale ticks at 21, 31,
// 40, 50). Box characters are written - | 7 J { } + r T.
TEST(DendrogramText, SixItemsInBothModesMatchTheGoldenTrees) {
  const std::vector<std::string> items = {"one", "two", "three", "four", "five", "six"};
  const std::vector<Merge> similarity = {
      {1, 2, 0.9}, {3, 4, 0.8}, {5, 6, 0.7}, {1, 3, 0.5}, {1, 5, 0.2}};
  const std::vector<Merge> distance = {
      {1, 2, 0.1}, {3, 4, 0.2}, {5, 6, 0.3}, {1, 3, 0.5}, {1, 5, 0.8}};
  std::string drawn;
  for (const bool d : {false, true}) {
    const std::vector<Merge> &merges = d ? distance : similarity;
    const TextTrees trees = DrawTrees(items, LeafOrder(6, merges), merges, d, 70);
    drawn += std::string("== ") + (d ? "distance" : "similarity") + " CL1\n" + Ascii(trees.Tree1);
    drawn += "== CL2\n" + Ascii(trees.Tree2);
  }
  std::ifstream in(DataPath("six_items_trees.txt"), std::ios::binary);
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(drawn, golden);
}

TEST(DendrogramText, CosineDistancesOfZeroLeaveTheLevelTreeUndrawn) {
  const std::vector<std::string> items = {"a", "b", "c"};
  const std::vector<Merge> merges = {{1, 2, 0.0}, {1, 3, 0.0}};
  const TextTrees trees = DrawTrees(items, LeafOrder(3, merges), merges, true, 70);
  // Tree 1 is drawn; tree 2 keeps its leaves only, and the merge list is whole.
  EXPECT_NE(Ascii(trees.Tree1).find('J'), std::string::npos);
  const std::string tree2 = Ascii(trees.Tree2);
  EXPECT_EQ(tree2.find('J'), std::string::npos);
  EXPECT_EQ(trees.Merges.size(), 2u);
  EXPECT_NE(tree2.find("0.00"), std::string::npos);
}

TEST(DendrogramText, DenseTreesKeepEveryLeader) {
  // 80 items in a tree 29 columns wide: G < 0.5, so the first merges would fall on column L,
  // which is blanked in every line, and take their top leaf's leader with them.
  std::vector<std::string> items;
  std::vector<Merge> merges;
  for (int i = 1; i <= 80; ++i) items.push_back("w" + std::to_string(i));
  for (int i = 1; i < 80; ++i) merges.push_back({1, i + 1, 1.0 - i / 100.0});
  const TextTrees trees = DrawTrees(items, LeafOrder(80, merges), merges, false, 40);
  for (int p = 1; p <= 80; ++p) {
    const std::string &line = trees.Tree1[std::size_t(2 * p - 1)];
    EXPECT_NE(line.substr(10).find_first_not_of(' '), std::string::npos) << "leaf " << p;
  }
}

TEST(DendrogramText, BadMergesEndTheDrawingWithoutHarm) {
  const std::vector<std::string> items = {"a", "b", "c"};
  // A merge that names the same cluster twice cannot be drawn: the drawing ends there.
  const std::vector<Merge> merges = {{1, 2, 0.5}, {2, 1, 0.4}, {3, 9, 0.1}};
  const TextTrees trees = DrawTrees(items, {1, 2, 3}, merges, false, 250);
  EXPECT_EQ(trees.Tree1.size(), 7u);
  for (const std::string &line : trees.Tree2) EXPECT_LE(line.size(), 255u);
}

}  // namespace
}  // namespace kelvanor::cluster

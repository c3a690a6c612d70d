// The correspondence analysis against the singular value decomposition of numpy
// (tests/data/cluster/maps_reference.py, Greenacre's smoking table and a table of two blocks),
// the "Statistics" text as a golden file, and the refusals.

#include "cluster/correspondence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/file_io.h"

namespace kelvanor::cluster {
namespace {

namespace fs = std::filesystem;

fs::path DataFolder() {
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  return fs::path(data ? data : "tests/data") / "cluster";
}

CorrespondenceTable Smoking() {
  return {{"SM", "JM", "SE", "JE", "SC"},
          {"none", "light", "medium", "heavy"},
          {4, 2, 3, 2, 4, 3, 7, 4, 25, 10, 12, 4, 18, 24, 33, 13, 10, 6, 7, 2}};
}

CorrespondenceTable Blocks() {
  return {{"a", "b", "c", "d", "e"}, {"G1", "G2", "G3", "G4"}, {5, 3, 0, 0, 2, 6, 0, 0, 0, 0,
                                                                4, 1, 0, 0, 2, 7, 1, 2, 0, 0}};
}

// "ca <name> <what> [axis] values..." of maps_expected.txt.
std::map<std::string, std::vector<double>> Expected() {
  std::map<std::string, std::vector<double>> figures;
  std::ifstream in(DataFolder() / "maps_expected.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind, name, what, axis;
    fields >> kind >> name >> what;
    if (kind != "ca") continue;
    if (what != "inertia") fields >> axis;
    std::vector<double> values;
    for (double v; fields >> v;) values.push_back(v);
    figures[name + " " + what + (axis.empty() ? "" : " " + axis)] = values;
  }
  return figures;
}

// Axis k of a coordinate block (R x 3).
std::vector<double> Axis(const std::vector<double> &coordinates, int k) {
  std::vector<double> out;
  for (std::size_t i = 0; i < coordinates.size() / 3; ++i)
    out.push_back(coordinates[i * 3 + std::size_t(k - 1)]);
  return out;
}

void ExpectSameUpToOneSign(const CorrespondenceResult &result, const std::string &name, int axes,
                           const std::map<std::string, std::vector<double>> &expected) {
  for (int k = 1; k <= axes; ++k) {
    const std::vector<double> rows = Axis(result.WordCoordinates, k);
    const std::vector<double> columns = Axis(result.GroupCoordinates, k);
    const std::vector<double> &wantRows = expected.at(name + " rows " + std::to_string(k));
    const std::vector<double> &wantColumns = expected.at(name + " columns " + std::to_string(k));
    // One sign per axis, shared by rows and columns.
    const double sign = columns[0] * wantColumns[0] < 0 ? -1 : 1;
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_NEAR(rows[i], sign * wantRows[i], 1e-9) << name << " row " << i << " axis " << k;
    for (std::size_t j = 0; j < columns.size(); ++j)
      EXPECT_NEAR(columns[j], sign * wantColumns[j], 1e-9) << name << " column " << j;
  }
}

TEST(Correspondence, SmokingTableEqualsTheSvdAndTheTextbook) {
  const auto expected = Expected();
  const CorrespondenceResult result = RunCorrespondence(Smoking());
  ASSERT_TRUE(result.Complete);
  EXPECT_EQ(result.Axes, 3);
  ASSERT_EQ(result.Eigenvalues.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_NEAR(result.Eigenvalues[k], expected.at("smoking inertia")[k], 1e-12);
  // The textbook's figures.
  EXPECT_NEAR(result.Eigenvalues[0], 0.074759, 5e-7);
  EXPECT_NEAR(result.Inertia, 0.085190, 5e-7);
  EXPECT_NEAR(std::fabs(result.GroupCoordinates[0]), 1.4385, 5e-5);
  EXPECT_NEAR(std::fabs(result.WordCoordinates[2 * 3]), 1.3920, 5e-5);
  ExpectSameUpToOneSign(result, "smoking", 3, expected);

  const std::vector<std::string> golden =
      core::ReadTextLines((DataFolder() / "smoking_statistics.txt").string());
  EXPECT_EQ(result.Statistics, golden);
}

TEST(Correspondence, BlocksKeepTheTrivialDimensionOut) {
  // Two blocks that share no word and no group: the first principal inertia is 1 and ties with
  // the trivial eigenvalue of the uncentred matrix.
  const auto expected = Expected();
  const CorrespondenceResult result = RunCorrespondence(Blocks());
  ASSERT_TRUE(result.Complete);
  EXPECT_NEAR(result.Eigenvalues[0], 1.0, 1e-12);
  EXPECT_NEAR(result.Eigenvalues[1], expected.at("blocks inertia")[1], 1e-12);
  // Axis 1 separates the blocks; only it is unique (axes 2 and 3 are each inside a block).
  ExpectSameUpToOneSign(result, "blocks", 1, expected);
}

TEST(Correspondence, TwoGroupsMakeOneAxisOnTheDiagonal) {
  const CorrespondenceTable table{{"x", "y", "z"}, {"A", "B"}, {3, 1, 1, 3, 2, 2}};
  const CorrespondenceResult result = RunCorrespondence(table);
  ASSERT_TRUE(result.Complete);
  EXPECT_EQ(result.Axes, 1);
  const CorrespondenceMap2D map = CorrespondencePoints2D(table, result, 0, true, true);
  ASSERT_EQ(map.Words.size(), 3u);
  ASSERT_EQ(map.Groups.size(), 2u);
  for (const auto &p : map.Words) EXPECT_EQ(p.X, p.Y);
  for (const auto &p : map.Groups) EXPECT_EQ(p.X, p.Y);
  EXPECT_EQ(map.Words[2].X, 0);  // an average profile sits at the centre
  // The diagonal from the top right to the bottom left, and a tick across it at the origin.
  ASSERT_EQ(map.Guides.size(), 2u);
  EXPECT_EQ(map.Guides[0].X1, map.XMaximum);
  EXPECT_EQ(map.Guides[0].Y2, map.YMinimum);
  EXPECT_NEAR(map.Guides[1].X1, -(map.XMaximum - map.XMinimum) / 30, 1e-15);
  // The ranges reach 10 % beyond the extremes.
  double low = 0, high = 0;
  for (const auto *points : {&map.Words, &map.Groups})
    for (const auto &p : *points) {
      low = std::min(low, p.X);
      high = std::max(high, p.X);
    }
  EXPECT_NEAR(map.XMinimum, low - 0.1 * (high - low), 1e-12);
  // Every word line has the one axis.
  EXPECT_EQ(result.Statistics.back().size(), 21u + 8u);
}

TEST(Correspondence, MapsOfThreeAxes) {
  const CorrespondenceTable table = Smoking();
  const CorrespondenceResult result = RunCorrespondence(table);
  const CorrespondenceMap2D map = CorrespondencePoints2D(table, result, 2, false, true);
  EXPECT_TRUE(map.Words.empty());
  ASSERT_EQ(map.Groups.size(), 4u);
  EXPECT_EQ(map.Groups[1].X, result.GroupCoordinates[1 * 3 + 1]);  // axis 2
  EXPECT_EQ(map.Groups[1].Y, result.GroupCoordinates[1 * 3 + 2]);  // axis 3
  ASSERT_EQ(map.Guides.size(), 2u);
  EXPECT_EQ(map.Guides[0].X1, 0);

  // Unchecked words still set the 3-D scale, without labels.
  const CorrespondenceMap3D three = CorrespondencePoints3D(table, result, false, true);
  ASSERT_EQ(three.Words.size(), 5u);
  EXPECT_EQ(three.Words[0].Label, " ");
  EXPECT_EQ(three.Words[0].X, std::round(100 * result.WordCoordinates[0]));
  ASSERT_EQ(three.AxisLines.size(), 8u);
  double highest = 0;
  for (const auto &p : three.Words) highest = std::max(highest, p.X);
  for (const auto &p : three.Groups) highest = std::max(highest, p.X);
  EXPECT_EQ(three.AxisLines[1].X, highest);
}

TEST(Correspondence, Refusals) {
  struct Case {
    CorrespondenceTable Table;
    std::vector<std::string> Message;
  };
  const std::vector<Case> cases = {
      {{{"a", "b"}, {"one"}, {1, 2}}, {TooSmallTableMessage}},
      {{{"a"}, {"G1", "G2"}, {1, 2}}, {TooSmallTableMessage}},
      {{{}, {}, {}}, {TooSmallTableMessage}},
      {{{"a", "empty", "c"}, {"G1", "G2"}, {1, 2, 0, 0, 3, 1}}, {AllZeroRowMessage, "empty"}},
      {{{"a", "b"}, {"G1", "none", "G3"}, {1, 0, 2, 3, 0, 1}}, {AllZeroRowMessage, "none"}},
  };
  for (const Case &c : cases) {
    const CorrespondenceResult result = RunCorrespondence(c.Table);
    EXPECT_FALSE(result.Complete);
    EXPECT_EQ(result.Message, c.Message);
    EXPECT_EQ(result.Statistics, c.Message);
    EXPECT_TRUE(CorrespondencePoints2D(c.Table, result, 0, true, true).Words.empty());
    EXPECT_TRUE(CorrespondencePoints3D(c.Table, result, true, true).Words.empty());
  }
}

}  // namespace
}  // namespace kelvanor::cluster

// The batch mode's concept maps and correspondence analysis on the sample fortunes: the figures
// of the 2-D and 3-D maps equal the numpy SMACOF of the same "DATA.MAP"
// (tests/data/cluster/maps_reference.py), and the options' usage errors.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "app/batch.h"
#include "batch_test_support.h"
#include "core/file_io.h"

namespace kelvanor::cluster {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Fields(const std::string &line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

class BatchMapsTest : public batch_test::DemoBatchTest {
 protected:
  void SetUp() override { MakeDemoFolder("batch-maps"); }
  // The section's lines up to the blank line that ends it.
  std::map<std::string, std::vector<std::vector<std::string>>> Section(const std::string &title) {
    const std::vector<std::string> report = core::ReadTextLines((Root / "REPORT.OUT").string());
    std::map<std::string, std::vector<std::vector<std::string>>> lines;
    auto at = std::find(report.begin(), report.end(), title);
    if (at == report.end()) return lines;
    // Up to the next section's title (one blank, then a letter); the statistics text has blank
    // lines of its own.
    for (++at; at != report.end(); ++at) {
      if (at->size() > 1 && (*at)[0] == ' ' && std::isalpha(static_cast<unsigned char>((*at)[1])))
        break;
      if (at->empty()) continue;
      const std::vector<std::string> f = Fields(*at);
      lines[f[0]].push_back(f);
    }
    return lines;
  }
};

TEST_F(BatchMapsTest, MapsEqualAnIndependentSmacofAndTheCorrespondenceSectionFollows) {
  const fs::path work = Root / "work";
  ASSERT_EQ(Batch({"--coefficient", "1", "--map", "2", "--map=3", "--rsq", "--workdir",
                   work.string(), "--crosstab", "TOPIC", "--correspondence"}),
            app::BatchOk);
  std::ifstream a(work / "DATA.MAP", std::ios::binary),
      b(Data / "cluster" / "fortune_jaccard.map", std::ios::binary);
  ASSERT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
            std::string(std::istreambuf_iterator<char>(b), {}));

  std::map<int, std::vector<double>> expected;  // d -> iterations, stress, rsq
  std::ifstream in(Data / "cluster" / "maps_expected.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    std::string kind, name;
    int d = 0;
    double k, s, r;
    if (f >> kind >> name >> d >> k >> s >> r && kind == "mds" && name == "classical")
      expected[d] = {k, s, r};
  }
  for (const int d : {2, 3}) {
    auto section = Section(" Concept map " + std::to_string(d) + "D");
    ASSERT_FALSE(section.empty()) << d;
    EXPECT_EQ(section["Start"][0][1], "Classical scaling");
    EXPECT_TRUE(section["Seed"].empty());
    EXPECT_EQ(std::stod(section["Iterations"][0][1]), expected[d][0]);
    EXPECT_NEAR(std::stod(section["Stress"][0][1]), expected[d][1], 1e-9);
    EXPECT_NEAR(std::stod(section["RSQ"][0][1]), expected[d][2], 1e-9);
    ASSERT_EQ(section["Optimised RSQ"].size(), 1u);
    EXPECT_GT(std::stod(section["Optimised RSQ"][0][1]), expected[d][2]);
    // The information text is the last one the page showed: the optimiser's.
    EXPECT_EQ(section["Info"][0][1].rfind("RSQ = ", 0), 0u);
    ASSERT_EQ(section["Point"].size(), 142u);
    EXPECT_EQ(section["Point"][0].size(), std::size_t(4 + d));
    EXPECT_EQ(section["Point"][0][2], "IDEA");
  }

  auto ca = Section(" Correspondence analysis");
  ASSERT_FALSE(ca.empty());
  ASSERT_EQ(ca["Axes"].size(), 1u);
  const int axes = std::stoi(ca["Axes"][0][1]);
  EXPECT_EQ(axes, 3);
  ASSERT_FALSE(ca["Eigenvalue"].empty());
  EXPECT_NEAR(std::stod(ca["Eigenvalue"].back()[4]), 100, 1e-9);
  EXPECT_FALSE(ca["Word"].empty());
  EXPECT_EQ(ca["Word"][0].size(), std::size_t(2 + axes));
  EXPECT_FALSE(ca["Group"].empty());
}

TEST_F(BatchMapsTest, RandomStartReportsItsSeedAndUsageErrors) {
  // "Randomized location" from the data file's option file.
  {
    const fs::path opt = Root / "fortunes" / "FORTUNE.OPT";
    std::ifstream in(opt, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t at = text.find("[Kelvanor]");
    ASSERT_NE(at, std::string::npos);
    text.insert(text.find('\n', at) + 1, "MDS Metric=0\r\nMDS Iterations=50\r\n");
    std::ofstream(opt, std::ios::binary) << text;
  }
  ASSERT_EQ(Batch({"--map", "2", "--map-seed", "-1"}), app::BatchOk);
  auto section = Section(" Concept map 2D");
  ASSERT_FALSE(section.empty());
  EXPECT_EQ(section["Start"][0][1], "Randomized location");
  EXPECT_EQ(section["Seed"][0][1], "4294967295");
  EXPECT_LE(std::stoi(section["Iterations"][0][1]), 50);
  EXPECT_FALSE(Section(" Cluster analysis").empty());  // Jaccard's run came first

  for (const std::vector<std::string> &wrong :
       {std::vector<std::string>{"--map", "4"},
        {"--rsq"},
        {"--map", "2", "--map-seed", "1.5"},
        {"--correspondence"},
        {"--crosstab", "<other words>", "--correspondence"}})
    EXPECT_EQ(Batch(wrong), app::BatchUsage) << wrong[0];
}

}  // namespace
}  // namespace kelvanor::cluster

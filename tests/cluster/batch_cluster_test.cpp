// The batch mode's cluster analysis on the sample data of demo/ (fortunes with the sentiment
// dictionary and the stop-word list): the working files in the given folder, the report's
// " Dendrogram" and " Cluster analysis" sections, and the saved dictionary, checked against
// scipy's average linkage of the same distances (tests/data/cluster/make_expected.py).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "app/batch.h"
#include "batch_test_support.h"
#include "core/file_io.h"
#include "core/text.h"

namespace kelvanor::cluster {
namespace {

namespace fs = std::filesystem;

using batch_test::ReadAll;

std::vector<std::string> Fields(const std::string &line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// Each test gets its own demo folder named "batch-cluster" under Root, and Report reads
// Root/REPORT.OUT line by line after a run.
class BatchClusterTest : public batch_test::DemoBatchTest {
 protected:
  void SetUp() override { MakeDemoFolder("batch-cluster"); }
  std::vector<std::string> Report() { return core::ReadTextLines((Root / "REPORT.OUT").string()); }
};

// Coefficient 4 is the one the report titles "Cosine theta (frequency)"; the run asks for 4
// clusters, a working folder and a saved cluster dictionary.
TEST_F(BatchClusterTest, CosineRunAgreesWithScipyAndSavesTheClusters) {
  const fs::path work = Root / "work";
  ASSERT_EQ(Batch({"--coefficient", "4", "--clusters=4", "--workdir", work.string(),
                   "--save-clusters", (Root / "CLUSTERS.CAT").string()}),
            app::BatchOk);
  // The distances are those the clustering test hands to scipy.
  EXPECT_EQ(ReadAll(work / "DATA.MAP"), ReadAll(Data / "cluster" / "fortune_cosine.map"));
  // Besides DATA.MAP, each of these five working files must be left in the working folder.
  for (const char *file : {"CROSS.DAT", "DATA.CLU", "KELVANOR.CL1", "KELVANOR.CL2", "KELVANOR.CL3"})
    EXPECT_TRUE(fs::exists(work / file)) << file;

  // The expected file holds one "levels" line with the merge heights in order, and "k" lines
  // giving, for a number of clusters, each item's cluster; only the line for k = 4 fills
  // partition, since any other k fails the test in the condition.
  std::vector<double> levels;
  std::vector<int> partition;
  std::ifstream expected(Data / "cluster" / "fortune_cosine_expected.txt");
  for (std::string line; std::getline(expected, line);) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    int k = 0;
    if (kind == "levels")
      for (double v; in >> v;) levels.push_back(v);
    else if (kind == "k" && (in >> k) && k == 4)
      for (int c; in >> c;) partition.push_back(c);
  }

  // The section title is followed by four fixed header lines, and the dendrogram must appear
  // somewhere before it.
  const std::vector<std::string> report = Report();
  const auto section = std::find(report.begin(), report.end(), " Cluster analysis");
  ASSERT_NE(section, report.end());
  EXPECT_NE(std::find(report.begin(), section, " Dendrogram"), section);
  EXPECT_EQ(*(section + 1), "Index\tCosine theta (frequency)");
  EXPECT_EQ(*(section + 2), "Occurence\tBy record");
  EXPECT_EQ(*(section + 3), "Items\t142");
  EXPECT_EQ(*(section + 4), "Clusters\t4");
  std::vector<double> merged;
  std::map<int, int> pairing;
  int items = 0;
  // The scan starts on the title itself, which has no tab and so gives one non-empty field; field
  // 4 holds the level on a "Merge" line and the item's cluster number on an "Item" line.
  for (auto line = section; line != report.end(); ++line) {
    const std::vector<std::string> f = Fields(*line);
    if (f.empty()) break;  // the blank line that ends the section
    if (f[0] == "Merge") merged.push_back(std::stod(f[4]));
    if (f[0] == "Item") {
      // Our cluster numbers need not equal scipy's, so the first item seen in each of our clusters
      // records which scipy number it goes with; emplace keeps an existing entry, so a later item
      // whose scipy number differs fails. For example ours 2 with theirs 3 records 2 -> 3, and a
      // later ours 2 with theirs 1 then fails.
      const int ours = std::stoi(f[4]), theirs = partition[std::size_t(items++)];
      EXPECT_EQ(pairing.emplace(ours, theirs).first->second, theirs) << *line;
    }
  }
  EXPECT_EQ(items, 142);
  // All 142 items are checked, and exactly four of our cluster numbers occur.
  EXPECT_EQ(pairing.size(), 4u);
  ASSERT_EQ(merged.size(), levels.size());
  // Merge levels are compared in report order with scipy's to within 1e-12.
  for (std::size_t m = 0; m < merged.size(); ++m) EXPECT_NEAR(merged[m], levels[m], 1e-12);

  // The saved dictionary starts with CLUSTER1, and exactly four of its lines start with "CLUSTER";
  // rfind at position 0 works as a prefix test.
  const std::vector<std::string> dictionary = core::ReadTextLines((Root / "CLUSTERS.CAT").string());
  EXPECT_EQ(dictionary.front(), "CLUSTER1");
  EXPECT_EQ(std::count_if(dictionary.begin(), dictionary.end(),
                          [](const std::string &l) { return l.rfind("CLUSTER", 0) == 0; }),
            4);
}

TEST_F(BatchClusterTest, JaccardTreeInTheReportAndWorkingFilesInTheirFormats) {
  const fs::path work = Root / "work";
  ASSERT_EQ(Batch({"--coefficient=1", "--clusters", "4", "--workdir", work.string()}),
            app::BatchOk);
  // CROSS.DAT starts with the item count n, then n lines and n*n lines; for n = 142 that is 1 +
  // 142 + 20164 = 20307 lines. DATA.CLU has one line per merge (n - 1) after its n + 1 lines, and
  // KELVANOR.CL3 has one line per merge.
  const std::vector<std::string> cross = core::ReadTextLines((work / "CROSS.DAT").string());
  const std::size_t n = std::stoul(cross[0]);
  EXPECT_EQ(cross.size(), 1 + n + n * n);
  EXPECT_EQ(core::ReadTextLines((work / "DATA.CLU").string()).size(), 1 + n + n - 1);
  EXPECT_EQ(core::ReadTextLines((work / "KELVANOR.CL3").string()).size(), n - 1);

  const std::vector<std::string> report = Report();
  const auto dendrogram = std::find(report.begin(), report.end(), " Dendrogram");
  ASSERT_NE(dendrogram, report.end());
  // A blank line comes before the dendrogram's title.
  EXPECT_EQ(*(dendrogram - 1), "");
  // The agglomeration-order tree, converted to the report's code page, line for line.
  const std::vector<std::string> tree = core::ReadTextLines((work / "KELVANOR.CL1").string());
  // Checks the report has room for the whole tree after the title before it is indexed line by
  // line.
  ASSERT_GE(report.end() - dendrogram, static_cast<std::ptrdiff_t>(tree.size() + 1));
  for (std::size_t i = 0; i < tree.size(); ++i)
    EXPECT_EQ(*(dendrogram + 1 + static_cast<std::ptrdiff_t>(i)), core::OemToAnsi(tree[i]));
  // Even with the dendrogram, the cluster section appears only once.
  EXPECT_EQ(std::count(report.begin(), report.end(), " Cluster analysis"), 1);
}

TEST_F(BatchClusterTest, RefusedOptionsAndFolders) {
  // Asking for clusters without a coefficient is a usage error, and so is coefficient 6.
  EXPECT_EQ(Batch({"--clusters", "4"}), app::BatchUsage);  // needs --coefficient
  EXPECT_EQ(Batch({"--coefficient", "6"}), app::BatchUsage);
  // A working folder that cannot be created under /dev/null, or a cluster count far beyond the 142
  // items, passes the option checks but fails the run, giving BatchFailed rather than BatchUsage.
  EXPECT_EQ(Batch({"--coefficient", "1", "--workdir", "/dev/null/work"}), app::BatchFailed);
  EXPECT_EQ(Batch({"--coefficient", "1", "--clusters", "100000"}), app::BatchFailed);
  // Never saved over a file the run reads.
  const std::string data = (Root / "fortunes" / "FORTUNE.DBF").string();
  // Saving the dictionary over the data file is refused as a usage error, and the data file's size
  // must be unchanged afterwards.
  const auto size = fs::file_size(data);
  EXPECT_EQ(Batch({"--coefficient", "1", "--save-clusters", data}), app::BatchUsage);
  EXPECT_EQ(fs::file_size(data), size);
}

}  // namespace
}  // namespace kelvanor::cluster

// The run as the window and the batch mode drive it: working files in the process's own folder,
// fewer than two items, an item without rows, the stop request, the page-change sequence; the
// readers of the working files, the statistics grid and the saved cluster dictionary.

#include "cluster/cluster_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/scripted_user_interface.h"
#include "app/session.h"
#include "cluster/cluster_dictionary.h"
#include "cluster/cluster_files.h"
#include "cluster/statistics_grid.h"
#include "cluster/work_folder.h"
#include "core/file_io.h"

namespace kelvanor::cluster {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder under KELVANOR_TEST_OUT, or /tmp/kelvanor-tests if that is unset,
// named after the running test and emptied first, so files from an earlier run cannot make an
// existence check pass; it must be called inside a running test, because current_test_info() is
// what supplies the name.
fs::path TestFolder() {
  const char *out = std::getenv("KELVANOR_TEST_OUT");
  const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path folder = fs::path(out ? out : "/tmp/kelvanor-tests") / "cluster" / info->name();
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Binary mode keeps the "\r\n" line ends exactly as the cases write them, so the readers see the
// line breaks the expected messages count.
void WriteFile(const fs::path &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A session as a counting run leaves it: items A, B, C in 40 records ({A,B} {A,B,C} {A} {C}
// {B,C} repeated), or only those named in `items`.
class RunTest : public ::testing::Test {
 protected:
  // Every working file of a run is placed below the session's TempFolder, so pointing it at the
  // test folder keeps the runs of different tests apart.
  void SetUp() override {
    Folder = TestFolder();
    Session.TempFolder = Folder.string() + "/";
  }
  void Fill(const std::vector<std::string> &items, bool rowsForC = true) {
    core::TS_StringList &included = Session.Engine.Dictionary.IncludedWords;
    engine::RecordRowList &rows = Session.Engine.RecordRows;
    const std::vector<std::vector<std::string>> records = {
        {"A", "B"}, {"A", "B", "C"}, {"A"}, {"C"}, {"B", "C"}};
    for (int id = 0; id < 3; ++id) rows.SetItem(id, std::string(1, char('A' + id)));
    for (uint32_t r = 1; r <= 40; ++r) {
      rows.BeginRecord(r, "", 1);
      // Every record opens with a marker row, even one whose items are all filtered out, so all 40
      // records exist.
      rows.Append(engine::RecordRowList::MarkerId, 1, 0, 3, 0);
      for (const std::string &item : records[(r - 1) % 5]) {
        if (std::find(items.begin(), items.end(), item) == items.end()) continue;
        if (item == "C" && !rowsForC) continue;
        rows.Append(item[0] - 'A', 1, 1, 1, 0);
        // The item is marked as included once for each record it appears in.
        included.AddCount(item, int32_t(r), 1);
      }
    }
    if (!rowsForC) included.AddCount("C", 1, 1);
  }
  // The name is appended to the work folder path as it is.
  std::string File(const char *name) const { return Session.Cluster.WorkFolder.Path() + name; }

  fs::path Folder;
  app::Session Session;
  app::Options Options;
  app::ScriptedUserInterface Ui;
};

TEST_F(RunTest, WritesEveryWorkingFileInTheProcessFolder) {
  Fill({"A", "B", "C"});
  ASSERT_EQ(RunClusterAnalysis(Session, Options, Ui), RunResult::Completed);
  const ClusterState &state = Session.Cluster;
  EXPECT_TRUE(state.MatrixCurrent);
  // The work folder lies inside the test folder, that is, below the session's TempFolder and not
  // in a shared location.
  EXPECT_EQ(fs::path(state.WorkFolder.Path()).parent_path().parent_path(), Folder);
  EXPECT_EQ(Ui.Statuses,
            (std::vector<std::string>{"Computing similarity matrix", "Computing cluster analysis",
                                      "Sorting dendrogram", ""}));
  // Depth 0 means every stoppable and busy section the run entered was also left.
  EXPECT_EQ(Ui.StoppableDepth, 0);
  EXPECT_EQ(Ui.BusyDepth, 0);

  const CrossData cross = ReadCrossFile(File(CrossFileName));
  ASSERT_EQ(cross.N, 3);
  EXPECT_EQ(cross.Texts, (std::vector<std::string>{"A", "B", "C"}));
  // A is in patterns {A,B}, {A,B,C} and {A}, so 3 × 8 = 24 records; A with B is in the first two
  // patterns, so 2 × 8 = 16; B also occurs in 24 records, so Jaccard's value is 16 / (24 + 24 −
  // 16) = 16/32.
  EXPECT_EQ(cross.Count(1, 1), 24);  // 3 of every 5 records
  EXPECT_EQ(cross.Count(1, 2), 16);
  EXPECT_DOUBLE_EQ(cross.Value(1, 2), 16.0 / 32);
  const ClusterFile clusters = ReadClusterFile(File(ClusterFileName));
  // Three items always join in n − 1 = 2 merges.
  EXPECT_EQ(clusters.Merges.size(), 2u);
  EXPECT_EQ(ReadMergeFile(File(MergeFile), 2)[0].Level, "0.500");
  // One line for the item count, one per item, and one per pair i < j (3 pairs for 3 items), which
  // is the layout the clustering test reads from its .map file.
  EXPECT_EQ(core::ReadTextLines(File(MapFileName)).size(), 1u + 3 + 3);

  // Another session of the same user never shares the folder; each removes its own.
  app::Session other;
  other.TempFolder = Session.TempFolder;
  const std::string otherFolder = WorkFolder(other);
  EXPECT_NE(otherFolder, state.WorkFolder.Path());
  other.Cluster.WorkFolder.Release();
  EXPECT_FALSE(fs::exists(otherFolder));
}

// The run is counted as current even though it wrote nothing, so the page plan below does not
// start it again.
TEST_F(RunTest, FewerThanTwoItemsWriteNothingAndSayWhy) {
  Fill({"A"});
  ASSERT_EQ(RunClusterAnalysis(Session, Options, Ui), RunResult::TooFewItems);
  EXPECT_TRUE(Session.Cluster.MatrixCurrent);
  EXPECT_EQ(Session.Cluster.Message, TooFewItemsMessage);
  EXPECT_FALSE(fs::exists(File(CrossFileName)));
  EXPECT_FALSE(fs::exists(File(TreeFile1)));
  // Turning pages does not run it again.
  EXPECT_FALSE(PlanClusterPage(Session, 1).Run);
}

TEST_F(RunTest, AnItemWithoutRowsStopsTheRunWithItsName) {
  Fill({"A", "B", "C"}, false);
  ASSERT_EQ(RunClusterAnalysis(Session, Options, Ui), RunResult::Failed);
  EXPECT_EQ(Ui.Errors(),
            (std::vector<std::string>{"C is included but has no per-record rows; count again."}));
  // The failed run leaves the matrix marked as not current, so the next page change runs it again.
  EXPECT_FALSE(Session.Cluster.MatrixCurrent);
  EXPECT_FALSE(fs::exists(File(CrossFileName)));
  EXPECT_EQ(Ui.StoppableDepth, 0);
}

TEST_F(RunTest, StopDuringTheRowPassOrTheRecountEndsThePageChange) {
  Fill({"A", "B", "C"});
  Ui.StopRequested = true;  // left by an earlier run: cleared by the run's start
  // The stop is set only while the first status is shown and after progress has passed 1, so it
  // falls inside the similarity pass and not before it starts.
  Ui.OnPendingMessages = [](app::ScriptedUserInterface &ui) {
    if (ui.Statuses.size() == 1 && !ui.Progress.empty() && ui.Progress.back() > 1)
      ui.StopRequested = true;
  };
  ClusterPagePlan plan = PlanClusterPage(Session, 4);
  EXPECT_TRUE(plan.Run);
  PageChangeResult result = CarryOutClusterPage(Session, Options, Ui, plan, {});
  EXPECT_FALSE(result.Proceed);
  EXPECT_EQ(result.Result, RunResult::Stopped);
  EXPECT_FALSE(Session.Cluster.MatrixCurrent);
  EXPECT_FALSE(fs::exists(File(CrossFileName)));
  EXPECT_EQ(Ui.Statuses.back(), "Stopped");

  // A stopped recount: nothing runs after it.
  Ui.OnPendingMessages = nullptr;
  // A pending recount makes the plan start with the recount callback; a callback that returns
  // false counts as a stopped recount, so the run is skipped and the page change does not proceed.
  Session.RecountPending = true;
  int runs = 0;
  plan = PlanClusterPage(Session, 1);
  EXPECT_TRUE(plan.Recount);
  result = CarryOutClusterPage(Session, Options, Ui, plan, [&] {
    ++runs;
    return false;
  });
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(result.Proceed);
  EXPECT_FALSE(fs::exists(File(CrossFileName)));

  // A completed recount, then the run and the results for the pages.
  result = CarryOutClusterPage(Session, Options, Ui, plan, [&] {
    Session.RecountPending = false;
    return true;
  });
  EXPECT_TRUE(result.Proceed && result.Ran);
  EXPECT_TRUE(Session.Cluster.MatrixCurrent);
  EXPECT_EQ(Session.Cluster.ClusterCount, 1);  // the default of three items is 0: shown as 1
  EXPECT_EQ(Session.Cluster.Membership, (std::vector<int>{1, 1, 1}));
}

TEST(WorkFolders, StaleFoldersOfEndedProcessesAreRemoved) {
  const fs::path folder = TestFolder();
  // The child exits at once and waitpid reaps it, so its pid names a process that has ended, and a
  // folder named "run-<pid>-…" after it is stale.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const fs::path stale = folder / ("run-" + std::to_string(child) + "-abcdef");
  const fs::path mine = folder / ("run-" + std::to_string(getpid()) + "-abcdef");
  // A name that does not follow the "run-<pid>-" pattern is not touched, and neither is the folder
  // of the current process.
  const fs::path other = folder / "runner";
  for (const fs::path &f : {stale, mine, other}) fs::create_directories(f);
  // The stale folder holds a file, so its removal must also delete its contents.
  WriteFile(stale / "CROSS.DAT", "1\r\n");
  EXPECT_EQ(RemoveStaleWorkFolders(folder.string()), 1);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(mine));
  EXPECT_TRUE(fs::exists(other));

  ClusterState state;
  // /dev/null is not a directory, so the folder cannot be created and the call throws.
  EXPECT_THROW(UseGivenWorkFolder(state, "/dev/null/work"), std::runtime_error);
  UseGivenWorkFolder(state, (folder / "given").string());
  state.WorkFolder.Release();
  EXPECT_TRUE(fs::exists(folder / "given")) << "a folder the batch mode was given is kept";
}

TEST(WorkingFiles, BadFilesAreReportedByNameAndLine) {
  const fs::path folder = TestFolder();
  struct Case {
    const char *Name;
    std::string Content;
    std::string Message;
  } cases[] = {
      {"CROSS.DAT", "2\r\nA\r\nB\r\n1\t1\r\n1\t0.5\r\n1\tx\r\n1\t1\r\n",
       "CROSS.DAT, line 6: a number is expected"},
      {"CROSS.DAT", "2\r\nA\r\nB\r\n1\t1\r\n",
       "CROSS.DAT, line 5: the file ends where a pair line is expected"},
      {"CROSS.DAT", "99999999\r\n",
       "CROSS.DAT, line 1: a number of items from 0 to 65535 is expected"},
      {"CROSS.DAT", "2\r\nA\r\nB\r\n1 1\r\n",
       "CROSS.DAT, line 4: two numbers separated by a TAB are expected"},
      {"DATA.CLU", "3\r\nA\r\nB\r\nC\r\n1 3\r\n1 7\r\n",
       "DATA.CLU, line 6: labels from 1 to 3 are expected"},
      {"KELVANOR.CL3", "A\tB\t0.5\r\nA\tC\r\n",
       "KELVANOR.CL3, line 2: three fields separated by TABs are expected"},
  };
  for (const Case &c : cases) {
    const std::string path = (folder / c.Name).string();
    // Cases that share a name overwrite the same file before each read.
    WriteFile(path, c.Content);
    try {
      if (std::string(c.Name) == "CROSS.DAT") ReadCrossFile(path);
      if (std::string(c.Name) == "DATA.CLU") ReadClusterFile(path);
      if (std::string(c.Name) == "KELVANOR.CL3") ReadMergeFile(path, 2);
      // Reached only if the reader returned without throwing.
      ADD_FAILURE() << "no error for " << c.Message;
    } catch (const std::runtime_error &error) {
      EXPECT_EQ(std::string(error.what()), c.Message);
    }
  }
}

TEST(StatisticsGridTest, BothMatricesThenTheMergeTable) {
  CrossData cross;
  cross.N = 3;
  cross.Texts = {"cat", "concatenate", "dog"};
  // Six entries are the upper triangle of a 3 × 3 matrix with its diagonal, 3·4/2.
  cross.Counts.resize(6);
  cross.Values.resize(6);
  for (int i = 1; i <= 3; ++i)
    for (int j = i; j <= 3; ++j) {
      // Counts follow 10·i + j, so (1,1) = 11 and (1,2) = 12, and off the diagonal the values are
      // 1/(i + j), so (1,2) = 1/3 → "0.333".
      cross.Counts[cross.Index(i, j)] = 10 * i + j;
      cross.Values[cross.Index(i, j)] = i == j ? 1 : 1.0 / (i + j);
    }
  // "cat" occurs inside "concatenate": the third merge's "cat" is still node 1, by whole text.
  std::vector<MergeLine> merges = {{"concatenate", "dog", "0.500"},
                                   {"cat", "concatenate", "0.250"}};
  StatisticsGrid grid;
  // The last argument lists the words drawn in bold.
  grid.Load(cross, merges, "By record", "Jaccard's coefficient (occurence)", {"cat", "dog"});
  // 22 rows: a heading block, a 3-row matrix with a header row for the counts and another for the
  // similarities, the blank rows between them, then the merge table.
  ASSERT_EQ(grid.RowCount(), 3 * 3 + 13);
  EXPECT_EQ(grid.ColumnCount(), 4);
  EXPECT_EQ(grid.Text(1, 0), "CLUSTER ANALYSIS");
  EXPECT_EQ(grid.Text(2, 0), "Cooccurrence: By record");
  // The part in parentheses is dropped from the coefficient's name, leaving the trailing space.
  EXPECT_EQ(grid.Text(3, 0), "Jaccard's coefficient ");
  EXPECT_EQ(grid.Text(5, 0), "Cooccurrence matrix");
  EXPECT_EQ(grid.Text(6, 2), "concatenate");
  EXPECT_EQ(grid.Text(7, 0), "cat");
  EXPECT_EQ(grid.Text(7, 1), "11");  // (1,1)
  EXPECT_EQ(grid.Text(8, 1), "12");  // (1,2) under item 1, in the row of item 2
  EXPECT_EQ(grid.Text(7, 2), "");    // above the diagonal stays empty
  EXPECT_EQ(grid.Text(10, 0), "");   // one empty row
  EXPECT_EQ(grid.Text(11, 0), "Similarity matrix");
  EXPECT_EQ(grid.Text(13, 1), "1.000");
  EXPECT_EQ(grid.Text(14, 1), "0.333");
  EXPECT_EQ(grid.Text(17, 0), "");  // two empty rows
  EXPECT_EQ(grid.Text(18, 0), "Node");
  EXPECT_EQ(grid.Text(18, 3), "Similarity");
  EXPECT_EQ(grid.Text(19, 1), " concatenate");
  EXPECT_EQ(grid.Text(20, 0), "2");
  EXPECT_EQ(grid.Text(20, 1), " cat");
  // "concatenate" was joined in merge 1, so in merge 2 it is shown as " Node 1"; "cat" is matched
  // against whole texts and not found inside "concatenate".
  EXPECT_EQ(grid.Text(20, 2), " Node 1");
  EXPECT_EQ(grid.Text(20, 3), "0.250");
  EXPECT_TRUE(grid.Bold(7, 0));
  EXPECT_FALSE(grid.Bold(6, 2));   // "concatenate" is not an included word here
  EXPECT_FALSE(grid.Bold(20, 1));  // " cat" is not the word

  grid.SetMatrixType(SimilarityMatrix);
  // With the similarity matrix alone, the count block is gone: 2·3 + 10 = 16 rows, which is also
  // the number of lines in the grid text.
  EXPECT_EQ(grid.RowCount(), 2 * 3 + 10);
  EXPECT_EQ(grid.Text(5, 0), "Similarity matrix");
  EXPECT_EQ(grid.Text(12, 0), "Node");
  EXPECT_EQ(grid.ToGridText().size(), 16u);
}

TEST(ClusterDictionary, CategoriesWithTheirEntriesAndPlainWords) {
  core::TS_StringList dictionary(true);
  const auto entry = [&](const char *text, const char *category, int weight) {
    dictionary.SetItem(dictionary.Add(text), {weight, category});
  };
  entry("APPLE", "FRUIT", 2);
  entry("PEAR", "FRUIT", 1);
  entry("CAR", "VEHICLE", 1);
  const std::string text =
      ClusterDictionaryText({"FRUIT", "BREAD", "_VEHICLE", "WATER"}, {2, 1, 1, 2}, 2, dictionary);
  EXPECT_EQ(text,
            "CLUSTER1\r\n\tBREAD (1)\r\n\tVEHICLE (1)\r\n"
            "CLUSTER2\r\n\tFRUIT\r\n\t\tAPPLE (2)\r\n\t\tPEAR (1)\r\n\tWATER (1)\r\n");
}

}  // namespace
}  // namespace kelvanor::cluster

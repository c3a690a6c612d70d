/*
 * Drives the computation of the cluster window. RunClusterAnalysis builds the item list and counts
 * pairs over the record rows, taking them from the work table when the rows are on disk. It turns
 * the counts into coefficients and writes the cross and map files, then agglomerates, orders the
 * leaves, and writes the cluster file and the three text trees. Only after all that does it
 * replace the results in session.Cluster. PlanClusterPage and CarryOutClusterPage decide on and
 * carry out the recount, the run and the loading of results that a page change needs, in that
 * order. ReadTreeFile, TreeTitle and the two report sections read the state and the files a run
 * leaves.
 */
#include "cluster/cluster_run.h"

#include <algorithm>
#include <filesystem>

#include "cluster/cluster_files.h"
#include "cluster/clustering.h"
#include "cluster/dendrogram_text.h"
#include "cluster/similarity.h"
#include "cluster/work_folder.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "core/text.h"
#include "engine/record_rows.h"

namespace kelvanor::cluster {

// The position of an entry matters: CoefficientOf maps entry k to coefficient value k + 1.
const std::vector<std::string> CoefficientItems = {
    "Jaccard's coefficient (occurence)", "Sorensen's coefficient (occurence)",
    "Ochiai's coefficient (occurence)", "Cosine theta (frequency)", "Inclusion index (occurence)"};
const std::vector<std::string> MatrixTypeItems = {"Cooccurrence", "Similarity", "Both"};

namespace {

// The "Window of n words" unit.
constexpr int WindowUnit = 4;

// An out-of-range index yields a shared empty string, so a stray option number gives an empty
// label and no out-of-range access.
const std::string &ItemText(const std::vector<std::string> &items, int index) {
  static const std::string none;
  return index >= 0 && index < static_cast<int>(items.size()) ? items[std::size_t(index)] : none;
}

// Restores the window's status line, meter and cursor however the run ends.
class RunDisplayScope {
 public:
  explicit RunDisplayScope(app::UserInterface &ui) : Ui(ui) { Ui.BeginBusy(); }
  // Runs on every return and on exceptions alike.
  ~RunDisplayScope() {
    Ui.HideProgress();
    Ui.EndBusy();
  }
  RunDisplayScope(const RunDisplayScope &) = delete;
  RunDisplayScope &operator=(const RunDisplayScope &) = delete;

 private:
  app::UserInterface &Ui;
};

// Errors are ignored, so a file that is absent or cannot be removed does not stop the rest from
// being tried.
void RemoveRunFiles(const std::string &folder) {
  if (folder.empty()) return;
  for (const char *name :
       {CrossFileName, MapFileName, ClusterFileName, TreeFile1, TreeFile2, MergeFile}) {
    std::error_code ignored;
    std::filesystem::remove(folder + name, ignored);
  }
}

}  // namespace

// Item 0 gives coefficient value 1; values outside 0..4 are clamped, so -1 gives the first and 7
// the last.
SimilarityCoefficient CoefficientOf(int coefficientItem) {
  return static_cast<SimilarityCoefficient>(std::clamp(coefficientItem, 0, 4) + 1);
}

const std::string &WorkFolder(app::Session &session) {
  return EnsureWorkFolder(session.Cluster, session.TempFolder);
}

RunResult RunClusterAnalysis(app::Session &session, const app::Options &options,
                             app::UserInterface &ui) {
  ClusterState &state = session.Cluster;
  const engine::EngineLists &engine = session.Engine;
  const core::TS_StringList &included = engine.Dictionary.IncludedWords;
  // Returns before the display scope exists, so the window's status and cursor are not touched.
  if (included.Count() == 0) return RunResult::NothingToDo;

  const SimilarityCoefficient code = CoefficientOf(options.Coefficient);
  RunDisplayScope display(ui);
  try {
    const std::string folder = WorkFolder(session);
    std::vector<std::string> items;
    std::vector<double> values;
    std::vector<double> ownCounts;
    {
      // This scope ends after both similarity files are written, which is the end of the stoppable
      // part.
      app::StoppableScope stoppable(ui);  // clears the stop request
      ui.ShowStatus("Computing similarity matrix");
      ui.ShowProgress(1);
      ui.ProcessPendingMessages();

      items = BuildItemList(included, code);
      const int n = static_cast<int>(items.size());
      // Old run files are removed so that no page can show results from an earlier run.
      // MatrixCurrent is set so that the next page change does not run again.
      if (n < 2) {
        // Nothing to join: no file, and the pages say why.
        RemoveRunFiles(folder);
        state.ClearResults();
        state.ItemTexts = items;
        state.Message = TooFewItemsMessage;
        state.MatrixCurrent = true;
        state.Map2DDone = state.Map3DDone = state.MapDataLoaded = false;
        ui.ShowStatus(TooFewItemsMessage);
        return RunResult::TooFewItems;
      }

      // For the window unit the counter gets WindowWord - 1 (5 for a window of 6 words); other
      // units pass 0.
      const int window = options.OccIndicator == WindowUnit ? options.WindowWord - 1 : 0;
      PairCounter counter(n, code, window);
      int shown = 1;
      // The meter is updated only when the whole percent changes: 150 of 400 rows gives 37.
      // Returning false tells CountPairs to stop.
      const RowProgress progress = [&](std::size_t done, std::size_t total) {
        const int percent = total ? static_cast<int>(done * 100 / total) : 100;
        if (percent != shown) ui.ShowProgress(shown = percent);
        ui.ProcessPendingMessages();
        return !ui.StopRequested;
      };
      // The work table on disk is used only when both RowsOnDisk and WorkTable are set; otherwise
      // the rows in memory are used.
      const bool completed = engine.RowsOnDisk && engine.WorkTable
                                 ? CountPairs(*engine.WorkTable, items, counter, progress)
                                 : CountPairs(engine.RecordRows, items, counter, progress);
      if (!completed || ui.StopRequested) {
        ui.ShowStatus("Stopped");
        return RunResult::Stopped;
      }
      // FirstItemWithoutRows gives a 1-based item number, or 0 when every item has rows, hence
      // missing - 1.
      if (const int missing = FirstItemWithoutRows(counter)) {
        ui.ShowError(items[std::size_t(missing - 1)] +
                     " is included but has no per-record rows; count again.");
        ui.ShowStatus("");
        return RunResult::Failed;
      }
      values = Coefficients(counter, code);
      ownCounts.resize(std::size_t(n));
      // The diagonal count of item i is its own count, kept for the report's Item lines.
      for (int i = 1; i <= n; ++i) ownCounts[std::size_t(i - 1)] = counter.Count(i, i);
      core::WriteFileReplacing(folder + CrossFileName, CrossFileText(items, counter, values));
      core::WriteFileReplacing(folder + MapFileName, MapFileText(items, values, code));
    }
    // The clustering cannot be stopped: the Stop button is gone.
    state.MatrixCurrent = false;
    // These are cleared before the clustering, so a throw below leaves MatrixCurrent clear even
    // though the similarity files were already rewritten.
    state.Map2DDone = state.Map3DDone = state.MapDataLoaded = false;
    ui.ShowStatus("Computing cluster analysis");
    ui.HideProgress();
    ui.ProcessPendingMessages();
    const int n = static_cast<int>(items.size());
    const bool distance = IsDistance(code);
    std::vector<Merge> merges =
        Agglomerate(values, n, distance, [&](int percent) { ui.ShowProgress(percent); });
    // The coefficients are not needed after the merges are built, so their memory is released
    // before the trees are drawn.
    values.clear();
    values.shrink_to_fit();

    ui.ShowStatus("Sorting dendrogram");
    ui.ProcessPendingMessages();
    const std::vector<int> leaves = LeafOrder(n, merges);
    std::vector<std::string> clusterLines;
    // The cluster file holds n, then the item texts in leaf order, then one "first second" line
    // per merge, which is the layout ReadClusterFile expects.
    clusterLines.push_back(std::to_string(n));
    for (const int leaf : leaves) clusterLines.push_back(items[std::size_t(leaf - 1)]);
    for (const Merge &merge : merges)
      clusterLines.push_back(std::to_string(merge.First) + " " + std::to_string(merge.Second));
    WriteLines(folder + ClusterFileName, clusterLines);

    const int computed = DefaultClusters(merges, n);
    // The computed default fills DefaultClusterCount only while it is 0, so an earlier choice is
    // kept; ComputedDefault always takes the new value.
    if (state.DefaultClusterCount == 0) state.DefaultClusterCount = computed;
    const TextTrees trees = DrawTrees(items, leaves, merges, distance, options.WidthDendrogram);
    WriteLines(folder + TreeFile1, trees.Tree1);
    WriteLines(folder + TreeFile2, trees.Tree2);
    WriteLines(folder + MergeFile, trees.Merges);

    // The state is replaced only after every file is written, so a throw earlier keeps the
    // previous results.
    state.ClearResults();
    state.ItemTexts = std::move(items);
    state.Merges = std::move(merges);
    state.LeafOrder = leaves;
    state.OwnCounts = std::move(ownCounts);
    state.ComputedDefault = computed;
    state.Distance = distance;
    state.MatrixCurrent = true;
    ui.ShowStatus("");
    return RunResult::Completed;
  } catch (const std::exception &error) {
    state.MatrixCurrent = false;
    ui.ShowStatus("");
    ui.ShowError(error.what());
    return RunResult::Failed;
  }
}

void SetClusterCount(ClusterState &state, int count) {
  const int n = static_cast<int>(state.ItemTexts.size());
  // Clamped to 1..n, with n taken as at least 1: 9 with 5 items becomes 5, and 0 becomes 1.
  state.ClusterCount = std::clamp(count, 1, std::max(n, 1));
  // With two or more items but no merges, the old membership is kept; with fewer than two items it
  // is still recomputed.
  if (state.Merges.empty() && n >= 2) return;
  state.Membership = ClusterMembership(n, state.Merges, state.LeafOrder, state.ClusterCount);
}

void LoadClusterResults(ClusterState &state) {
  SetClusterCount(state, std::max(state.DefaultClusterCount, 1));
}

ClusterPagePlan PlanClusterPage(const app::Session &session, int page) {
  ClusterPagePlan plan;
  // A page outside 1..4 gets a plan with every step off.
  if (page < 1 || page > 4) return plan;
  plan.Recount = session.RecountPending;
  // A pending recount always forces the run, and the run brings the tree reload and the map data
  // read with it.
  plan.Run = plan.Recount || !session.Cluster.MatrixCurrent;
  plan.LoadTree = plan.Run;
  plan.ReadMapData = plan.Run;
  plan.ColourTree = page == 1;
  plan.FillStatistics = page == 4;
  return plan;
}

PageChangeResult CarryOutClusterPage(app::Session &session, const app::Options &options,
                                     app::UserInterface &ui, const ClusterPagePlan &plan,
                                     const std::function<bool()> &recount) {
  PageChangeResult result;
  if (plan.Recount) {
    // New counts make every result of the window stale.
    session.Cluster.MatrixCurrent = false;
    // Going on needs a recount callback that reports completion and leaves nothing pending;
    // otherwise nothing further is run or loaded.
    if (!recount || !recount() || session.RecountPending) {
      ui.ShowStatus("Stopped");
      result.Proceed = false;
      return result;
    }
  }
  // The run is skipped when MatrixCurrent is already set, even if the plan asks for it.
  if (plan.Run && !session.Cluster.MatrixCurrent) {
    result.Result = RunClusterAnalysis(session, options, ui);
    switch (result.Result) {
      case RunResult::Completed:
      case RunResult::TooFewItems:
        result.Ran = true;
        break;
      // NothingToDo, Stopped and Failed end the sequence, so the pages keep what they show.
      default:
        result.Proceed = false;
        return result;
    }
  }
  if (plan.ReadMapData) LoadClusterResults(session.Cluster);
  return result;
}

std::vector<std::string> ReadTreeFile(const app::Session &session, int leaves) {
  const std::string &folder = session.Cluster.WorkFolder.Path();
  if (folder.empty()) return {};
  // Display item 1 selects TreeFile2 and any other item selects TreeFile1.
  const std::string path = folder + (leaves == 1 ? TreeFile2 : TreeFile1);
  if (!core::FileExists(path)) return {};
  return core::ReadTextLines(path);
}

std::string TreeTitle(int leaves, int coefficient, int width) {
  const std::string text = core::UpperCase(ItemText(app::LeavesItems, leaves) + ": " +
                                           ItemText(CoefficientItems, coefficient));
  return output::Centre(text, width);
}

void DendrogramSection::Append(std::vector<std::string> &lines,
                               const output::ReportContext &context) const {
  lines.emplace_back();
  lines.push_back(" Dendrogram");
  const std::string &folder = context.Session.Cluster.WorkFolder.Path();
  // The run is made only when the first tree file is absent and a callback was given; a message
  // the run leaves replaces the tree.
  if ((folder.empty() || !core::FileExists(folder + TreeFile1)) && EnsureRun) EnsureRun();
  if (!context.Session.Cluster.Message.empty()) {
    lines.push_back(context.Session.Cluster.Message);
    return;
  }
  try {
    for (const std::string &line : ReadTreeFile(context.Session, context.Options.Leaves))
      lines.push_back(core::OemToAnsi(line));
  } catch (const std::exception &) {
    // A tree that cannot be read leaves the section with its heading only.
  }
}

void ClusterAnalysisSection::Append(std::vector<std::string> &lines,
                                    const output::ReportContext &context) const {
  const ClusterState &state = context.Session.Cluster;
  const app::Options &o = context.Options;
  lines.emplace_back();
  lines.push_back(" Cluster analysis");
  lines.push_back("Index\t" + ItemText(CoefficientItems, o.Coefficient));
  std::string occurrence = "Occurence\t" + ItemText(app::OccIndicatorItems, o.OccIndicator);
  if (o.OccIndicator == WindowUnit) occurrence += "\t" + std::to_string(o.WindowWord);
  lines.push_back(occurrence);
  const int n = static_cast<int>(state.ItemTexts.size());
  lines.push_back("Items\t" + std::to_string(n));
  // A stored message, or fewer than two items, ends the section after the settings; with no stored
  // message the too-few text is written.
  if (!state.Message.empty() || n < 2) {
    lines.push_back("Message\t" +
                    (state.Message.empty() ? std::string(TooFewItemsMessage) : state.Message));
    return;
  }
  lines.push_back("Clusters\t" + std::to_string(state.ClusterCount));
  lines.push_back("Default clusters\t" + std::to_string(state.ComputedDefault));
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = std::size_t(i - 1);
    // Own counts and membership are read only within their sizes, and 0 is written otherwise, as
    // before LoadClusterResults has filled the membership.
    lines.push_back("Item\t" + std::to_string(i) + "\t" + state.ItemTexts[k] + "\t" +
                    core::FormatGeneral(k < state.OwnCounts.size() ? state.OwnCounts[k] : 0) +
                    "\t" + std::to_string(k < state.Membership.size() ? state.Membership[k] : 0));
  }
  for (std::size_t f = 0; f < state.Merges.size(); ++f) {
    const Merge &m = state.Merges[f];
    // Merge labels are 1-based item numbers, hence the - 1 when indexing ItemTexts.
    lines.push_back(
        "Merge\t" + std::to_string(f + 1) + "\t" + state.ItemTexts[std::size_t(m.First - 1)] +
        "\t" + state.ItemTexts[std::size_t(m.Second - 1)] + "\t" + core::FormatGeneral(m.Level));
  }
  for (std::size_t p = 0; p < state.LeafOrder.size(); ++p)
    lines.push_back("Leaf\t" + std::to_string(p + 1) + "\t" +
                    state.ItemTexts[std::size_t(state.LeafOrder[p] - 1)]);
}

}  // namespace kelvanor::cluster

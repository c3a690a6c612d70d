#pragma once

// The run of the "Dendrogram & Concept maps" window: the similarity stage, the clustering and
// the text trees, with their working files; the sequence a page change follows; the report
// sections. The window, the report and the batch mode all go through these functions.

#include <functional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "cluster/cluster_state.h"
#include "output/report_writer.h"

namespace kelvanor::cluster {

// The "Index:", "Matrix:" and "Display:" items.
extern const std::vector<std::string> CoefficientItems;
extern const std::vector<std::string> MatrixTypeItems;

// The coefficient of the "Index:" item (0-based).
SimilarityCoefficient CoefficientOf(int coefficientItem);

enum class RunResult {
  Completed,    // files written, MatrixCurrent set
  TooFewItems,  // fewer than two items: no file, the message shown, MatrixCurrent set
  NothingToDo,  // no included items
  Stopped,      // the stop request ended the row pass: no file, MatrixCurrent clear
  Failed        // an error was shown: MatrixCurrent clear, earlier files left as they were
};

// The whole run on the current settings: items, pair counts, coefficients, "CROSS.DAT" and
// "DATA.MAP", then the clustering, "DATA.CLU" and the three trees. Status texts "Computing
// similarity matrix", "Computing cluster analysis", "Sorting dendrogram"; progress every 50 rows;
// the Stop button up during the row pass. Status, meter, Stop button and cursor are restored on
// every way out. Leaves the items, merges, leaf order and own counts in session.Cluster.
RunResult RunClusterAnalysis(app::Session &session, const app::Options &options,
                             app::UserInterface &ui);

// The working folder of the session (created on first use).
const std::string &WorkFolder(app::Session &session);

// The results for the pages after a run (the cluster part of the map data step): ClusterCount
// takes the default (at least 1) and the membership is computed. The maps' own storage and
// MapDataLoaded belong to the scaling.
void LoadClusterResults(ClusterState &state);

// Sets ClusterCount (kept from 1 to n) and recomputes the membership.
void SetClusterCount(ClusterState &state, int count);

// What turning the window to a page does, in order.
struct ClusterPagePlan {
  bool Recount = false;         // the counting run, when RecountPending
  bool Run = false;             // RunClusterAnalysis, when MatrixCurrent is clear
  bool LoadTree = false;        // the dendrogram view reloaded after a run
  bool ReadMapData = false;     // the map data and the membership after a run
  bool ColourTree = false;      // page 1
  bool FillStatistics = false;  // page 4
};
ClusterPagePlan PlanClusterPage(const app::Session &session, int page);

// Carries out the computing part of a plan. `recount` runs the counting run and tells whether
// it completed. A stopped recount or run ends the sequence with the status "Stopped" and
// nothing further is run or loaded. Returns false when the pages must keep what they show.
struct PageChangeResult {
  bool Proceed = true;  // the views may be refreshed
  bool Ran = false;     // a run completed (or found too few items)
  RunResult Result = RunResult::Completed;
};
PageChangeResult CarryOutClusterPage(app::Session &session, const app::Options &options,
                                     app::UserInterface &ui, const ClusterPagePlan &plan,
                                     const std::function<bool()> &recount);

// The tree text the dendrogram page shows and the report copies: "KELVANOR.CL2" when `Leaves` is
// "Similarity Index", else "KELVANOR.CL1", as code page 437 lines (empty when missing).
std::vector<std::string> ReadTreeFile(const app::Session &session, int leaves);
// The title of the dendrogram view: "<Display item>: <Index item>" in upper case, centred in
// `width` characters (its middle part when longer).
std::string TreeTitle(int leaves, int coefficient, int width);

// The report's " Dendrogram" section: the tree of the current "Display:" choice converted to code
// page 1252. When "KELVANOR.CL1" is missing the whole run is made first, through `ensureRun`.
class DendrogramSection : public output::ReportSection {
 public:
  explicit DendrogramSection(std::function<void()> ensureRun) : EnsureRun(std::move(ensureRun)) {}
  int Order() const override { return 20; }
  std::string Caption() const override { return "Word dendrogram"; }
  void Append(std::vector<std::string> &lines, const output::ReportContext &context) const override;

 private:
  std::function<void()> EnsureRun;
};

// The batch mode's " Cluster analysis" section: the settings, the items with their own counts
// and clusters, the merges and the leaf order, TAB-separated.
class ClusterAnalysisSection : public output::ReportSection {
 public:
  int Order() const override { return 50; }
  std::string Caption() const override { return "Cluster analysis"; }
  void Append(std::vector<std::string> &lines, const output::ReportContext &context) const override;
};

}  // namespace kelvanor::cluster

#pragma once

// Session: the program-wide state, from start-up to shutdown. The main window owns one; the
// headless operations of every subsystem take the parts they need.

#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/variable_info.h"
#include "cluster/cluster_state.h"
#include "engine/engine_lists.h"
#include "kwic/kwic_state.h"
#include "output/record_filter_state.h"
#include "stats/crosstab_state.h"
#include "xbase/index_order.h"
#include "xbase/table.h"

namespace kelvanor::app {

struct Session {
  Session();
  ~Session();
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  // --- Start-up state -------------------------------------------------------------------
  std::string DataFile;                     // full path of the data file (argument 1)
  std::vector<std::string> TextVariables;   // command-line order, at least one
  std::vector<std::string> CrossVariables;  // command-line order, may be empty
  std::string IndexFile;                    // the index file chosen for the data file
  // The record filter in force as display text (xBase syntax), and whether it is in force.
  // Taken from the index condition at start; the record filter dialog changes both.
  std::string HostFilterText;
  bool HasHostFilter = false;
  // The content condition of the record filter, for the record-count panel ("" for none).
  std::string CodeFilterText;
  std::string WindowsFolder;  // "Dorav32.ini", "KELVANOR.INI"; trailing "/"
  std::string ProgramFolder;  // trailing "/"
  std::string TempFolder;     // private to the user; trailing "/"
  // The working folder the program was started in: relative names on the command line are
  // taken from there, although the program then works in its own folder.
  std::string StartFolder;
  // One entry per command-line variable: first the text variables, then the cross variables.
  std::vector<VariableInfo> VariableInfoList;

  // --- The data table ---------------------------------------------------------------------
  std::unique_ptr<xbase::Table> Table;
  // The current index order: the order every run visits the records in (host filter and
  // record filter act through it).
  xbase::IndexOrder CurrentOrder;
  // The record filter's codes and the kind of order it built.
  output::RecordFilterState Filter;

  // --- What the main window shows, as data ---------------------------------------------------
  std::string Caption = "Kelvanor v3.1s - ";
  std::string RecordCountText;  // the record-count panel
  std::string RecordCountHint;  // its hint
  // "Note taking field:": "<none>" then every character or memo field, in field order.
  std::vector<std::string> NoteFieldItems;
  // "W&ith:" and the KWIC sort list, as built from the command line.
  std::vector<std::string> CrossWithItems;
  std::vector<std::string> KWICSortItems;
  // The state of the controls that follows from the options (greyed, visible).
  OptionsView View;
  bool ChartRowEnabled = false;   // "Chart selected rows" (button and menu) and the map button
  bool ThresholdEnabled = false;  // the threshold spin box

  // --- Flags ------------------------------------------------------------------------------
  bool RecountPending = false;  // results are stale; cleared by a completed counting run
  bool RecountEnabled = false;  // the "Recount" button
  bool Activated = false;       // the first activation has run

  // --- Engine lists -----------------------------------------------------------------------
  // The dictionary model and viewers, the counted lists, the per-record rows and the run totals.
  engine::EngineLists Engine;

  // --- Clustering and maps ------------------------------------------------------------------
  // The working folder of the similarity and clustering runs, their flags and last results.
  cluster::ClusterState Cluster;

  // --- Keyword in context ---------------------------------------------------------------------
  // The last search's list and the state kept between searches (KwicListBuilt among it).
  kwic::KwicState Kwic;
  // The Crosstab page's table and flags.
  stats::CrosstabState Crosstab;
};

// Results are stale: the next visit of a result page counts again; "Recount" is enabled.
void MarkRecountNeeded(Session &session);

// The missing-value test and the value label of the command-line variable at `variableIndex`
// (0-based in VariableInfoList: the text variables, then the cross variables). An index outside
// the list is a programming error (std::out_of_range).
bool IsMissingValue(const Session &session, int variableIndex, double x);
std::string ValueLabel(const Session &session, int variableIndex, const std::string &valueText);

}  // namespace kelvanor::app

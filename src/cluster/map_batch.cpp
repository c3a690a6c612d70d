/*
 * Computes the batch mode's concept maps and its correspondence analysis without drawing anything.
 * RunBatchMaps loads the map data into the session's ClusterState, computes each requested map and
 * can run the RSQ optimiser on it. RunBatchCorrespondence analyses the crosstab and returns the
 * report lines, showing a refused analysis as an error.
 */
#include "cluster/map_batch.h"

#include "cluster/cluster_run.h"
#include "cluster/map_display.h"
#include "cluster/map_report.h"
#include "cluster/scaling.h"

namespace kelvanor::cluster {

namespace {

// The wheels' position when the window is created.
constexpr int InitialWheel = 180;

}  // namespace

bool RunBatchMaps(app::Session &session, const app::Options &options, app::UserInterface &ui,
                  const std::vector<int> &dimensions, const std::string &randomSeed, bool rsq) {
  ClusterState &state = session.Cluster;
  if (state.ItemTexts.size() < 2) return true;  // the clustering said why: no map to draw
  try {
    ReadMapData(state, WorkFolder(session));
    ScalingOptions scaling;
    scaling.ToleranceValue = options.ToleranceValue;
    scaling.MaxIterations = options.MaxIterations;
    scaling.Classic = options.Classic;
    scaling.RandomSeed = randomSeed;
    ScalingCallbacks callbacks;
    callbacks.Warning = [&](const std::string &text) { ui.ShowMessage(text); };
    // The stop flag is read through the interface at each check, so a stop raised during a long
    // run is seen at the next check.
    callbacks.StopRequested = [&] { return ui.StopRequested; };
    for (const int d : dimensions) {
      ComputeMap(state, d, scaling, callbacks);
      if (!rsq) continue;
      double base = 0;
      // For 2-D, the step base is the radius that Map2DPoints writes into `base`, and the points
      // it returns are thrown away. For 3-D, the step base comes from the range of the drawn
      // coordinates.
      if (d == 2)
        Map2DPoints(state.Maps, state.Membership, InitialWheel, base);
      else
        base = ThreeDimensionalStepBase(state.Maps.X3, state.Maps.N, InitialWheel);
      OptimiseRsq(state, d, base, callbacks);
    }
    return true;
  } catch (const std::exception &error) {
    ui.ShowError(error.what());
    return false;
  }
}

std::vector<std::string> RunBatchCorrespondence(const app::Session &session,
                                                app::UserInterface &ui) {
  const CorrespondenceTable table = CorrespondenceTableOf(session.Crosstab);
  const CorrespondenceResult result = RunCorrespondence(table);
  if (!result.Complete) {
    std::string message;
    // The message lines are joined by newlines, with none before the first line.
    for (const std::string &line : result.Message) message += (message.empty() ? "" : "\n") + line;
    ui.ShowError(message);
  }
  return CorrespondenceLines(table, result);
}

}  // namespace kelvanor::cluster

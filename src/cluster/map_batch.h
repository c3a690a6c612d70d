#pragma once

// The batch mode's concept maps and correspondence analysis: what the map pages and the
// "Correspondence Analysis" window compute, without drawing.

#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"

namespace kelvanor::cluster {

// After a completed cluster run: reads the map data and computes each map of `dimensions` (2, 3)
// with the options' scaling settings and `randomSeed` as the seed text; with `rsq` the optimiser
// then runs once on each map (wheels at their initial 180 degrees). False when an error was shown.
bool RunBatchMaps(app::Session &session, const app::Options &options, app::UserInterface &ui,
                  const std::vector<int> &dimensions, const std::string &randomSeed, bool rsq);

// The analysis of the current crosstab and the report lines of its section. A refused analysis
// shows its message as an error and its section holds the message.
std::vector<std::string> RunBatchCorrespondence(const app::Session &session,
                                                app::UserInterface &ui);

}  // namespace kelvanor::cluster

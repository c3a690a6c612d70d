#pragma once

namespace kelvanor::app::ui {

// Runs the windowed program with the host's command line; returns the process exit code.
int RunGui(int argc, char **argv);

}  // namespace kelvanor::app::ui

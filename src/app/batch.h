#pragma once

namespace kelvanor::app {

// True when the command line asks for the batch mode ("--batch" as the first argument).
bool IsBatchCommandLine(int argc, char **argv);

// Runs the batch mode: start-up, one counting run and the report, without any window.
// Returns the process exit code; errors go to standard error.
int RunBatch(int argc, char **argv);

}  // namespace kelvanor::app

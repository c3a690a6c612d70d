#pragma once

namespace kelvanor {

// The version shown in the window caption and written into reports.
const char *ProgramVersion();

}  // namespace kelvanor

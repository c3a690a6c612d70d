#pragma once

// The standard descriptors at process start. A program started with standard input, output or
// error closed would hand descriptor 0, 1 or 2 to the first file it opens, and the report or a
// message meant for the terminal would then be written into that file (the data table). Making
// sure all three are open, before anything else is opened, keeps them off the person's files.

namespace kelvanor::app {

// Opens /dev/null on every one of descriptors 0, 1 and 2 that is closed. Returns false when one
// stays closed (then nothing should be opened; the caller ends the process).
bool EnsureStandardDescriptors();

}  // namespace kelvanor::app

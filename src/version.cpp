#include "version.h"

namespace kelvanor {

const char *ProgramVersion() { return "0.1"; }

}  // namespace kelvanor

#pragma once

namespace kelvanor::core {

// The host's system-missing value: the mark of an absent or not computable number, shown as an
// empty cell.
inline constexpr double MissingValue = -1.66e308;

}  // namespace kelvanor::core

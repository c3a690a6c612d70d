#pragma once

// Rounding and the number text of working files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvanor::core {

// The nearest integer, halves going to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// NaN and infinities are returned unchanged.
double RoundHalfEven(double x);
// The same as an integer; the caller keeps x within the range of int64_t.
int64_t RoundToInt(double x);

// The general number text: up to 15 significant digits, "." as the decimal separator, no
// trailing zeros; fixed notation when 1e-5 <= |x| < 1e15 (and for 0), otherwise exponent
// notation "1.5E-7", "2E20". NaN and infinities give "NAN", "INF", "-INF".
std::string FormatGeneral(double x);

// Reads a number written in either notation (surrounding blanks allowed, "." as separator).
// Returns nothing when the text is not a number.
std::optional<double> ParseNumber(std::string_view text);

}  // namespace kelvanor::core

#pragma once

// The common formatter of numbers in a column of given width and decimals.

#include <string>

namespace kelvanor::stats {

// MissingValue gives width blanks. Otherwise the value in fixed notation with the given
// decimals, right-aligned in width - 1 characters ("." as separator). When that is too long:
// a value written with an exponent (|value| >= 1e15) drops the exponent's "+" and leading zeros
// and shortens its mantissa; a value above 1 in magnitude drops decimals one at a time; what
// still does not fit is written in exponent notation (a mantissa with width - 7 decimals, at
// least 1, and the exponent without leading zeros). A trailing "." is removed and the text is
// left-padded with blanks to width characters (a text that cannot fit is returned longer).
std::string FormatFixed(double value, int width, int decimals);

}  // namespace kelvanor::stats

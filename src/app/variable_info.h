#pragma once

// What the host tells about each command-line variable: its missing-value codes, read from the
// ".STR" file beside the data file, and its value labels, read from the ".VLB" file.
//
// ".STR": a header line, then one line per variable, fields separated by TAB:
//   1 name, 2-4 (not used here), 5 type code, 6 missing value 1, 7 "missing 2 is a lower range
//   bound" flag, 8 missing value 2, 9 "missing 3 is an upper range bound" flag, 10 missing
//   value 3, 11 the 0-based data line of the variable that owns the value labels (-1 = itself),
//   12 a flag, 13 (not used), then the description.
// ".VLB": a line "NAME<TAB>n", then n lines "value = 'label'"; blocks follow one another.
//
// Missing files keep the defaults without a word. Lines may end with CR LF or LF.

#include <stdexcept>
#include <string>
#include <vector>

#include "core/missing_value.h"

namespace kelvanor::app {

class UserInterface;

using core::MissingValue;
// The host's integer code for an empty value.
inline constexpr double MissingIntegerCode = -214748364;

struct VariableInfo {
  std::string Name;  // at most 10 characters
  unsigned char TypeCode = 0;
  std::string Missing1;  // at most 20 characters each
  bool Missing2IsRangeLow = true;
  std::string Missing2;
  bool Missing3IsRangeHigh = true;
  std::string Missing3;
  int LabelSetLine = -1;
  unsigned char Flag12 = 0;
  std::string Description;               // at most 100 characters
  std::vector<std::string> ValueLabels;  // ".VLB" lines as written: value " = " label
};

// The ".STR" file that belongs to a data file: the path up to its first ".DBF", plus ".STR".
// A path whose ".DBF" is written in another case is cut at that (files typed on Linux come
// in any case); a path without it is kept whole.
std::string HostStructureFile(const std::string &dataFile);

// Reads the record of one variable. Numbers that cannot be read keep their default; when `ui`
// is given, each such field is reported once with the file, line and field.
VariableInfo ReadVariableInfo(const std::string &dataFile, const std::string &variable,
                              UserInterface *ui = nullptr);

// True when x is one of the variable's missing values (or the host's absent-value codes).
bool IsMissingValue(const VariableInfo &variable, double x);

// Raised by ValueLabel for a value text that is not a number while the variable has labels.
class ValueLabelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The label of a value, or the value text itself when the variable has no labels or none
// matches (a later matching label line wins). A blank value has no label and comes back as
// it is; any other text that is not a number raises ValueLabelError with a readable message.
std::string ValueLabel(const VariableInfo &variable, const std::string &valueText);

// Reads a number the way the host writes them (leading and trailing blanks allowed, "." or ","
// as decimal separator). False when the text is not a whole number.
bool ParseNumber(const std::string &text, double &value);

}  // namespace kelvanor::app

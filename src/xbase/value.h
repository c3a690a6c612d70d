#pragma once

// The values that fields and expressions produce: character, numeric, date and logical, as in
// xBase. Dates are Julian day numbers (2451545 = 01/01/2000); 0 is the empty date, which sorts
// before every real date and shows as blanks.

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvanor::xbase {

enum class ValueType { Character, Numeric, Date, Logical };

// "Character", "Numeric", "Date" or "Logical".
const char *ValueTypeName(ValueType type);

struct Value {
  ValueType type = ValueType::Character;
  std::string text;      // Character
  double number = 0;     // Numeric
  int32_t julian = 0;    // Date (0 = empty)
  bool logical = false;  // Logical

  static Value Character(std::string s) {
    Value v;
    v.text = std::move(s);
    return v;
  }
  static Value Numeric(double x) {
    Value v;
    v.type = ValueType::Numeric;
    v.number = x;
    return v;
  }
  static Value Date(int32_t julianDay) {
    Value v;
    v.type = ValueType::Date;
    v.julian = julianDay;
    return v;
  }
  static Value Logical(bool b) {
    Value v;
    v.type = ValueType::Logical;
    v.logical = b;
    return v;
  }
};

// Calendar conversions (proleptic Gregorian). JulianDay returns 0 for an impossible date
// (month 13, February 30, year 0...).
int32_t JulianDay(int year, int month, int day);
void CivilDate(int32_t julian, int &year, int &month, int &day);

// Dates as text in the table's date format "MM/DD/YY" ("  /  /  " for the empty date).
std::string FormatDateMdy(int32_t julian);
// "YYYYMMDD" (8 blanks for the empty date), the DTOS form stored in DBF files.
std::string FormatDateDtos(int32_t julian);
// Reads "MM/DD/YY" or "MM/DD/YYYY" (also with "-" or "." as separator). A two-digit year is
// taken in the hundred years starting at 1930 (30..99 -> 19xx, 00..29 -> 20xx). Blank or
// unreadable text gives 0, the empty date, as CTOD does.
int32_t ParseDateMdy(std::string_view text);
// Reads "YYYYMMDD"; anything else gives 0.
int32_t ParseDateDtos(std::string_view text);

// Numbers as general text with up to 15 significant digits and "." ("3.5", "12", "-0.25").
std::string FormatNumber(double x);

}  // namespace kelvanor::xbase

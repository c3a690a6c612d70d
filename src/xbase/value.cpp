#include "xbase/value.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace kelvanor::xbase {

const char *ValueTypeName(ValueType type) {
  switch (type) {
    case ValueType::Character:
      return "Character";
    case ValueType::Numeric:
      return "Numeric";
    case ValueType::Date:
      return "Date";
    case ValueType::Logical:
      return "Logical";
  }
  return "?";
}

namespace {

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Reads an unsigned decimal of 1..maxDigits digits at text[i], advancing i; -1 when none.
int ReadDigits(std::string_view text, std::size_t &i, int maxDigits, int &count) {
  int value = 0;
  count = 0;
  while (i < text.size() && count < maxDigits &&
         std::isdigit(static_cast<unsigned char>(text[i]))) {
    value = value * 10 + (text[i] - '0');
    ++i;
    ++count;
  }
  return count == 0 ? -1 : value;
}

}  // namespace

int32_t JulianDay(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return 0;
  // Fliegel and Van Flandern's conversion of a Gregorian date to its Julian day number.
  int a = (14 - month) / 12;
  int y = year + 4800 - a;
  int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

void CivilDate(int32_t julian, int &year, int &month, int &day) {
  if (julian <= 0) {
    year = month = day = 0;
    return;
  }
  int64_t a = int64_t(julian) + 32044;
  int64_t b = (4 * a + 3) / 146097;
  int64_t c = a - 146097 * b / 4;
  int64_t d = (4 * c + 3) / 1461;
  int64_t e = c - 1461 * d / 4;
  int64_t m = (5 * e + 2) / 153;
  day = int(e - (153 * m + 2) / 5 + 1);
  month = int(m + 3 - 12 * (m / 10));
  year = int(100 * b + d - 4800 + m / 10);
}

std::string FormatDateMdy(int32_t julian) {
  if (julian <= 0) return "  /  /  ";
  int y, m, d;
  CivilDate(julian, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", m, d, ((y % 100) + 100) % 100);
  return buf;
}

std::string FormatDateDtos(int32_t julian) {
  if (julian <= 0) return std::string(8, ' ');
  int y, m, d;
  CivilDate(julian, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y % 10000, m, d);
  return buf;
}

int32_t ParseDateMdy(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int n1, n2, n3;
  int month = ReadDigits(text, i, 2, n1);
  if (month < 0 || i >= text.size() || (text[i] != '/' && text[i] != '-' && text[i] != '.'))
    return 0;
  ++i;
  int day = ReadDigits(text, i, 2, n2);
  if (day < 0 || i >= text.size() || (text[i] != '/' && text[i] != '-' && text[i] != '.')) return 0;
  ++i;
  int year = ReadDigits(text, i, 4, n3);
  if (year < 0) return 0;
  if (n3 <= 2) year += year < 30 ? 2000 : 1900;
  return JulianDay(year, month, day);
}

int32_t ParseDateDtos(std::string_view text) {
  if (text.size() < 8) return 0;
  for (int i = 0; i < 8; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
  auto num = [&](int from, int len) {
    int v = 0;
    for (int i = from; i < from + len; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  return JulianDay(num(0, 4), num(4, 2), num(6, 2));
}

std::string FormatNumber(double x) {
  if (std::isnan(x) || std::isinf(x)) return "0";
  if (x == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", x);
  return buf;
}

}  // namespace kelvanor::xbase

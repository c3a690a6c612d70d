#include "stats/format_fixed.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/missing_value.h"

namespace kelvanor::stats {

namespace {

// A zero that rounded from a small negative value is written without its minus sign.
std::string DropNegativeZero(std::string text) {
  if (!text.empty() && text.front() == '-' &&
      text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}

std::string Fixed(double value, int decimals) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return DropNegativeZero(buffer);
}

// Mantissa with the given decimals and the exponent as digits without leading zeros: "1.25E-7",
// "-3E20"; withPlus writes "E+20" for positive exponents.
std::string Exponent(double value, int decimals, bool withPlus) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*E", decimals, value);
  std::string text = buffer;
  const size_t e = text.find('E');
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string out = text.substr(0, e) + "E";
  if (exponent < 0) {
    out += "-";
  } else if (withPlus) {
    out += "+";
  }
  return out + std::to_string(std::abs(exponent));
}

}  // namespace

std::string FormatFixed(double value, int width, int decimals) {
  if (width < 0) width = 0;
  if (decimals < 0) decimals = 0;
  if (value == core::MissingValue) return std::string(static_cast<size_t>(width), ' ');
  const size_t room = width > 0 ? static_cast<size_t>(width - 1) : 0;
  if (!std::isfinite(value)) {
    std::string text = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    if (text.size() < static_cast<size_t>(width)) {
      text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    }
    return text;
  }

  // Fixed notation carries 15 significant digits; beyond that it is written with an exponent.
  const bool hasExponent = std::fabs(value) >= 1e15;
  std::string text = hasExponent ? Exponent(value, 14, true) : Fixed(value, decimals);
  if (text.size() > room) {
    if (hasExponent) {
      for (int d = 14; d >= 0; --d) {
        text = Exponent(value, d, false);
        if (text.size() <= room) break;
      }
    } else if (std::fabs(value) > 1) {
      for (int d = decimals - 1; d >= 0 && text.size() > room; --d) text = Fixed(value, d);
    }
    if (text.size() > room) {
      const int mantissaDecimals = width - 7 > 1 ? width - 7 : 1;
      text = Exponent(value, mantissaDecimals, true);
    }
  }
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text.size() < static_cast<size_t>(width)) {
    text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  }
  return text;
}

}  // namespace kelvanor::stats

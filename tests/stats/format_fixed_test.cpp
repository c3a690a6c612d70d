#include "stats/format_fixed.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/missing_value.h"

namespace kelvanor::stats {
namespace {

TEST(FormatFixedTest, Table) {
  const struct {
    double value;
    int width, decimals;
    const char *text;
  } cases[] = {
      // Fits: fixed notation right-aligned in width - 1, then padded to width.
      {3.14159, 8, 2, "    3.14"},
      {-3.14159, 8, 2, "   -3.14"},
      {42, 6, 0, "    42"},
      {0, 6, 3, " 0.000"},
      {2.5, 6, 0, "     2"},  // halves to even
      {-0.001, 7, 2, "   0.00"},
      // Missing value: blanks only.
      {core::MissingValue, 5, 2, "     "},
      {core::MissingValue, 0, 2, ""},
      // Above 1: decimals dropped one by one until it fits.
      {12345.678, 10, 3, " 12345.678"},
      {12345.678, 9, 3, " 12345.68"},
      {12345.678, 8, 3, " 12345.7"},
      {12345.678, 7, 3, "  12346"},
      {12345.678, 6, 3, " 12346"},
      // Still too long, or not above 1: exponent notation without the exponent's zeros.
      {123456789.0, 6, 2, "1.2E+8"},  // cannot fit: longer than width
      {-123456789.0, 8, 2, " -1.2E+8"},
      {-123456789.0, 10, 2, " -1.235E+8"},
      {123456789.0, 10, 0, " 123456789"},
      {0.000123, 4, 6, "1.2E-4"},
      {0.5, 5, 2, " 0.50"},
      {0.5, 4, 2, "5.0E-1"},
      // Values written with an exponent lose its "+" and leading zeros, mantissa shortened.
      {1.5e20, 8, 2, " 1.50E20"},
      {1.5e20, 6, 2, "  2E20"},
      {1.23456e20, 10, 2, " 1.2346E20"},
  };
  EXPECT_EQ(FormatFixed(std::nan(""), 6, 2), "   NAN");
  EXPECT_EQ(FormatFixed(-HUGE_VAL, 6, 2), "  -INF");
  for (const auto &c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.text)
        << c.value << " width " << c.width << " decimals " << c.decimals;
  }
}

}  // namespace
}  // namespace kelvanor::stats

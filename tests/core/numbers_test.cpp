#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/random.h"

namespace kelvanor::core {
namespace {

TEST(RoundHalfEvenTest, Table) {
  const struct {
    double in, out;
  } cases[] = {{0.5, 0},     {1.5, 2},
               {2.5, 2},     {3.5, 4},
               {-0.5, -0},   {-1.5, -2},
               {-2.5, -2},   {2.4999, 2},
               {2.5001, 3},  {-2.6, -3},
               {7, 7},       {0, 0},
               {1e16, 1e16}, {4503599627370497.0, 4503599627370497.0}};
  for (const auto &c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
  EXPECT_EQ(RoundToInt(12345.5), 12346);
  EXPECT_EQ(RoundToInt(-12344.5), -12344);
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
}

TEST(NumberTextTest, GeneralForm) {
  const struct {
    double value;
    const char *text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1234567890123456.0, "1.23456789012346E15"},
      {0.00001, "0.00001"},
      {0.000001, "1E-6"},
      {-1.5e-7, "-1.5E-7"},
      {100, "100"},
      {-1.66e308, "-1.66E308"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(FormatGeneral(c.value), c.text);
    const auto back = ParseNumber(c.text);
    ASSERT_TRUE(back.has_value()) << c.text;
    EXPECT_EQ(FormatGeneral(*back), c.text);
  }
  EXPECT_EQ(FormatGeneral(std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(ParseNumber(" 2.75 "), 2.75);
  EXPECT_EQ(ParseNumber("1e-3"), 0.001);
  EXPECT_FALSE(ParseNumber("2,5").has_value());
  EXPECT_FALSE(ParseNumber("").has_value());
  EXPECT_FALSE(ParseNumber("1x").has_value());
}

TEST(RandomTest, GeneratorSequence) {
  RandomGenerator g(0);
  EXPECT_EQ(g.Next(), 1.0 / 4294967296.0);  // seed 0 -> 1
  EXPECT_EQ(g.Seed(), 1u);
  g.Next();
  EXPECT_EQ(g.Seed(), 134775814u);
  g.SetSeed(-1);  // 0xFFFFFFFF
  g.Next();
  EXPECT_EQ(g.Seed(), static_cast<uint32_t>(0xFFFFFFFFull * 134775813ull + 1));

  // The same seed gives the same numbers; every value lies in [0, 1) and NextBelow(n) in [0, n).
  RandomGenerator a, b;
  a.SetSeed(12345);
  b.SetSeed(12345);
  for (int i = 0; i < 1000; ++i) {
    const double v = a.Next();
    ASSERT_EQ(v, b.Next());
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
  RandomGenerator c(41), d(41);
  for (int i = 0; i < 1000; ++i) {
    const int32_t k = c.NextBelow(10);
    ASSERT_EQ(k, static_cast<int32_t>(d.Next() * 10));
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 10);
  }
}

TEST(RandomTest, ClockSeed) {
  EXPECT_EQ(ClockSeed(0, 0, 0, 0), 0u);
  EXPECT_EQ(ClockSeed(1, 2, 3, 4), ((1u * 60 + 2) * 60 + 3) * 1000 + 4);
  EXPECT_EQ(ClockSeed(23, 59, 59, 999), 86399999u);
  RandomGenerator g;
  g.SeedFromClock();
  EXPECT_LT(g.Seed(), 86400000u);
}

}  // namespace
}  // namespace kelvanor::core

#include "base/numbers.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace bubblefinder {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(ParseDecimalIntegerTest, Cases) {
  struct Case {
    const char* text;
    uint32_t value;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {"42", 42},
      {" \t\n\v\f\r42", 42},
      {"+5", 5},
      {" +0012", 12},
      {"12abc", 12},
      {"1 2", 1},
      {"0x10", 0},
      // A sign must be followed directly by a digit.
      {"- 5", 0},
      {"--5", 0},
      {"+-5", 0},
      {"-", 0},
      // Negative numbers and numbers beyond 32 bits wrap modulo 2^32.
      {"-1", 4294967295u},
      {"-4294967297", 4294967295u},
      {"4294967295", 4294967295u},
      {"4294967296", 0},
      {"4294967297", 1},
      {"100000000000000000000", 1661992960u},  // 10^20 mod 2^32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseDecimalInteger(c.text), c.value);
  }
}

TEST(ParseDecimalNumberTest, Cases) {
  const std::string tinyFraction = "0." + std::string(400, '0') + "1";
  const std::string hugeMantissa = "1" + std::string(400, '0');
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {".", 0},
      {"-.", 0},
      {"e5", 0},
      // Only decimal text is a number: no hexadecimal, no infinity or NaN words.
      {"0x1p3", 0},
      {"inf", 0},
      {"nan", 0},
      {"2", 2},
      {" \t2.5", 2.5},
      {"+3", 3},
      {"-1.5", -1.5},
      {".5", 0.5},
      {"5.", 5},
      {"1000.5abc", 1000.5},
      {"1,5", 1},
      {"1e3", 1000},
      {"1E+2", 100},
      {"2.5e-1", 0.25},
      // An exponent marker without digits ends the number before it.
      {"1e", 1},
      {"1e+", 1},
      {"1ex", 1},
      // Beyond the double range: infinity when too large, zero when too small,
      // judged by the magnitude of the whole number.
      {"1e400", kInfinity},
      {"-1e400", -kInfinity},
      {"1e99999999999999999999", kInfinity},
      {"1e-400", 0},
      {"1e-99999999999999999999", 0},
      {tinyFraction, 0},
      {hugeMantissa, kInfinity},
      {hugeMantissa + "e-50", kInfinity},
      {tinyFraction + "e50", 0},
      {"0e999999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseDecimalNumber(c.text), c.value);
  }
}

TEST(ToFloatTest, RoundsToNearestAndOverflowsToInfinity) {
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  // Halfway between the largest float and the next power of two: values below
  // it round down to the largest float, the halfway value itself rounds to
  // even, which is the infinity.
  constexpr double kHalfway = kFloatMax + 0x1p103;
  EXPECT_EQ(toFloat(1000.5), 1000.5f);
  EXPECT_EQ(toFloat(kFloatMax), std::numeric_limits<float>::max());
  EXPECT_EQ(toFloat(std::nextafter(kHalfway, 0.0)), std::numeric_limits<float>::max());
  EXPECT_EQ(toFloat(-std::nextafter(kHalfway, 0.0)), -std::numeric_limits<float>::max());
  EXPECT_TRUE(std::isinf(toFloat(kHalfway)));
  EXPECT_EQ(toFloat(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(toFloat(kInfinity), std::numeric_limits<float>::infinity());
}

TEST(RightAlignedTest, PadsOnlyShorterNumbers) {
  EXPECT_EQ(rightAligned(5, 3), "  5");
  EXPECT_EQ(rightAligned(123, 3), "123");
  EXPECT_EQ(rightAligned(12345, 3), "12345");
  EXPECT_EQ(rightAligned(0, 0), "0");
}

}  // namespace
}  // namespace bubblefinder

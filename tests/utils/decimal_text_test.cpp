#include "utils/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace trevalle {
namespace {

std::string Printf(double value, int precision) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", precision, value);
  return text;
}

TEST(FixedDecimalText, WritesWhatPrintfWrites) {
  const double values[] = {0.0, -0.0, 1.5, 0.05, 0.15, 0.25, 0.35, 2.5, -0.04, 0.5, 1.0 / 3, 2345.7, 148.3,
                           9.995, 1e-300, 5e-324, 123456789.987654321, 4503599627370495.5, 9007199254740993.0,
                           1e22, 1e300, std::numeric_limits<double>::max(), std::numeric_limits<double>::min()};
  for (double value : values) {
    for (int precision : {0, 1, 2, 6, 20}) {
      EXPECT_EQ(FixedDecimalText(value, precision), Printf(value, precision)) << value << " " << precision;
      EXPECT_EQ(FixedDecimalText(-value, precision), Printf(-value, precision)) << -value << " " << precision;
    }
  }
}

TEST(FixedDecimalText, AgreesWithPrintfOnManyRates) {
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<double> rate(0.0, 1e6);
  for (int i = 0; i < 20000; ++i) {
    const double value = i % 2 ? rate(random) : std::round(rate(random) * 20) / 20;  // many exact halves too
    ASSERT_EQ(FixedDecimalText(value, 1), Printf(value, 1)) << value;
  }
}

TEST(FixedDecimalText, ValuesWithoutDigits) {
  EXPECT_EQ(FixedDecimalText(std::numeric_limits<double>::infinity(), 1), "inf");
  EXPECT_EQ(FixedDecimalText(-std::numeric_limits<double>::infinity(), 1), "-inf");
  EXPECT_EQ(FixedDecimalText(std::numeric_limits<double>::quiet_NaN(), 1), "nan");
}

}  // namespace
}  // namespace trevalle

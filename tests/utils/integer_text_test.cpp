#include "utils/integer_text.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(ParseInt32, AcceptsDecimalWithLeadingBlanksAndOneSignOnly) {
  EXPECT_EQ(ParseInt32("42"), 42);
  EXPECT_EQ(ParseInt32("  -7"), -7);
  EXPECT_EQ(ParseInt32("+007"), 7);
  EXPECT_EQ(ParseInt32("2147483647"), 2147483647);
  EXPECT_EQ(ParseInt32("-2147483648"), -2147483647 - 1);
  for (const char* bad : {"", " ", "+", "-", "4 ", "4a", "--4", "+-4", "0x10", "$10", "2147483648",
                          "-2147483649", "99999999999999999999", "\t4", "1.5"}) {
    EXPECT_FALSE(ParseInt32(bad)) << '"' << bad << '"';
  }
}

}  // namespace
}  // namespace trevalle

#include "utils/http_date.h"

#include <gtest/gtest.h>

#include "utils/date_time.h"

namespace trevalle {
namespace {

double At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *EncodeDate(y, mo, d) + *EncodeTime(h, mi, s);
}

constexpr double kOneMinute = 1.0 / 1440;
constexpr double kTolerance = 1e-9;

struct DateCase {
  const char* text;
  double expected;
};

TEST(ParseHTTPDate, ReadsTheThreeFormsAndTheirVariants) {
  const double instant = At(1994, 11, 6, 8, 49, 37);
  const DateCase cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", instant},
      {"Sunday, 06-Nov-94 08:49:37 GMT", instant},
      {"Sun Nov  6 08:49:37 1994", instant},
      {"  \t06 Nov 1994 08:49:37 GMT\r\n", instant},  // no day name, blanks around
      {"sun, 06 nov 1994 08:49:37 gmt", instant},      // case does not matter
      {"Sunday, 06-Nov-49 08:49:37 GMT", At(2049, 11, 6, 8, 49, 37)},
      {"Sunday, 06-Nov-80 08:49:37 GMT", At(1980, 11, 6, 8, 49, 37)},
      {"Sun, 06 Nov 1994", At(1994, 11, 6)},           // no time of day
      {"06-Nov-1994", At(1994, 11, 6)},                // dashes without a blank after them
      {"Sun, 06 Nov 1994 08:49 GMT", At(1994, 11, 6, 8, 49)},
      {"Sun, xx Nov 1994 08:49:37 GMT", At(1994, 11, 1, 8, 49, 37)},  // unreadable day: 1
      {"Sun, 06 Nov 1994 aa:49:37 GMT", At(1994, 11, 6, 0, 49, 37)},  // unreadable part: 0
      {"Mon, 01 Jan 1900 08:00:00 GMT", At(1900, 1, 1, 8)},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ParseHTTPDate(c.text, 0), c.expected, kTolerance) << c.text;
  }
}

TEST(ParseHTTPDate, NumericZonesShiftTheInstantAndNamesDoNot) {
  const double gmt = ParseHTTPDate("Sun, 06 Nov 1994 08:49:37 GMT", 0);
  const DateCase cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 +0200", gmt - 120 * kOneMinute},
      {"Sun, 06 Nov 1994 08:49:37 -0130", gmt + 90 * kOneMinute},
      {"Sun, 06 Nov 1994 08:49:37 CEST", gmt},
      {"Sun, 06 Nov 1994 08:49:37 +2400", gmt},  // hours above 23
      {"Sun, 06 Nov 1994 08:49:37 +0060", gmt},  // minutes above 59
      {"Sun, 06 Nov 1994 08:49:37 +02", gmt},    // too short to be a zone
      {"Sun, 06 Nov 1994 08:49:37 +x200", gmt},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ParseHTTPDate(c.text, 0), c.expected, kTolerance) << c.text;
  }
}

TEST(ParseHTTPDate, ConvertsToLocalTimeWithTheBias) {
  const char* text = "Sun, 06 Nov 1994 08:49:37 GMT";
  // Central Europe in winter: bias -60, local time is one hour later.
  EXPECT_NEAR(ParseHTTPDate(text, -60), At(1994, 11, 6, 9, 49, 37), kTolerance);
  EXPECT_NEAR(ParseHTTPDate(text, 300), At(1994, 11, 6, 3, 49, 37), kTolerance);
}

TEST(ParseHTTPDate, GivesZeroForTextWithoutAnExistingDateOrTime) {
  for (const char* text : {"", "   ", "Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 31 Feb 1994 08:49:37 GMT",
                           "Sun, 06 Nov 1994 25:00:00 GMT", "Sun, 06 Nov 1994 08:61:00 GMT",
                           "Sun, 06 Nov -1 08:49:37 GMT", "garbage", "Sun,", ":::", "- -"}) {
    EXPECT_EQ(ParseHTTPDate(text, 0), 0) << text;
  }
}

}  // namespace
}  // namespace trevalle

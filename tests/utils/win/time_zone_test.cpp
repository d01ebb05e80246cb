#include "utils/win/time_zone.h"

#include <windows.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "utils/date_time.h"
#include "utils/http_date.h"

namespace trevalle::win {
namespace {

// The bias must turn a server's universal time into the local time the
// system itself gives for that instant.
TEST(TimeZoneBias, TurnsAnHTTPDateIntoTheSystemsLocalTime) {
  SYSTEMTIME now;
  GetSystemTime(&now);
  char text[64];
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::snprintf(text, sizeof text, "%02u %s %04u %02u:%02u:%02u GMT", now.wDay, kMonths[now.wMonth - 1],
                now.wYear, now.wHour, now.wMinute, now.wSecond);
  SYSTEMTIME local;
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &now, &local));
  const double expected = *EncodeDate(local.wYear, local.wMonth, local.wDay) +
                          *EncodeTime(local.wHour, local.wMinute, local.wSecond);
  EXPECT_NEAR(ParseHTTPDate(text, TimeZoneBias()), expected, 1e-6) << text;
}

}  // namespace
}  // namespace trevalle::win

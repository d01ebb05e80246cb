#include "utils/version_decision.h"

#include <gtest/gtest.h>

#include "utils/date_time.h"

namespace trevalle {
namespace {

TEST(CompareVersionNumbers, ComparesFourComponentsOrFallsBackToBytes) {
  const struct {
    const char* a;
    const char* b;
    int result;
  } cases[] = {
      {"1.10", "1.9", 1},       {"1.9", "1.10", -1},     {"1.2", "1.2.0.0", 0},
      {"1.2.3.4.5", "1.2.3.4.9", 0},                     // beyond the fourth: ignored
      {"2", "1.99", 1},         {" 2", "1", 1},           // leading blanks and a sign are numbers
      {"1.2a", "1.2", 97},      {"2.-1", "2.0", -3},      // not a number, or -1: bytes
      {"1.2", "1.2a", -97},     {"", "1.0", -49},         {"1.0", "", 49},
      {"", "", 0},              {"\xC8", "", -56},        {"", "\xC8", 56},  // 200 -> -56
      {"1.2 ", "1.2", 32},      {"1..2", "1.0.2", -2},    // an empty component is no number
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareVersionNumbers(c.a, c.b), c.result) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

TEST(CompareVersionNumbers, ExplainsWhatDecided) {
  const auto byComponent = ExplainVersionComparison("1.2.5", "1.2.4");
  EXPECT_EQ(byComponent.by, VersionComparison::By::component);
  EXPECT_EQ(byComponent.component, 2);
  const auto byBytes = ExplainVersionComparison("1.2a", "1.2");
  EXPECT_EQ(byBytes.by, VersionComparison::By::bytes);
  EXPECT_EQ(byBytes.byteOffset, 3u);
  EXPECT_EQ(ExplainVersionComparison("1", "1.0.0.0").by, VersionComparison::By::equal);
}

const double kToday = *EncodeDate(2024, 3, 15);

TEST(VersionDate, ParsesMonthDayYearAndFallsBackToToday) {
  const struct {
    const char* text;
    double date;
  } cases[] = {
      {"01/06/2022", *EncodeDate(2022, 1, 6)},
      {"06/01/22", *EncodeDate(22, 6, 1)},  // no century added
      {"2/29/2024", *EncodeDate(2024, 2, 29)},
      {"2/29/2023", kToday},                // does not exist
      {"13/01/2022", kToday},
      {"01-06-2022", kToday},
      {"01/06", kToday},
      {"01/06/2022/1", kToday},
      {"01/06/20x2", kToday},
      {"", kToday},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseVersionDate(c.text, kToday), c.date) << c.text;
}

TEST(VersionDate, FormatsWithTwoDigitsAndALiteralSlash) {
  EXPECT_EQ(FormatVersionDate(*EncodeDate(2022, 1, 6)), "01/06/2022");
  EXPECT_EQ(FormatVersionDate(*EncodeDate(22, 6, 1) + 0.75), "06/01/0022");
  EXPECT_EQ(FormatVersionDate(1e9), "");
}

TEST(IsNewerVersion, ByNumber) {
  const struct {
    const char* info;
    const char* local;
    bool newer;
  } cases[] = {
      {"#version=1.10\r\n", "1.9", true},
      {"#version=1.2\r\n", "1.2.0.0", false},
      {"#version=1.2a\r\n", "1.2", true},
      {"#version=2.-1\r\n", "2.0", false},
      {"no version here\r\n", "1.0", false},
      {"#version=\r\n", "1.0", false},
      {"#version=0.1\r\n", "", true},        // empty local: any ASCII version is newer
      {"#version=\xC3\xA9\r\n", "", false},  // ... but not a first byte from 128 up
      {"#version=1.10", "1.9", false},       // no final line break: "1." is read
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNewerVersion(c.info, {byNumber, c.local, ""}, kToday), c.newer) << c.info;
  }
}

TEST(IsNewerVersion, ByDate) {
  const struct {
    const char* info;
    const char* local;
    bool newer;
  } cases[] = {
      {"#date=03/16/2024\r\n", "03/15/2024", true},
      {"#date=03/15/2024\r\n", "03/15/2024", false},  // equal is not newer
      {"#date=01/01/2023\r\n", "03/15/2024", false},
      {"no date\r\n", "03/14/2024", true},            // counts as dated today
      {"no date\r\n", "03/15/2024", false},
      {"#date=12/31/2099\r\n", "garbage", true},      // unreadable local date: today
      {"#version=9\r\n", "03/14/2024", true},         // the other key is not read
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNewerVersion(c.info, {byDate, "", c.local}, kToday), c.newer) << c.info;
  }
  const auto d = DecideVersion("#date=bad\r\n", {byDate, "", "03/14/2024"}, kToday);
  EXPECT_FALSE(d.remoteDateRead);
  EXPECT_TRUE(d.localDateRead);
  EXPECT_EQ(d.remote, "bad");
}

TEST(IsReleaseAvailable, NeedsANewerReleaseWithAtLeastOneFile) {
  TkxStringList files;
  EXPECT_FALSE(IsReleaseAvailable(true, files));
  files.Add("http://h/a.zip");
  EXPECT_TRUE(IsReleaseAvailable(true, files));
  EXPECT_FALSE(IsReleaseAvailable(false, files));
}

}  // namespace
}  // namespace trevalle

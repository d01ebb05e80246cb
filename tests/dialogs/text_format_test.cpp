#include "dialogs/text_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace trevalle {
namespace {

TEST(FormatPattern, FillsThePlaceholdersOfTheTexts) {
  EXPECT_EQ(FormatPattern(L"Estimated time left: %d:%.2d:%.2d", {1, 5, 7}), L"Estimated time left: 1:05:07");
  EXPECT_EQ(FormatPattern(L"Estimated time left: %d:%.2d:%.2d", {1, 2, 5}), L"Estimated time left: 1:02:05");
  EXPECT_EQ(FormatPattern(L"Downloading %d of %d", {2, 3}), L"Downloading 2 of 3");
  EXPECT_EQ(FormatPattern(L"File size: %.1f Kb", {1536 / 1024.0}), L"File size: 1.5 Kb");
  EXPECT_EQ(FormatPattern(L"Transfer rate: %.1f Kb/s", {0.0}), L"Transfer rate: 0.0 Kb/s");
  EXPECT_EQ(FormatPattern(L"A newer version of %s was released.\n%s\nDo you", {L"Trevalle", L"\nFixes\n"}),
            L"A newer version of Trevalle was released.\n\nFixes\n\nDo you");
  EXPECT_EQ(FormatPattern(L"Access to remote file \"%s\" is protected", {L"a.zip"}),
            L"Access to remote file \"a.zip\" is protected");
}

TEST(FormatPattern, UsesTheGivenDecimalSeparator) {
  EXPECT_EQ(FormatPattern(L"Dateigröße: %.1f Kb", {1.5}, L','), L"Dateigröße: 1,5 Kb");
}

TEST(FormatPattern, NumbersAtTheirLimits) {
  EXPECT_EQ(FormatPattern(L"%d", {std::numeric_limits<long long>::min()}), L"-9223372036854775808");
  EXPECT_EQ(FormatPattern(L"%.2d", {-5}), L"-05");
  EXPECT_EQ(FormatPattern(L"%.1f", {-0.04}), L"-0.0");
  EXPECT_EQ(FormatPattern(L"%5d|%-4d|%05d", {42, 7, -3}), L"   42|7   |-0003");
  // A huge precision or width is bounded rather than obeyed.
  EXPECT_LE(FormatPattern(L"%.999999f", {1.0}).size(), 30u);
  EXPECT_LE(FormatPattern(L"%999999d", {1}).size(), 70u);
  EXPECT_EQ(FormatPattern(L"%.1f", {1e300}).size(), 303u);
}

TEST(FormatPattern, TextsAndArgumentsThatDisagreeStillFormatSafely) {
  struct Case {
    const wchar_t* pattern;
    std::initializer_list<TextArg> args;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"Downloading %d of %d", {2}, L"Downloading 2 of "},           // missing argument renders empty
      {L"Host %s unreachable", {}, L"Host  unreachable"},
      {L"Downloading %d of %d", {2, 3, 4, L"x"}, L"Downloading 2 of 3"},  // extra arguments ignored
      {L"File %s", {42}, L"File 42"},                                 // a number where text was expected
      {L"Size %.1f", {3}, L"Size 3.0"},                               // an integer where a real was expected
      {L"Count %d", {2.9}, L"Count 2"},                               // a real where an integer was expected
      {L"Count %.2d", {L"abc"}, L"Count abc"},                        // text where a number was expected
      {L"Count %d", {std::numeric_limits<double>::quiet_NaN()}, L"Count 0"},
      {L"100%% done", {}, L"100% done"},
      {L"odd %q and %", {1}, L"odd %q and %"},                        // unknown placeholders stay as written
      {L"%", {L"x"}, L"%"},
      {L"%.", {L"x"}, L"%."},
      {L"%s%s%s", {nullptr, L"", L"b"}, L"b"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatPattern(c.pattern, c.args), c.expected) << c.pattern;
}

}  // namespace
}  // namespace trevalle

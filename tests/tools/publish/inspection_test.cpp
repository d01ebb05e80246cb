#include "tools/publish/inspection.h"

#include <gtest/gtest.h>

#include "tools/publish/inspect_command.h"
#include "tools/publish/windows_1252.h"
#include "utils/date_time.h"

namespace trevalle::publish {
namespace {

const double kToday = *EncodeDate(2024, 3, 15);

Inspection InspectByNumber(const std::string& text, const char* local = "1.0") {
  InspectOptions options;
  options.local = {byNumber, local, "03/15/2024"};
  options.today = kToday;
  return Inspect(text, options);
}

// Each trap gives exactly one warning that names it; a clean file none.
TEST(FormatTraps, EachTrapIsNamedOnce) {
  const struct {
    const char* text;
    const char* warning;  // a part of the one expected warning; empty: none
  } cases[] = {
      {"#version=2\r\n#url=http://h/a.zip\r\n#message={Hi}\r\n#method=1\r\n", ""},
      {"#url=http://h/a\r\n#url1=http://h/b\r\n",
       "\"#url1\" is never read: the numbered keys start at \"#url2\""},
      {"#url1=http://h/a\r\n#url3=http://h/c\r\n",
       "\"#url3\" is never read: the file list ends at the first missing number, \"#url2\""},
      {"#url1=http://h/a\r\n#url02=http://h/b\r\n", "\"#url02\" is never read: numbers are read without leading zeros"},
      {"#url=http://h/a\r\n#method=1",
       "the value of \"#method\" is cut short because the file does not end with CR LF"},
      {"#url=http://h/a\r\n#message=Hello\r\n", "\"#message\" is written without braces"},
      {"#url=http://h/a\r\n#message={Hello\r\n", "\"#message={\" has no closing \"}\""},
      {"#message={see #url=http://h/x}\r\n", "\"#url\" is first found inside the value of \"#message\""},
      {"#url=http://h/a\r\n#url0=HTTP://H/A\r\n",
       "the line of \"#url0\" is dropped as a duplicate of the line of \"#url\""},
      {"#url=http://h/get?f=a.zip\r\n", "its URL is \"http://h/get?f\" and its target \"a.zip\""},
      {"#url=http://h/a=%temp%x=y\r\n", "its URL is \"http://h/a\" and its target \"%temp%x=y\""},
      {"#url=http://h/a\r\n#method=x\r\n", "\"#method\" value \"x\" is not 0, 1 or 2"},
      {"#url=http://h/a\r\n#version =3\r\n", "\"#version =\" has a blank before \"=\""},
      {"#url=http://h/a\r\n#version=3\r\n#version=4\r\n", "\"#version\" appears 2 times; only the first is read"},
      {"#url1=http://h/a\r\n#url2=\r\n", "\"#url2\" has an empty value, which counts as absent and ends the file list"},
  };
  for (const auto& c : cases) {
    const auto warnings = InspectByNumber(c.text).warnings;
    if (*c.warning == '\0') {
      EXPECT_TRUE(warnings.empty()) << c.text << "\n" << (warnings.empty() ? "" : warnings[0]);
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u) << c.text << "\n" << (warnings.empty() ? "" : warnings[0]);
    EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
  }
}

TEST(Inspect, ShowsTheLinesTheDecisionAndWhy) {
  InspectOptions options;
  options.local = {byNumber, "1.2", ""};
  options.appFolder = "C:\\App";
  const Inspection i = Inspect(
      "#version=1.2a\r\n#url=http://h/a.zip=%current%a.zip\r\n#url0=http://h/b.exe\r\n"
      "#url3=http://h/f.ttf=%FONTS%f.ttf\r\n#message={Two\r\nlines}\r\n#method=2\r\n",
      options);
  ASSERT_EQ(i.files.size(), 3u);
  EXPECT_EQ(i.files[0].key, "#url");
  EXPECT_EQ(i.files[0].url, "http://h/a.zip");
  EXPECT_EQ(i.files[0].expanded, "C:\\App\\a.zip");
  EXPECT_EQ(i.files[1].target, "");
  EXPECT_FALSE(i.files[1].expanded);
  EXPECT_EQ(i.files[2].key, "#url3");
  EXPECT_EQ(i.files[2].expanded, "C:\\Users\\<user>\\AppData\\Local\\Temp\\Updater FONTS\\f.ttf");
  EXPECT_TRUE(i.decision.newer);
  EXPECT_TRUE(i.available);
  EXPECT_NE(i.reason.find("byte by byte: at byte 4, 97 against end gives 97"), std::string::npos) << i.reason;
  EXPECT_EQ(i.message, "Two\r\nlines");
  EXPECT_EQ(i.method, umRedirectToURL);
}

TEST(Inspect, ExplainsDateDecisionsAndAReleaseWithoutFiles) {
  InspectOptions options;
  options.local = {byDate, "", "bad"};
  options.today = kToday;
  const Inspection i = Inspect("#date=03/16/2024\r\n", options);
  EXPECT_TRUE(i.decision.newer);
  EXPECT_FALSE(i.available);
  EXPECT_EQ(i.reason,
            "\"#date\" 03/16/2024 against local \"bad\" (unreadable: counts as today, 03/15/2024): later; "
            "but there is no file line");
}

TEST(ParseInspectArguments, ReadsTheOptionsAndRejectsWhatItDoesNotKnow) {
  std::string error;
  const auto request = ParseInspectArguments(
      {"info.txt", "--by", "number", "--local-version", "1.9", "--today", "01/06/2022", "--json"}, 0, error);
  ASSERT_TRUE(request) << error;
  EXPECT_EQ(request->infoFile, "info.txt");
  EXPECT_EQ(request->options.local.control, byNumber);
  EXPECT_EQ(request->options.local.number, "1.9");
  EXPECT_EQ(request->options.local.date, "01/06/2022");  // defaults to today
  EXPECT_TRUE(request->json);
  EXPECT_FALSE(request->options.appFolder);

  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } bad[] = {
      {{}, "no info file given"},
      {{"a", "b"}, "more than one info file"},
      {{"a", "--by", "size"}, "--by takes"},
      {{"a", "--today", "2024-01-01"}, "--today takes a date"},
      {{"a", "--local-version"}, "--local-version needs a value"},
      {{"a", "--verbose"}, "unknown option --verbose"},
  };
  for (const auto& c : bad) {
    error.clear();
    EXPECT_FALSE(ParseInspectArguments(c.arguments, 0, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(Windows1252ToUtf8, ConvertsTheWholeCodePage) {
  EXPECT_EQ(Windows1252ToUtf8("Caf\xE9 \x80 \x81 \x9F"), "Caf\xC3\xA9 \xE2\x82\xAC \xC2\x81 \xC5\xB8");
  EXPECT_EQ(Windows1252ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace trevalle::publish

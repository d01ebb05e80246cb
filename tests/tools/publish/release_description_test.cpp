#include "tools/publish/release_description.h"

#include <gtest/gtest.h>

#include "tools/publish/release_files.h"

namespace trevalle::publish {
namespace {

TEST(ReleaseDescription, WritesTheInfoFileWithNumberedKeysAndCrLf) {
  std::string error;
  const auto description = ParseReleaseDescription(
      "# Trevalle 2.1\n"
      "version: 2.1\r\n"
      "message: Version 2.1 brings\n"
      "\n"
      "message:   faster downloads.  \n"
      "method: 0\n"
      "file: Trevalle.exe = %current%Trevalle.exe\n"
      "file: docs/readme.txt\n"
      "file: https://cdn.example.test/fonts/Sans.ttf=%fonts%Sans.ttf\n"
      "base-url: http://updates.example.test/2.1\n",
      error);
  ASSERT_TRUE(description.has_value()) << error;
  const std::string info = InfoFileText(*description);
  EXPECT_EQ(info,
            "#version=2.1\r\n"
            "#message={Version 2.1 brings\r\nfaster downloads.}\r\n"
            "#method=0\r\n"
            "#url1=http://updates.example.test/2.1/Trevalle.exe=%current%Trevalle.exe\r\n"
            "#url2=http://updates.example.test/2.1/docs/readme.txt\r\n"
            "#url3=https://cdn.example.test/fonts/Sans.ttf=%fonts%Sans.ttf\r\n");
  EXPECT_EQ(MisreadByTheEngine(*description, info), "");
}

TEST(ReleaseDescription, RefusesWhatTheInfoFileCannotCarry) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"version: 1\n", "no \"file\" line"},
      {"file: a.exe\n", "line 1: the file a.exe needs a base-url line"},
      {"base-url: http://u/\nversion 2\n", "line 2: expected \"name: value\""},
      {"base-url: http://u/\nversion: 1\nversion: 2\nfile: a\n", "line 3: \"version\" is given twice"},
      {"base-url: http://u/\nfile: a\nmessage: a } b\n", "line 3: a message cannot hold \"}\""},
      {"base-url: http://u/\nfile: a\nversion: 1\t2\n", "line 3: a value cannot hold a tab"},
      {"base-url: http://u/\nfile: a\nurl: x\n", "line 3: unknown name \"url\""},
      {"base-url: http://u/\nfile: = x\n", "line 2: a file needs a path"},
      {"base-url: http://u/\nfile: a\ndate:\n", "line 3: \"date\" has no value"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseReleaseDescription(c.text, error).has_value()) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n" << error;
  }
}

// A value that holds one of the reader's keys would be read differently.
TEST(ReleaseDescription, NamesWhatTheEngineWouldMisread) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"base-url: http://u/\nfile: a\nmessage: see #url1=http://evil/x\n", "would not read file 1"},
      {"base-url: http://u/\nfile: a\nmessage: #method=2\nmethod: 0\n", "\"#method\" as \"2}\" instead of \"0\""},
      {"base-url: http://u/\nfile: a\nmessage: #method=2\n", "\"#method\" as \"2}\" instead of \"\""},
      {"base-url: http://u/\nfile: a\nfile: A\n", "would not read file 2"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto description = ParseReleaseDescription(c.text, error);
    ASSERT_TRUE(description.has_value()) << error;
    EXPECT_NE(MisreadByTheEngine(*description, InfoFileText(*description)).find(c.error), std::string::npos)
        << c.text << "\n" << MisreadByTheEngine(*description, InfoFileText(*description));
  }
}

TEST(LocalReleaseFile, FindsTheFileBelowTheBaseUrlOrByItsName) {
  const std::optional<std::string> base = "http://u.test/2.1/";
  const struct {
    const char* url;
    std::optional<std::string> base;
    const char* local;  // empty: refused
  } cases[] = {
      {"http://u.test/2.1/Trevalle.exe", base, "F/Trevalle.exe"},
      {"http://u.test/2.1/fonts/My%20Sans.ttf?v=2", base, "F/fonts/My Sans.ttf"},
      {"http://u.test/2.1//x.zip#part", base, "F/x.zip"},
      {"http://u.test/2.1/fonts/Sans.ttf", std::nullopt, "F/Sans.ttf"},
      {"readme.txt", std::nullopt, "F/readme.txt"},
      {"http://u.test/100%25.zip", std::nullopt, "F/100%.zip"},
      {"http://u.test/2.2/Trevalle.exe", base, ""},
      {"http://u.test/2.1/", base, ""},
      {"http://u.test/2.1/a/../../x", base, ""},
      {"http://u.test/2.1/%2e%2e/x", base, ""},
      {"http://u.test/dir/", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto local = LocalReleaseFile(c.url, "F", c.base, error);
    EXPECT_EQ(local.value_or(""), c.local) << c.url << " " << error;
    EXPECT_EQ(error.empty(), *c.local != '\0') << c.url;
  }
}

}  // namespace
}  // namespace trevalle::publish

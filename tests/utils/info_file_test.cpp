#include "utils/info_file.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(GetInfoValue, FindsKeysByTextSearchWithTheFormatsCuts) {
  const struct {
    const char* text;
    const char* key;
    bool braced;
    const char* value;
  } cases[] = {
      {"#version=1.2\r\n", "#version", false, "1.2"},
      {"x\r\n#VERSION=1.2\r\n", "#version", false, "1.2"},      // key without regard to case
      {"#version=Ab C \r\n", "#version", false, "Ab C "},        // value keeps case and blanks
      {"#version = 1.2\r\n", "#version", false, ""},             // blank before "=": another key
      {"#version=1.2\tx\r\n", "#version", false, "1.2"},         // ends at a tab
      {"#version=1.2\n", "#version", false, "1."},               // final LF only: one lost
      {"#version=1.2", "#version", false, "1"},                  // no final break: two lost
      {"#method=1", "#method", false, ""},                       // ... which can be all of it
      {"#version=1.2\r\n#version=9\r\n", "#version", false, "1.2"},  // first occurrence
      {"#message={Hello\r\nWorld}\r\n", "#message", true, "Hello\r\nWorld"},
      {"#message=Hello\r\n", "#message", true, ""},              // braces are required
      {"#message={Hello\r\n#url=x\r\n", "#message", true, "Hello\r\n#url=x"},  // no closing brace
      {"#message={}\r\n", "#message", true, ""},
      {"#version=\r\n", "#version", false, ""},
      {"", "#version", false, ""},
      {"#url=caf\xC3\xA9", "#url", false, "ca"},                 // the last two characters, not bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetInfoValue(c.text, c.key, c.braced), c.value) << c.text;
  }
}

TEST(LookupInfoValue, TellsWhereAndHowTheValueEnded) {
  const std::string text = "#message={Hi #url=x}\r\n#url=real\r\n";
  const InfoValue url = LookupInfoValue(text, "#url", false);
  EXPECT_EQ(url.value, "x}");  // found inside the message first
  EXPECT_EQ(url.keyAt, 13u);
  EXPECT_TRUE(url.terminated);
  const InfoValue cut = LookupInfoValue("#method=123", "#method", false);
  EXPECT_TRUE(cut.found());
  EXPECT_FALSE(cut.terminated);
  EXPECT_EQ(cut.value, "1");
  EXPECT_FALSE(LookupInfoValue(text, "#date", false).found());
}

std::vector<std::string> FileLines(const std::string& text) {
  TkxStringList files;
  files.Add("left over from an earlier run");
  BuildFileList(text, files);
  return files.Strings();
}

using Lines = std::vector<std::string>;

TEST(BuildFileList, NumberedKeysContinueFromTheCountAlreadyFound) {
  const struct {
    const char* text;
    Lines lines;
  } cases[] = {
      {"#url1=a\r\n#url2=b\r\n#url4=d\r\n", {"a", "b"}},  // the gap ends the list
      {"#url=u\r\n#url1=a\r\n#url2=b\r\n", {"u", "b"}},   // one unnumbered: from 2
      {"#url0=z\r\n#url1=a\r\n#url2=b\r\n", {"z", "b"}},
      {"#url=u\r\n#url0=z\r\n#url2=b\r\n#url3=c\r\n", {"u", "z", "c"}},  // both: from 3
      {"#url=u\r\n#url0=U\r\n#url2=b\r\n", {"u", "b"}},   // same line held once, still from 2
      {"#url1=a\r\n#url01=x\r\n#url2=a\r\n#url3=c\r\n", {"a", "c"}},  // duplicate dropped
      {"#URL1=a\r\n#url2 =b\r\n", {"a"}},
      {"#url=http://h/f.zip=%current%f.zip\r\n", {"http://h/f.zip=%current%f.zip"}},
      {"#message={#url=inside}\r\n#url=real\r\n", {"inside}"}},
      {"nothing here\r\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(FileLines(c.text), c.lines) << c.text;
}

TEST(BuildFileList, ReportsEachKeyReadAndWhetherItsLineWasAdded) {
  TkxStringList files;
  const auto read = BuildFileList("#url=u\r\n#url0=U\r\n#url2=b\r\n", files);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].key, "#url");
  EXPECT_TRUE(read[0].added);
  EXPECT_EQ(read[1].key, "#url0");
  EXPECT_FALSE(read[1].added);
  EXPECT_EQ(read[1].index, 0);
  EXPECT_EQ(read[2].key, "#url2");
  EXPECT_EQ(read[2].index, 1);
}

TEST(UpgradeMethod, DecidedByTheFirstCharacterAlone) {
  const struct {
    const char* text;
    TkvUpgradeMethod method;
  } cases[] = {
      {"#method=1\r\n", umUseExternalSetup}, {"#method=2\r\n", umRedirectToURL},
      {"#method=0\r\n", umSelfUpgrade},      {"#method=21\r\n", umRedirectToURL},
      {"#method=x\r\n", umSelfUpgrade},      {"#method= 1\r\n", umSelfUpgrade},
      {"#method=1", umSelfUpgrade},          {"", umSelfUpgrade},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadUpgradeMethod(c.text), c.method) << c.text;
  EXPECT_EQ(ReadUpgradeMessage("#message={Line 1\r\nLine 2}\r\n"), "Line 1\r\nLine 2");
}

}  // namespace
}  // namespace trevalle

#include "dialogs/url_file_name.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(UrlFileName, IsTheLastSegmentOfThePath) {
  EXPECT_EQ(UrlFileName("http://host/downloads/corpupdates/Trevalle.zip"), "Trevalle.zip");
  EXPECT_EQ(UrlFileName("https://host:8080/a/setup.exe?user=x/y#part"), "setup.exe");
  EXPECT_EQ(UrlFileName("http://host/dir/"), "");
  EXPECT_EQ(UrlFileName("http://host"), "");
  EXPECT_EQ(UrlFileName("http://host?x=/a"), "");
  EXPECT_EQ(UrlFileName("file://C:\\updates\\info.inf"), "info.inf");
  EXPECT_EQ(UrlFileName("plain.txt"), "plain.txt");
}

}  // namespace
}  // namespace trevalle

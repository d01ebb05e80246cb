#include "utils/url.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(FileNameFromURL, IsTheLastSegmentWithoutHostQueryOrFragment) {
  const struct {
    const char* url;
    const char* name;
  } cases[] = {
      {"http://example.test/files/setup.exe", "setup.exe"},
      {"http://example.test/files/", ""},
      {"http://example.test/get.php?name=a.zip", "get.php"},
      {"http://example.test/get?f=dir/a.zip", "a.zip"},
      {"https://host:8080/a/setup.exe#part", "setup.exe"},
      {"http://user:pw@host:8080/a%20b/setup%2Eexe?x=1", "setup%2Eexe"},
      {"http://host", ""},
      {"http://host?x=1", ""},
      {"file://C:\\updates\\info.inf", "info.inf"},
      {"file:C:\\releases\\app.exe", "app.exe"},
      {"host:8080", "8080"},
      {"plain.txt", "plain.txt"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameFromURL(c.url), c.name) << c.url;
}

}  // namespace
}  // namespace trevalle

#include "utils/url.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(FileNameFromURL, TakesTheTextAfterTheLastSlashBackslashOrColon) {
  const struct {
    const char* url;
    const char* name;
  } cases[] = {
      {"http://example.test/files/setup.exe", "setup.exe"},
      {"http://example.test/files/", ""},
      {"http://example.test/get.php?name=a.zip", "get.php?name=a.zip"},
      {"http://example.test/get?f=dir/a.zip", "a.zip"},
      {"file:C:\\releases\\app.exe", "app.exe"},
      {"host:8080", "8080"},
      {"plain.txt", "plain.txt"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameFromURL(c.url), c.name) << c.url;
}

}  // namespace
}  // namespace trevalle

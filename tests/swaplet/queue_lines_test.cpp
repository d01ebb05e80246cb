#include "swaplet/queue_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevalle::swaplet {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  QueueLines reader(text.data(), text.size());
  const char* line = nullptr;
  std::size_t length = 0;
  while (reader.Next(line, length)) lines.emplace_back(line, length);
  return lines;
}

TEST(QueueLines, SplitsAtCrLfOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"C:\\a", {"C:\\a"}},
      {"C:\\a\r\n", {"C:\\a", ""}},
      {"C:\\a\r\nC:\\b", {"C:\\a", "C:\\b"}},
      {"C:\\a\r\n\r\nC:\\b\r\n", {"C:\\a", "", "C:\\b", ""}},
      {"C:\\a\nC:\\b\r", {"C:\\a\nC:\\b\r"}},
      {"C:\\a\r\r\nb", {"C:\\a\r", "b"}},
      {std::string("C:\\\xe4\0x\r\n", 8), {std::string("C:\\\xe4\0x", 6), ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LinesOf(c.text), c.lines);
  }
}

}  // namespace
}  // namespace trevalle::swaplet

#include "utils/win/resources.h"

#include <gtest/gtest.h>

namespace trevalle::win {
namespace {

TEST(ResourceBytes, GivesTheResourceByteExactOrNothing) {
  std::string payload;
  for (int i = 0; i < 256; ++i) payload += static_cast<char>(i);
  payload += std::string("\r\n\0KXUPG end", 12);
  EXPECT_EQ(ResourceBytes(GetModuleHandleW(nullptr), L"KXUPG", L"KXUPG"), payload);
  EXPECT_TRUE(ResourceBytes(GetModuleHandleW(nullptr), L"MISSING", L"KXUPG").empty());
  EXPECT_TRUE(ResourceBytes(GetModuleHandleW(nullptr), L"KXUPG", L"MISSING").empty());
}

}  // namespace
}  // namespace trevalle::win

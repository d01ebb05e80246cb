/*
 * Checks that SystemErrorText gives the system's message without a line break, or the decimal code
 * for an unknown error.
 */
#include "utils/win/system_error.h"

#include <wininet.h>

#include <gtest/gtest.h>

#include <cwctype>

namespace trevalle::win {
namespace {

TEST(SystemErrorText, UsesTheSystemsWordingWithoutLineBreak) {
  std::wstring text = SystemErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), L'\n');
  // Lower-casing lets the search below match however the system capitalises its message.
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
  EXPECT_NE(text.find(L"file"), std::wstring::npos);
}

TEST(SystemErrorText, UnknownCodeStillSaysSomething) {
  EXPECT_EQ(SystemErrorText(0x2FFFFFFF), L"error 805306367");
}

}  // namespace
}  // namespace trevalle::win

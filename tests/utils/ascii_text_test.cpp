#include "utils/ascii_text.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(AsciiText, CaseOfLettersOnlyAndTrimmedEnds) {
  // UTF-8 bytes ("é") and signs keep their value.
  EXPECT_EQ(AsciiLower("Setup-É.EXE"), "setup-É.exe");
  EXPECT_EQ(AsciiUpper("setup-é.exe"), "SETUP-é.EXE");
  EXPECT_TRUE(SameIgnoringAsciiCase("Trevalle.EXE", "trevalle.exe"));
  EXPECT_FALSE(SameIgnoringAsciiCase("Trevalle.exe", "Trevalle.ex"));
  EXPECT_FALSE(SameIgnoringAsciiCase("é", "É"));
  EXPECT_EQ(Trimmed(" \t\r\n key = value \x01\r\n"), "key = value");
  EXPECT_EQ(Trimmed(" \t "), "");
}

}  // namespace
}  // namespace trevalle

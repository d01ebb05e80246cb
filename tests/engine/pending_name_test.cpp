#include "engine/pending_name.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(PendingName, OnlyLowerCaseExeEndingMakesAPendingExecutable) {
  struct Case {
    const char* local;
    const char* pending;
  } cases[] = {
      {R"(C:\Temp\Trevalle.exe)", R"(C:\Temp\Trevalle.exe.ueTMP)"},
      {R"(C:\App\lib.dll)", R"(C:\App\lib.dll.uTMP)"},
      {R"(C:\App\SETUP.EXE)", R"(C:\App\SETUP.EXE.uTMP)"},   // Swaplet looks for "exe" only
      {R"(C:\App\Tool.Exe)", R"(C:\App\Tool.Exe.uTMP)"},
      {R"(C:\App\notexe)", R"(C:\App\notexe.ueTMP)"},        // the last three characters decide
      {"ex", "ex.uTMP"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PendingFileName(c.local), c.pending) << c.local;
    EXPECT_EQ(WithoutPendingSuffix(PendingFileName(c.local)), c.local) << c.local;
  }
}

TEST(PendingName, NameWithoutSuffixStaysAsItIs) {
  EXPECT_EQ(WithoutPendingSuffix(R"(C:\App\lib.dll)"), R"(C:\App\lib.dll)");
  EXPECT_EQ(WithoutPendingSuffix(".uTMP"), "");
}

}  // namespace
}  // namespace trevalle

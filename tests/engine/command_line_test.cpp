#include "engine/command_line.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(CommandLineArgument, FirstArgumentAsTheRestartedProgramSeesIt) {
  struct Case {
    const char* commandLine;
    const char* first;
  } cases[] = {
      {R"("C:\Program Files\Trevalle\Trevalle.exe" /afterupgrade)", "/afterupgrade"},  // Swaplet's restart
      {R"(C:\Trevalle\Trevalle.exe /afterupgrade extra)", "/afterupgrade"},
      {R"(Trevalle.exe "/after upgrade")", "/after upgrade"},
      {R"(Trevalle.exe /after"upgrade")", "/afterupgrade"},
      {R"(Trevalle.exe "" /afterupgrade)", "/afterupgrade"},  // an empty quoted argument vanishes
      {R"("C:\Trevalle\Trevalle.exe"  )", ""},                // RestartParams of one blank
      {"Trevalle.exe", ""},
      {"Trevalle.exe\t/x", "/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandLineArgument(c.commandLine, 1), c.first) << c.commandLine;
  EXPECT_EQ(CommandLineArgument(R"("C:\a b\T.exe" x)", 0), R"(C:\a b\T.exe)");
  EXPECT_EQ(CommandLineArgument("T.exe a b", 2), "b");
  EXPECT_EQ(CommandLineArgument("T.exe a b", 3), "");
}

}  // namespace
}  // namespace trevalle

#include "engine/swaplet_command_line.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(SwapletCommandLine, DirectStartQuotesSwapletAndEndsWithParametersAndDigit) {
  const std::string temp = R"(C:\users\me\Temp\)";
  const std::string program = R"(C:\Program Files\Trevalle\Trevalle.exe)";
  const std::string swaplet = SwapletFileNameIn(temp, "Trevalle.exe");
  EXPECT_EQ(swaplet, R"(C:\users\me\Temp\Update Trevalle.exe)");
  EXPECT_EQ(EarlierSwapletFileNameIn(temp, "Trevalle.exe"), R"(C:\users\me\Temp\UpdateTrevalle.exe)");

  EXPECT_EQ(DirectSwapletCommandLine(swaplet, program, DefaultSwapletParameters("/afterupgrade", umSelfUpgrade)),
            R"("C:\users\me\Temp\Update Trevalle.exe" C:\Program Files\Trevalle\Trevalle.exe +/afterupgrade0)");
  // The elevated start passes the same text, with its leading blank, as parameters.
  EXPECT_EQ(SwapletArguments(program, DefaultSwapletParameters("/afterupgrade", umUseExternalSetup)),
            R"( C:\Program Files\Trevalle\Trevalle.exe +/afterupgrade1)");
}

TEST(SwapletCommandLine, ParametersAreRestartParamsFollowedByTheMethodDigit) {
  EXPECT_EQ(DefaultSwapletParameters("/afterupgrade", umSelfUpgrade), "/afterupgrade0");
  EXPECT_EQ(DefaultSwapletParameters("/afterupgrade", umUseExternalSetup), "/afterupgrade1");
  EXPECT_EQ(DefaultSwapletParameters(" ", umSelfUpgrade), " 0");  // an emptied RestartParams is one blank
  EXPECT_EQ(DefaultSwapletParameters("/a b", umSelfUpgrade), "/a b0");
}

}  // namespace
}  // namespace trevalle

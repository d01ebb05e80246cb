#include "engine/swaplet_command_line.h"

#include <gtest/gtest.h>

#include <memory>

#include "swaplet/arguments.h"

namespace trevalle {
namespace {

TEST(SwapletCommandLine, DirectStartQuotesSwapletAndTheProgramAndEndsWithParametersAndDigit) {
  const std::string temp = R"(C:\users\me\Temp\)";
  const std::string program = R"(C:\Program Files\Trevalle\Trevalle.exe)";
  const std::string swaplet = SwapletFileNameIn(temp, "Trevalle.exe");
  EXPECT_EQ(swaplet, R"(C:\users\me\Temp\Update Trevalle.exe)");
  EXPECT_EQ(EarlierSwapletFileNameIn(temp, "Trevalle.exe"), R"(C:\users\me\Temp\UpdateTrevalle.exe)");

  EXPECT_EQ(DirectSwapletCommandLine(swaplet, program, 4242, DefaultSwapletParameters("/afterupgrade", umSelfUpgrade)),
            R"("C:\users\me\Temp\Update Trevalle.exe" /pid=4242 "C:\Program Files\Trevalle\Trevalle.exe" +/afterupgrade0)");
  // The elevated start passes the same text, with its leading blank, as parameters.
  EXPECT_EQ(SwapletArguments(program, 7, DefaultSwapletParameters("/afterupgrade", umUseExternalSetup)),
            R"( /pid=7 "C:\Program Files\Trevalle\Trevalle.exe" +/afterupgrade1)");
}

// What the engine writes is what Swaplet reads: the program's path whole,
// "+" and runs of blanks included.
TEST(SwapletCommandLine, SwapletReadsBackWhatTheEngineWrites) {
  for (const std::string program : {R"(C:\Apps\C++  Tools\Trevalle.exe)", R"(C:\a+b\x.exe)", R"(D:\plain\T.exe)"}) {
    SCOPED_TRACE(program);
    const std::string line = DirectSwapletCommandLine(R"(C:\Temp\Update T.exe)", program, 99,
                                                      DefaultSwapletParameters("/after upgrade", umUseExternalSetup));
    const std::u16string wide(line.begin(), line.end());  // ASCII
    auto parsed = std::make_unique<swaplet::SwapletArguments<char16_t>>();
    ASSERT_TRUE(swaplet::ParseSwapletCommandLine(wide.c_str(), wide.size(), *parsed));
    EXPECT_EQ(std::u16string(parsed->targetPath), std::u16string(program.begin(), program.end()));
    EXPECT_EQ(std::u16string(parsed->restartParams), u"/after upgrade");
    EXPECT_EQ(parsed->processId, 99u);
    EXPECT_TRUE(parsed->setupMode);
  }
}

TEST(SwapletCommandLine, ParametersAreRestartParamsFollowedByTheMethodDigit) {
  EXPECT_EQ(DefaultSwapletParameters("/afterupgrade", umSelfUpgrade), "/afterupgrade0");
  EXPECT_EQ(DefaultSwapletParameters("/afterupgrade", umUseExternalSetup), "/afterupgrade1");
  EXPECT_EQ(DefaultSwapletParameters(" ", umSelfUpgrade), " 0");  // an emptied RestartParams is one blank
  EXPECT_EQ(DefaultSwapletParameters("/a b", umSelfUpgrade), "/a b0");
}

TEST(SwapletCommandLine, QueueIsUtf8AfterItsMarkerLine) {
  EXPECT_EQ(QueueText({"C:\\\xE7\xA8\x8B\xE5\xBA\x8F\\a.dat", "C:\\Temp\\T.exe.ueTMP"}),
            "#queue utf-8\r\nC:\\\xE7\xA8\x8B\xE5\xBA\x8F\\a.dat\r\nC:\\Temp\\T.exe.ueTMP\r\n");
}

}  // namespace
}  // namespace trevalle

// The hand-off after the last download: Swaplet's file and the queue file in
// the temporary folder, Swaplet's command line, and the elevated start that
// a limited token needs (which Wine never has: the starter says so here).
#include <gmock/gmock.h>

#include "engine/win/varnel.h"
#include "tests/engine/win/engine_test.h"
#include "tests/engine/win/event_log.h"
#include "tests/support/driver/driver.h"
#include "utils/win/app_paths.h"
#include "utils/win/wide.h"

namespace trevalle::win::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class HandOff : public EngineTest {
 protected:
  // One release file without a target (into the temporary folder) and one
  // with; runs the update until the engine has handed over.
  void RunUpdate(TkxVarnel& engine, EventLog& events, const std::function<void()>& whileHandingOff = [] {}) {
    Publish("Tool.exe", "MZ tool 2.0");
    Publish("data.dat", "data 2.0");
    PublishInfoFile({"#version=2.0", "#url=" + Url("Tool.exe"), "#url0=" + Url("data.dat") + "=" + app_.Folder() +
                                                                    "data.dat"});
    RunQuietlyUntil(engine, events, "OnDoOwnCloseAppMethod", whileHandingOff);
  }

  std::string SwapletPath() const { return temp_.Folder() + "Update " + fs::path(AppExePath()).filename().string(); }
};

TEST_F(HandOff, WritesSwapletAndTheQueueAndStartsSwapletDirectly) {
  TkxVarnel engine;
  Prepare(engine);
  EventLog events(engine);
  RunUpdate(engine, events);

  EXPECT_EQ(TkxVarnel::SwapletFileName(), SwapletPath());
  // Byte for byte the Swaplet of this build.
  EXPECT_EQ(test::ReadBytes(SwapletPath()), test::ReadBytes(test::FromUnixPath(SWAPLET_EXE_UNIX)));
  // Only the file with a target is listed; Swaplet finds "Tool.exe.ueTMP" by its suffix.
  EXPECT_EQ(test::ReadBytes(temp_.Path() / L"UpgraderQueue.txt"), app_.Folder() + "data.dat\r\n");
  EXPECT_EQ(test::ReadBytes(temp_.Path() / L"Tool.exe.ueTMP"), "MZ tool 2.0");
  EXPECT_THAT(starts_->direct, ElementsAre("\"" + SwapletPath() + "\" " + AppExePath() + " +/afterupgrade0"));
  EXPECT_THAT(starts_->elevated, IsEmpty());
}

TEST_F(HandOff, EmptiedRestartParamsAndTheSetupMethodGiveBlankAndDigit) {
  TkxVarnel engine;
  Prepare(engine);
  engine.SetRestartParams("");
  EventLog events(engine);
  Publish("setup.exe", "MZ setup");
  PublishInfoFile({"#version=2.0", "#url=" + Url("setup.exe"), "#method=1"});
  RunQuietlyUntil(engine, events, "OnDoOwnCloseAppMethod");
  EXPECT_THAT(starts_->direct, ElementsAre("\"" + SwapletPath() + "\" " + AppExePath() + " + 1"));
  // No file had a target: no queue file.
  EXPECT_FALSE(fs::exists(temp_.Path() / L"UpgraderQueue.txt"));
}

TEST_F(HandOff, LimitedTokenStartsSwapletThroughTheElevationPrompt) {
  // The real shell execution with the verb "runas", of a probe that logs
  // the parameters it got in Swaplet's place.
  class ProbeInSwapletsPlace : public SwapletStarter {
   public:
    bool NeedsElevation() const override { return true; }
    ElevatedStart StartElevated(const std::string&, const std::string& parameters) const override {
      return SwapletStarter::StartElevated(Narrow(test::FromUnixPath(PROBE_EXE_UNIX).wstring()), parameters);
    }
  };
  const fs::path log = temp_.Path() / L"probe.log";
  SetEnvironmentVariableW(L"PROBE_LOG", log.c_str());
  TkxVarnel engine;
  Prepare(engine);
  engine.SetSwapletStarter(std::make_unique<ProbeInSwapletsPlace>());
  EventLog events(engine);
  RunUpdate(engine, events);
  ASSERT_TRUE(test::WaitUntil([&] { return test::ReadBytes(log).find("exit\t") != std::string::npos; }));
  SetEnvironmentVariableW(L"PROBE_LOG", nullptr);
  EXPECT_THAT(test::ReadBytes(log), HasSubstr(" " + AppExePath() + " +/afterupgrade0\r\n"));
  EXPECT_THAT(events.Names(), ::testing::Not(::testing::Contains("OnAborted")));
}

TEST_F(HandOff, RefusedElevationPromptAbortsAndSaysSoBeforeClosing) {
  starts_->elevate = true;
  starts_->refusePrompt = true;
  TkxVarnel engine;
  Prepare(engine);
  EventLog events(engine);
  std::vector<std::wstring> notices;
  RunUpdate(engine, events, [&] {
    for (int i = 0; i < 3; ++i) {
      HWND notice = test::WaitForWindow(L"TrevalleForm", L"Trevalle");
      ASSERT_TRUE(notice);
      std::wstring text;
      for (const test::ChildInfo& child : test::ChildrenOf(notice)) {
        if (child.visible && child.className == L"Static") text += child.text;
      }
      notices.push_back(text);
      test::Click(test::FindChild(notice, L"Button", L"Close"));
      ASSERT_TRUE(test::WaitUntilGone(notice));
    }
  });
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_THAT(notices[0], HasSubstr(L"ShellExecuteEx"));
  EXPECT_THAT(notices[1], HasSubstr(L"ShellExecuteEx returned hProcess=0"));
  EXPECT_THAT(notices[2], HasSubstr(L"GetExitCodeProcess"));
  EXPECT_THAT(starts_->elevated,
              ElementsAre(std::pair{SwapletPath(), " " + AppExePath() + " +/afterupgrade0"}));
  // Nothing of the update is left in the temporary folder, and the program
  // still closes.
  EXPECT_FALSE(fs::exists(SwapletPath()));
  EXPECT_FALSE(fs::exists(temp_.Path() / L"Tool.exe.ueTMP"));
  const std::vector<std::string> names = events.Names();
  EXPECT_EQ(std::ranges::count(names, "OnAborted"), 1);
  EXPECT_EQ(names.back(), "OnDoOwnCloseAppMethod");
}

}  // namespace
}  // namespace trevalle::win::testing

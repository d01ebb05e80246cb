// What the engine trusts: a signed info file under its key (unless told
// to take unsigned ones), and in the temporary folder at the hand-off only
// the pending files it has checked.
#include <gmock/gmock.h>

#include "engine/win/varnel.h"
#include "tests/engine/win/engine_test.h"
#include "tests/engine/win/event_log.h"
#include "tests/support/driver/driver.h"

namespace trevalle::win::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;
using ::testing::StartsWith;
namespace fs = std::filesystem;

using SignedRun = EngineTest;

TEST_F(SignedRun, UnsignedInfoFileOffersNothingUnlessSignaturesAreOff) {
  PublishUnsignedInfoFile({"#version=2.0", "#url=" + Url("new.dat")});
  TkxVarnel engine;
  Prepare(engine);
  engine.ShowMessages = TkxVarnelShowMessages{};
  const EventLog events(engine);
  bool available = true;
  test::DriveWhile([&] { available = engine.CheckUpdate(true); }, [] {});
  EXPECT_FALSE(available);
  ASSERT_THAT(events.Entries(), SizeIs(1));
  EXPECT_THAT(events.Entries()[0], StartsWith("OnVerificationFailed "));
  EXPECT_GT(events.Entries()[0].size(), std::string("OnVerificationFailed ").size());

  engine.RequireSignature = false;
  test::DriveWhile([&] { available = engine.CheckUpdate(true); }, [] {});
  EXPECT_TRUE(available);
  EXPECT_EQ(events.Names().back(), "OnBeginUpgrade");
}

TEST_F(SignedRun, OnlyCheckedPendingFilesStayForSwaplet) {
  // Left by some earlier run, or put there by somebody else: Swaplet would
  // install every pending executable it finds.
  test::WriteBytes(temp_.Path() / L"Intruder.exe.ueTMP", "MZ intruder");
  test::WriteBytes(temp_.Path() / L"old.dat.uTMP", "old");
  Publish("Tool.exe", "MZ tool 2.0");
  PublishInfoFile({"#version=2.0", "#url=" + Url("Tool.exe")});
  TkxVarnel engine;
  Prepare(engine);
  engine.ShowMessages = TkxVarnelShowMessages{};
  engine.Wizard.Enabled = false;
  EventLog events(engine);
  test::DriveWhile([&] { engine.CheckUpdate(false); },
                   [&] { ASSERT_TRUE(test::WaitUntil([&] { return events.Has("OnDoOwnCloseAppMethod"); })); });

  EXPECT_THAT(starts_->direct, SizeIs(1));
  EXPECT_EQ(test::ReadBytes(temp_.Path() / L"Tool.exe.ueTMP"), "MZ tool 2.0");
  EXPECT_FALSE(fs::exists(temp_.Path() / L"Intruder.exe.ueTMP"));
  EXPECT_FALSE(fs::exists(temp_.Path() / L"old.dat.uTMP"));
}

}  // namespace
}  // namespace trevalle::win::testing

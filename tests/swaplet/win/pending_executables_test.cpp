// Pending executables in the temporary folder: the old file goes to the
// backup folder, the new one takes its place; the first one whose name ends
// in lower-case "exe" stands in for the target unless the target's own
// pending executable is there.
#include <gtest/gtest.h>

#include "tests/swaplet/win/scene.h"

namespace trevalle::swaplet::test {
namespace {

std::wstring RunFor(const Scene& scene, const std::wstring& program) {
  EXPECT_EQ(scene.RunSwaplet(L" \"" + program + L"\" +/afterupgrade0"), 0u);
  return scene.App() + L"probe Update Backup\\";
}

TEST(SwapletPendingExecutables, LowerCaseExeStandsInForTheTargetOtherCasesKeepTheirNames) {
  Scene scene(L"stand-in");
  const std::wstring program = scene.App() + L"probe.exe";
  WriteFileBytes(program, ProbeBytes("1"));
  WriteFileBytes(scene.App() + L"TOOL.EXE", "old tool");
  WriteFileBytes(scene.Temp() + L"other.exe.ueTMP", ProbeBytes("other"));
  WriteFileBytes(scene.Temp() + L"TOOL.EXE.ueTMP", "new tool");
  WriteFileBytes(scene.Temp() + L"helper.Exe.ueTMP", "new helper");
  // An older backup of the same name is replaced.
  CreateDirectoryW((scene.App() + L"probe Update Backup").c_str(), nullptr);
  WriteFileBytes(scene.App() + L"probe Update Backup\\probe.exe", "stale backup");

  const std::wstring backup = RunFor(scene, program);

  EXPECT_EQ(ReadFileBytes(program), ProbeBytes("other"));
  EXPECT_FALSE(Exists(scene.App() + L"other.exe"));
  EXPECT_EQ(ReadFileBytes(scene.App() + L"TOOL.EXE"), "new tool");
  EXPECT_EQ(ReadFileBytes(scene.App() + L"helper.Exe"), "new helper");
  EXPECT_EQ(ReadFileBytes(backup + L"probe.exe"), ProbeBytes("1"));
  EXPECT_EQ(ReadFileBytes(backup + L"TOOL.EXE"), "old tool");
  EXPECT_FALSE(Exists(backup + L"helper.Exe")) << "nothing to back up";
  for (const wchar_t* name : {L"other.exe.ueTMP", L"TOOL.EXE.ueTMP", L"helper.Exe.ueTMP"})
    EXPECT_FALSE(Exists(scene.Temp() + name));
  auto log = scene.WaitForProbeLog(2);
  ASSERT_EQ(log.size(), 2u) << "one start and its exit";
  EXPECT_EQ(log[0].version, "other");
}

TEST(SwapletPendingExecutables, TargetsOwnPendingExecutableKeepsEveryNameAsItIs) {
  Scene scene(L"own-pending");
  const std::wstring program = scene.App() + L"probe.exe";
  WriteFileBytes(program, ProbeBytes("1"));
  WriteFileBytes(scene.Temp() + L"probe.exe.ueTMP", ProbeBytes("2"));
  WriteFileBytes(scene.Temp() + L"other.exe.ueTMP", "other");

  const std::wstring backup = RunFor(scene, program);

  EXPECT_EQ(ReadFileBytes(program), ProbeBytes("2"));
  EXPECT_EQ(ReadFileBytes(scene.App() + L"other.exe"), "other");
  EXPECT_EQ(ReadFileBytes(backup + L"probe.exe"), ProbeBytes("1"));
}

TEST(SwapletPendingExecutables, ShortTargetNameGivesBackupFolderOfTheSuffixAlone) {
  Scene scene(L"short-name");
  const std::wstring target = scene.App() + L"p.ex";
  WriteFileBytes(target, "old target");
  WriteFileBytes(scene.Temp() + L"new.exe.ueTMP", "new target");

  EXPECT_EQ(scene.RunSwaplet(L" \"" + target + L"\" +/afterupgrade0"), 0u);

  EXPECT_EQ(ReadFileBytes(target), "new target");
  EXPECT_EQ(ReadFileBytes(scene.App() + L" Update Backup\\p.ex"), "old target");
}

TEST(SwapletPendingExecutables, MissingTargetIsPlacedUnderItsNameAndStarted) {
  Scene scene(L"missing-target");
  const std::wstring program = scene.App() + L"probe.exe";
  WriteFileBytes(scene.Temp() + L"probe.exe.ueTMP", ProbeBytes("2"));

  EXPECT_EQ(scene.RunSwaplet(L" \"" + program + L"\" +/afterupgrade0"), 0u);

  EXPECT_EQ(ReadFileBytes(program), ProbeBytes("2"));
  auto log = scene.WaitForProbeLog(2);
  ASSERT_EQ(log.size(), 2u) << "one start and its exit";
  EXPECT_EQ(log[0].version, "2");
}

}  // namespace
}  // namespace trevalle::swaplet::test

// A swap is all or nothing: when any of its steps fails, every file is put
// back as it was, the new release is dropped, and the old program is started
// with "/updatefailed", the reason waiting beside it. Undo never loses a
// copy: what it cannot put back yet stays, with the journal, for the next
// start.
#include <gtest/gtest.h>

#include <thread>

#include "tests/swaplet/win/scene.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::swaplet::test {
namespace {

using trevalle::win::Narrow;

const wchar_t kFontsKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
// This Wine reports no font description: the value is named by the kind.
const wchar_t kFontValue[] = L" (TrueType)";

std::wstring FontsFolder() {
  wchar_t windows[MAX_PATH];
  GetWindowsDirectoryW(windows, MAX_PATH);
  return std::wstring(windows) + L"\\Fonts\\";
}

std::wstring FontValue() {
  wchar_t data[MAX_PATH] = {};
  DWORD size = sizeof(data);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kFontsKey, kFontValue, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
    return L"<none>";
  return data;
}

void SetFontValue(const wchar_t* data) {
  RegSetKeyValueW(HKEY_LOCAL_MACHINE, kFontsKey, kFontValue, REG_SZ, data,
                  static_cast<DWORD>((wcslen(data) + 1) * sizeof(wchar_t)));
}

void CleanFonts() {
  RemoveFontResourceW(L"SwapletFnt.TTF");
  DeleteFileW((FontsFolder() + L"SwapletFnt.TTF").c_str());
  RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kFontsKey, kFontValue);
}

// An installed release 1 and, waiting for Swaplet, release 2, signed: the
// program and a helper from the hand-off folder, a read-only hidden file
// that is replaced, a file in a sub-folder, a file that is new, and a font
// whose registry value exists already.
class Release {
 public:
  // The steps that change the disk: one to stage each of the six, two for
  // each file replaced (the program and three more), one for the new file,
  // three for the font.
  static constexpr int kSteps = 6 + 2 * 4 + 1 + 3;

  explicit Release(const std::wstring& name) : scene_(name), program_(scene_.App() + L"probe.exe") {
    const std::wstring app = scene_.App();
    WriteFileBytes(program_, ProbeBytes("1"));
    WriteFileBytes(app + L"Helper.exe", "old helper");
    WriteFileBytes(app + L"data.txt", "old data");
    SetFileAttributesW((app + L"data.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    CreateDirectoryW((app + L"sub").c_str(), nullptr);
    WriteFileBytes(app + L"sub\\lib.dat", "old lib");
    CreateDirectoryW((app + L"probe Update Backup").c_str(), nullptr);
    WriteFileBytes(app + L"probe Update Backup\\probe.exe", "older backup");
    SetFontValue(L"earlier.ttf");
    installed_ = Snapshot(scene_.App().substr(0, app.size() - 1));

    const std::wstring handOff = scene_.HandOff();
    const std::wstring fonts = handOff + L"Updater FONTS\\";
    scene_.Publish("r/probe.exe", ProbeBytes("2"));
    scene_.Publish("r/Helper.exe", "new helper");
    for (const char* file : {"data.txt", "lib.dat", "added.txt"}) scene_.Publish(std::string("r/") + file, std::string("new ") + file);
    scene_.Publish("r/SwapletFnt.TTF", ReadFileBytes(TestFontFile()));
    scene_.WriteSignedRelease(
        "#version=2\r\n#url=http://h/r/probe.exe\r\n#url0=http://h/r/Helper.exe\r\n"
        "#url3=http://h/r/data.txt=%current%data.txt\r\n#url4=http://h/r/lib.dat=%current%sub\\lib.dat\r\n"
        "#url5=http://h/r/added.txt=%current%added.txt\r\n#url6=http://h/r/SwapletFnt.TTF=%fonts%SwapletFnt.TTF\r\n");
    WriteFileBytes(handOff + L"probe.exe.ueTMP", ProbeBytes("2"));
    WriteFileBytes(handOff + L"Helper.exe.ueTMP", "new helper");
    WriteFileBytes(app + L"data.txt.uTMP", "new data.txt");
    WriteFileBytes(app + L"sub\\lib.dat.uTMP", "new lib.dat");
    WriteFileBytes(app + L"added.txt.uTMP", "new added.txt");
    CreateDirectoryW(fonts.c_str(), nullptr);
    CopyFileW(TestFontFile().c_str(), (fonts + L"SwapletFnt.TTF.uTMP").c_str(), FALSE);
    scene_.WriteQueue({handOff + L"probe.exe.ueTMP", handOff + L"Helper.exe.ueTMP", app + L"data.txt",
                       app + L"sub\\lib.dat", app + L"added.txt", fonts + L"SwapletFnt.TTF"},
                      true);
  }

  Scene& scene() { return scene_; }
  const std::wstring& program() const { return program_; }
  std::wstring Journal() const { return scene_.Backup() + L"Swaplet journal.txt"; }
  std::wstring FailureNote() const { return scene_.Backup() + L"Swaplet failure.txt"; }

  // The program's folder (but for the reason beside it), the fonts and the
  // hand-off are as before the swap.
  void ExpectUnchanged() const {
    EXPECT_FALSE(ReadFileBytes(FailureNote()).empty()) << "the program finds the reason";
    auto folder = Snapshot(scene_.App().substr(0, scene_.App().size() - 1));
    folder.erase(L"probe Update Backup\\Swaplet failure.txt");
    EXPECT_TRUE(folder == installed_) << "the program's folder differs from release 1:" << Differences(installed_, folder);
    EXPECT_FALSE(Exists(FontsFolder() + L"SwapletFnt.TTF"));
    EXPECT_EQ(FontValue(), L"earlier.ttf");
    for (const wchar_t* name : {L"probe.exe.ueTMP", L"Helper.exe.ueTMP", L"UpgraderQueue.txt", L"UpgraderRelease.inf",
                                L"Updater FONTS"})
      EXPECT_FALSE(Exists(scene_.HandOff() + name)) << Narrow(name);
  }

  // The new release is in place, wholly.
  void ExpectInstalled() const {
    const std::wstring app = scene_.App();
    EXPECT_EQ(ReadFileBytes(program_), ProbeBytes("2"));
    EXPECT_EQ(ReadFileBytes(app + L"data.txt"), "new data.txt");
    EXPECT_EQ(ReadFileBytes(app + L"sub\\lib.dat"), "new lib.dat");
    EXPECT_EQ(ReadFileBytes(app + L"added.txt"), "new added.txt");
    EXPECT_EQ(ReadFileBytes(scene_.Backup() + L"probe.exe"), ProbeBytes("1"));
    EXPECT_EQ(ReadFileBytes(scene_.Backup() + L"Helper.exe"), "old helper");
    EXPECT_EQ(FontValue(), L"SwapletFnt.TTF");
    for (const auto& [path, state] : Snapshot(app.substr(0, app.size() - 1))) {
      EXPECT_FALSE(path.ends_with(L".uOLD") || path.ends_with(L".uNEW") || path.ends_with(L".uTMP")) << Narrow(path);
    }
    EXPECT_FALSE(Exists(Journal()));
    EXPECT_FALSE(Exists(FailureNote()));
  }

  // The starts of the program after Swaplet, with their command lines.
  std::vector<std::string> Restarts(size_t expected = 1) const {
    std::vector<std::string> lines;
    for (const ProbeRecord& record : scene_.WaitForProbeLog(2 * expected))
      if (record.event == "start") lines.push_back(record.commandLine);
    return lines;
  }
  std::string Restarted(const std::string& arguments) const { return "\"" + Narrow(program_) + "\" " + arguments; }

  // Swaplet ended at once before the last step (the font's), as a crash or
  // a power loss would end it: every other file is in place, the journal
  // waits for the next start.
  void InterruptBeforeTheLastStep() {
    scene_.SetVariable(L"TREVALLE_SWAPLET_FAULT", L"stop:" + std::to_wstring(kSteps));
    EXPECT_EQ(scene_.RunSwaplet(Scene::Arguments(program_), SwapletFaultsExe()), 9u);
    scene_.SetVariable(L"TREVALLE_SWAPLET_FAULT", L"");
  }

 private:
  Scene scene_;
  std::wstring program_;
  std::map<std::wstring, FileState> installed_;
};

class SwapletTransaction : public testing::Test {
 protected:
  void SetUp() override { CleanFonts(); }
  void TearDown() override { CleanFonts(); }
};

TEST_F(SwapletTransaction, FailureAtEachStepLeavesTheFolderAsBefore) {
  for (int step = 1; step <= Release::kSteps; ++step) {
    SCOPED_TRACE("failing step " + std::to_string(step));
    Release release(L"fail-" + std::to_wstring(step));
    release.scene().SetVariable(L"TREVALLE_SWAPLET_FAULT", L"fail:" + std::to_wstring(step));
    EXPECT_EQ(release.scene().RunSwaplet(Scene::Arguments(release.program()), SwapletFaultsExe()), 0u);
    EXPECT_EQ(release.Restarts(), std::vector<std::string>{release.Restarted("/updatefailed /afterupgrade")});
    release.ExpectUnchanged();
    const std::string reason = ReadFileBytes(release.FailureNote());
    EXPECT_NE(reason.find(':'), std::string::npos) << "the reason names the step and the file: " << reason;
    CleanFonts();
  }

  // One step more than there are: the whole release is installed.
  Release release(L"fail-none");
  release.scene().SetVariable(L"TREVALLE_SWAPLET_FAULT", L"fail:" + std::to_wstring(Release::kSteps + 1));
  EXPECT_EQ(release.scene().RunSwaplet(Scene::Arguments(release.program()), SwapletFaultsExe()), 0u);
  EXPECT_EQ(release.Restarts(), std::vector<std::string>{release.Restarted("/afterupgrade")});
  release.ExpectInstalled();
}

// With real files held open by another program, the way a virus scanner
// holds a fresh file: the undo needs no help from the seam.
TEST_F(SwapletTransaction, FileHeldOpenByAnotherProgramUndoesTheSwap) {
  struct Case {
    const wchar_t* name;
    std::wstring (*held)(const Scene& scene);
  };
  const Case cases[] = {
      {L"pending-executable", [](const Scene& scene) { return scene.HandOff() + L"Helper.exe.ueTMP"; }},
      {L"replaced-file", [](const Scene& scene) { return scene.App() + L"sub\\lib.dat"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    Release release(c.name);
    {
      trevalle::win::FileHandle open(CreateFileW(c.held(release.scene()).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                 nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(open.valid());
      EXPECT_EQ(release.scene().RunSwaplet(Scene::Arguments(release.program())), 0u);
      EXPECT_EQ(release.Restarts(), std::vector<std::string>{release.Restarted("/updatefailed /afterupgrade")});
    }
    // The pending file that was held open stays (nothing could delete it);
    // it is not ours to count.
    DeleteFileW((release.scene().HandOff() + L"Helper.exe.ueTMP").c_str());
    release.ExpectUnchanged();
    CleanFonts();
  }
}

// Copies a swap of another time left beside a file (a library still loaded
// when that swap committed) are never taken for this swap's.
TEST_F(SwapletTransaction, StaleKeptCopiesAreNeverPutBack) {
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "failing" : "succeeding");
    Release release(fails ? L"stale-failing" : L"stale-succeeding");
    const std::wstring data = release.scene().App() + L"data.txt";
    WriteFileBytes(data + L".uOLD", "ancient");
    WriteFileBytes(data + L".0000000000000001.uOLD", "ancient");
    // The last step: everything was in place when it failed.
    release.scene().SetVariable(L"TREVALLE_SWAPLET_FAULT", fails ? L"fail:" + std::to_wstring(Release::kSteps) : L"");
    EXPECT_EQ(release.scene().RunSwaplet(Scene::Arguments(release.program()), SwapletFaultsExe()), 0u);
    EXPECT_EQ(ReadFileBytes(data), fails ? "old data" : "new data.txt");
    EXPECT_EQ(ReadFileBytes(data + L".uOLD"), "ancient");
    EXPECT_EQ(ReadFileBytes(data + L".0000000000000001.uOLD"), "ancient");
    EXPECT_EQ(release.Restarts().size(), 1u);
    CleanFonts();
  }
}

// A swap ended at once after its first files were in place, then started
// again: undo puts back what it can; a file another program holds stays
// new only until that program lets go, its old copy kept meanwhile, and the
// journal (even one made read-only) goes only once all is back.
TEST_F(SwapletTransaction, InterruptedSwapIsUndoneThoughAFileIsHeldOrTheJournalIsReadOnly) {
  struct Case {
    const wchar_t* name;
    DWORD holdMilliseconds;  // how long the new data.txt is held open at the next start
    bool readOnlyJournal;
  };
  const Case cases[] = {
      {L"held-briefly", 1500, false},
      {L"read-only-journal", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    Release release(c.name);
    Scene& scene = release.scene();
    const std::wstring data = scene.App() + L"data.txt";
    release.InterruptBeforeTheLastStep();
    ASSERT_EQ(ReadFileBytes(data), "new data.txt");
    ASSERT_TRUE(Exists(release.Journal()));
    if (c.readOnlyJournal) SetFileAttributesW(release.Journal().c_str(), FILE_ATTRIBUTE_READONLY);
    trevalle::win::FileHandle held(CreateFileW(data.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                               nullptr));
    if (c.holdMilliseconds == 0) held.reset();
    std::thread letGo([&] {
      Sleep(c.holdMilliseconds);
      held.reset();
    });
    EXPECT_EQ(scene.RunSwaplet(Scene::Arguments(release.program())), 0u);
    letGo.join();
    EXPECT_EQ(release.Restarts(), std::vector<std::string>{release.Restarted("/updatefailed /afterupgrade")});
    EXPECT_FALSE(Exists(release.Journal()));
    release.ExpectUnchanged();
    CleanFonts();
  }
}

// Held for longer than undo waits: the old copy stays beside the file and
// the journal stays; the program is told, and the next start finishes.
TEST_F(SwapletTransaction, AFileHeldForLongKeepsItsOldCopyUntilTheNextStart) {
  Release release(L"held-long");
  Scene& scene = release.scene();
  const std::wstring data = scene.App() + L"data.txt";
  release.InterruptBeforeTheLastStep();
  {
    trevalle::win::FileHandle held(CreateFileW(data.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                               nullptr));
    EXPECT_EQ(scene.RunSwaplet(Scene::Arguments(release.program())), 0u);
    EXPECT_TRUE(Exists(release.Journal()));
    bool kept = false;
    for (const auto& [path, state] : Snapshot(scene.App().substr(0, scene.App().size() - 1)))
      kept = kept || (path.starts_with(L"data.txt.") && path.ends_with(L".uOLD") && state.bytes == "old data");
    EXPECT_TRUE(kept) << "the old data.txt is kept beside it";
  }
  EXPECT_EQ(scene.RunSwaplet(Scene::Arguments(release.program())), 0u);
  EXPECT_EQ(release.Restarts(2).size(), 2u);
  release.ExpectUnchanged();
}

// A folder of a target swapped for a junction between the interrupted run
// and the next start: nothing is undone through it (its item waits, with
// the journal), the rest is; once the folder is plain again, the next start
// puts the old release back whole.
TEST_F(SwapletTransaction, AFolderTurnedJunctionBeforeTheNextStartIsNotFollowed) {
  Release release(L"junction-between-runs");
  Scene& scene = release.scene();
  const std::wstring sub = scene.App() + L"sub";
  release.InterruptBeforeTheLastStep();
  ASSERT_EQ(ReadFileBytes(sub + L"\\lib.dat"), "new lib.dat");
  scene.SetVariable(L"TREVALLE_SWAPLET_REPARSE", sub);
  EXPECT_EQ(scene.RunSwaplet(Scene::Arguments(release.program()), SwapletFaultsExe()), 0u);
  EXPECT_EQ(ReadFileBytes(sub + L"\\lib.dat"), "new lib.dat") << "acted on through the junction";
  EXPECT_EQ(ReadFileBytes(scene.App() + L"data.txt"), "old data") << "the other items are undone";
  EXPECT_TRUE(Exists(release.Journal()));
  scene.SetVariable(L"TREVALLE_SWAPLET_REPARSE", L"");
  EXPECT_EQ(scene.RunSwaplet(Scene::Arguments(release.program())), 0u);
  EXPECT_EQ(release.Restarts(2).size(), 2u);
  // Nor was the pending file in it cleared through it; the engine's next
  // download there replaces it.
  EXPECT_TRUE(DeleteFileW((sub + L"\\lib.dat.uTMP").c_str()));
  release.ExpectUnchanged();
  CleanFonts();
}

}  // namespace
}  // namespace trevalle::swaplet::test

// Swaplet as an attacker meets it: whatever a user's own programs could have
// planted or changed in the hand-off makes Swaplet refuse, never act. For
// each case a sentinel folder outside the program stays byte for byte, and
// the program's folder holds exactly the old release (or the new one, where
// what was planted is simply not Swaplet's to use).
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <optional>

#include "tests/swaplet/win/scene.h"
#include "utils/win/wide.h"

namespace trevalle::swaplet::test {
namespace {

using trevalle::win::Narrow;
using trevalle::win::Widen;

// Release 1 installed, release 2 signed and handed over: the program, a
// data file beside it, and a font; a sentinel folder beside the program's.
class Hostile {
 public:
  explicit Hostile(const std::wstring& name) : scene_(name), program_(scene_.App() + L"probe.exe") {
    sentinel_ = scene_.App().substr(0, scene_.App().size() - 7) + L"sentinel\\";
    CreateDirectoryW(sentinel_.c_str(), nullptr);
    WriteFileBytes(sentinel_ + L"x.dll", "sentinel");
    WriteFileBytes(sentinel_ + L"x.dll.uTMP", "planted");
    WriteFileBytes(program_, ProbeBytes("1"));
    WriteFileBytes(scene_.App() + L"data.txt", "old data");
    sentinelBefore_ = Snapshot(sentinel_.substr(0, sentinel_.size() - 1));

    scene_.Publish("r/probe.exe", ProbeBytes("2"));
    scene_.Publish("r/data.txt", "new data");
    info_ = "#version=2\r\n#url=http://h/r/probe.exe=%current%probe.exe\r\n#url0=http://h/r/data.txt=%current%data.txt\r\n";
    WriteFileBytes(program_ + L".ueTMP", ProbeBytes("2"));
    WriteFileBytes(scene_.App() + L"data.txt.uTMP", "new data");
    queue_ = {program_, scene_.App() + L"data.txt"};
  }

  Scene& scene() { return scene_; }
  const std::wstring& program() const { return program_; }
  const std::wstring& sentinel() const { return sentinel_; }
  std::string& info() { return info_; }
  std::vector<std::wstring>& queue() { return queue_; }

  // Writes the hand-off as it stands, lets `tamper` change it, and runs
  // Swaplet on it; elevated, as if through the elevation prompt.
  void Run(bool elevated = false, const std::function<void(Hostile&)>& tamper = {},
           std::optional<std::int64_t> signedAt = std::nullopt) {
    installed_ = Snapshot(App());
    scene_.WriteSignedRelease(info_, signedAt);
    scene_.WriteQueue(queue_, true);
    if (tamper) tamper(*this);
    const std::wstring elevation = elevated ? L" /elevated" : L"";
    EXPECT_EQ(scene_.RunSwaplet(L" /pid=0" + elevation + L" \"" + program_ + L"\" +/afterupgrade0", SwapletFaultsExe()), 0u);
  }

  std::wstring App() const { return scene_.App().substr(0, scene_.App().size() - 1); }

  // The sentinel as it was; the program's folder old (and told so) or new.
  // What the swap keeps beside the program and pending files it would not
  // touch are not the release's.
  void Expect(bool refused, bool elevated = false) const {
    EXPECT_TRUE(Snapshot(sentinel_.substr(0, sentinel_.size() - 1)) == sentinelBefore_) << "the sentinel changed";
    const auto releaseFiles = [&](std::map<std::wstring, FileState> files) {
      std::erase_if(files, [](const auto& file) {
        return file.first.starts_with(L"probe Update Backup\\") || file.first.ends_with(L".uTMP") ||
               file.first.ends_with(L".ueTMP");
      });
      return files;
    };
    if (refused) {
      EXPECT_TRUE(releaseFiles(Snapshot(App())) == releaseFiles(installed_)) << "the program's folder is not release 1";
      // Elevated, the program is started again only with its user's own
      // token, which these cases give Swaplet none of.
      const auto log = scene_.WaitForProbeLog(elevated ? 0 : 1);
      if (!elevated) {
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].commandLine, "\"" + Narrow(program_) + "\" /updatefailed /afterupgrade");
      }
      std::string reason = ReadFileBytes(scene_.Backup() + L"Swaplet failure.txt");
      if (reason.empty()) reason = ReadFileBytes(scene_.HandOff() + L"Swaplet failure.txt");
      EXPECT_NE(reason.find("Refused"), std::string::npos) << reason;
    } else {
      EXPECT_EQ(ReadFileBytes(program_), ProbeBytes("2"));
      EXPECT_EQ(ReadFileBytes(scene_.App() + L"data.txt"), "new data");
    }
  }

 private:
  Scene scene_;
  std::wstring program_;
  std::wstring sentinel_;
  std::string info_;
  std::vector<std::wstring> queue_;
  std::map<std::wstring, FileState> installed_;
  std::map<std::wstring, FileState> sentinelBefore_;
};

TEST(SwapletHostile, WhatOthersCouldPlantOrChangeIsRefused) {
  struct Case {
    const wchar_t* name;
    std::function<void(Hostile&)> plant;   // before the hand-off is written
    std::function<void(Hostile&)> tamper;  // after
    bool elevated;
    bool refused;
  };
  const auto protectedProgram = [](Hostile& h) { h.scene().SetVariable(L"TREVALLE_SWAPLET_PROTECTED", L"1"); };
  // The program ran as administrator (or as a service): Swaplet inherits
  // its rights without the prompt.
  const auto runAsAdministrator = [](Hostile& h) { h.scene().SetVariable(L"TREVALLE_SWAPLET_RANK", L"above-user"); };
  const auto unsignedQueue = [](Hostile& h) {
    std::string queue = "#queue utf-8\r\n";
    for (const std::wstring& path : h.queue()) queue += Narrow(path) + "\r\n";
    WriteFileBytes(h.scene().HandOff() + L"UpgraderQueue.txt", queue);
  };
  const Case cases[] = {
      {L"as-handed-over", {}, {}, false, false},
      {L"as-handed-over-elevated", protectedProgram, {}, true, false},
      {L"queue-line-with-dot-dot",
       [](Hostile& h) { h.queue().push_back(h.scene().HandOff() + L"a/../../../sentinel/x.dll.ueTMP"); }, {}, false, true},
      {L"queue-line-elsewhere", [](Hostile& h) { h.queue().push_back(h.sentinel() + L"x.dll"); }, {}, false, true},
      {L"signed-target-with-dot-dot",
       [](Hostile& h) {
         h.scene().Publish("r/x.dll", "planted");
         h.info() += "#url3=http://h/r/x.dll=%current%..\\sentinel\\x.dll\r\n";
         h.queue().push_back(h.scene().App() + L"..\\sentinel\\x.dll");
       },
       {}, false, true},
      {L"signed-target-with-a-stream",
       [](Hostile& h) {
         h.scene().Publish("r/s.txt", "planted");
         h.info() += "#url3=http://h/r/s.txt=%current%data.txt:s\r\n";
         h.queue().push_back(h.scene().App() + L"data.txt:s");
       },
       {}, false, true},
      {L"font-not-signed",
       [](Hostile& h) {
         const std::wstring fonts = h.scene().HandOff() + L"Updater FONTS\\";
         CreateDirectoryW(fonts.c_str(), nullptr);
         WriteFileBytes(fonts + L"Planted.ttf.uTMP", "planted");
         h.queue().push_back(fonts + L"Planted.ttf");
       },
       {}, false, true},
      {L"pending-file-changed-after-it-was-checked", {},
       [](Hostile& h) { WriteFileBytes(h.scene().App() + L"data.txt.uTMP", "not what was signed"); }, false, true},
      {L"pending-file-grown-past-its-size", {},
       [](Hostile& h) { WriteFileBytes(h.scene().App() + L"data.txt.uTMP", "new data and more"); }, false, true},
      {L"release-changed-after-signing", {},
       [](Hostile& h) {
         const std::wstring copy = h.scene().HandOff() + L"UpgraderRelease.inf";
         std::string text = ReadFileBytes(copy);
         text.replace(text.find("#version=2"), 10, "#version=3");
         WriteFileBytes(copy, text);
       },
       false, true},
      {L"junction-on-the-way", [](Hostile& h) { h.scene().SetVariable(L"TREVALLE_SWAPLET_REPARSE", h.App()); }, {},
       false, true},
      {L"elevated-program-folder-users-can-change", {}, {}, true, true},
      {L"elevated-program-without-the-key",
       [&](Hostile& h) {
         protectedProgram(h);
         WriteFileBytes(h.program(), ProbeBytes("1", false));
       },
       {}, true, true},
      {L"elevated-release-not-signed", protectedProgram, unsignedQueue, true, true},
      {L"run-as-administrator",
       [&](Hostile& h) {
         protectedProgram(h);
         runAsAdministrator(h);
       },
       {}, false, false},
      {L"run-as-administrator-program-folder-users-can-change", runAsAdministrator, {}, false, true},
      {L"run-as-administrator-release-not-signed",
       [&](Hostile& h) {
         protectedProgram(h);
         runAsAdministrator(h);
       },
       unsignedQueue, false, true},
      // The failure note replaces what is planted in its place, never
      // writes through it.
      {L"failure-note-linked-to-a-file-elsewhere",
       [](Hostile& h) {
         CreateDirectoryW(h.scene().Backup().c_str(), nullptr);
         CreateHardLinkW((h.scene().Backup() + L"Swaplet failure.txt").c_str(), (h.sentinel() + L"x.dll").c_str(),
                         nullptr);
         h.queue().push_back(h.sentinel() + L"x.dll");
       },
       {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    Hostile hostile(c.name);
    if (c.plant) c.plant(hostile);
    hostile.Run(c.elevated, c.tamper);
    hostile.Expect(c.refused, c.elevated);
  }
}

// Journals planted where an earlier Swaplet kept them, or in the hand-off
// folder, are not Swaplet's: nothing they name is touched.
TEST(SwapletHostile, PlantedJournalsAreNotActedOn) {
  Hostile hostile(L"planted-journal");
  const std::string journal = "Swaplet journal 2\r\nswap\t0000000000000001\r\nF\t0\t00000000\t00000020\t" +
                              Narrow(hostile.sentinel()) + "x.dll\r\nend\r\n";
  WriteFileBytes(hostile.scene().Temp() + L"UpgraderJournal.txt", journal);
  WriteFileBytes(hostile.scene().HandOff() + L"Swaplet journal.txt", journal);
  hostile.Run();
  hostile.Expect(false);
}

// The same planted beside a program whose folder users can change, for a
// swap through the elevation prompt: refused before anything is undone.
TEST(SwapletHostile, AJournalUsersCouldHaveWrittenIsNotTrustedElevated) {
  Hostile hostile(L"planted-journal-elevated");
  CreateDirectoryW(hostile.scene().Backup().c_str(), nullptr);
  WriteFileBytes(hostile.scene().Backup() + L"Swaplet journal.txt",
                 "Swaplet journal 2\r\nswap\t0000000000000001\r\nF\t0\t00000000\t00000020\t" +
                     Narrow(hostile.sentinel()) + "x.dll\r\nend\r\n");
  hostile.Run(true);
  EXPECT_TRUE(Exists(hostile.sentinel() + L"x.dll"));
  hostile.Expect(true, true);
}

// A value of the user's "Shell Folders" key, set for one test.
class ShellFolder {
 public:
  ShellFolder(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t old[MAX_PATH];
    DWORD size = sizeof old;
    had_ = RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_SZ, nullptr, old, &size) == ERROR_SUCCESS;
    if (had_) old_ = old;
    Set(value);
  }
  ~ShellFolder() {
    if (had_) {
      Set(old_);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, name_);
    }
  }
  ShellFolder(const ShellFolder&) = delete;
  ShellFolder& operator=(const ShellFolder&) = delete;

 private:
  static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  void Set(const std::wstring& value) const {
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name_, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  const wchar_t* name_;
  bool had_ = false;
  std::wstring old_;
};

// Any program of the user can point the user's folders anywhere: with
// administrator rights, a file goes into one only where the user could
// have put it themselves.
TEST(SwapletHostile, UserSetFoldersLeadOnlyWhereTheUserCouldWrite) {
  struct Case {
    const wchar_t* name;
    bool intoSentinel;  // else the user's own folder
    bool refused;
  };
  for (const Case& c : {Case{L"appdata-led-into-a-protected-folder", true, true},
                        Case{L"appdata-the-users-own", false, false}}) {
    SCOPED_TRACE(Narrow(c.name));
    Hostile hostile(c.name);
    const std::wstring userFolder = hostile.sentinel().substr(0, hostile.sentinel().size() - 9) + L"user data\\";
    CreateDirectoryW(userFolder.c_str(), nullptr);
    const std::wstring appData = c.intoSentinel ? hostile.sentinel() : userFolder;
    const ShellFolder setting(L"AppData", appData.substr(0, appData.size() - 1));
    hostile.scene().Publish("r/x.dll", "planted");
    WriteFileBytes(userFolder + L"x.dll.uTMP", "planted");
    hostile.info() += "#url3=http://h/r/x.dll=%appdata%x.dll\r\n";
    hostile.queue().push_back(appData + L"x.dll");
    hostile.scene().SetVariable(L"TREVALLE_SWAPLET_PROTECTED", L"C:\\;!" + userFolder);
    hostile.Run(true);
    hostile.Expect(c.refused, true);
    if (!c.refused) {
      EXPECT_EQ(ReadFileBytes(userFolder + L"x.dll"), "planted");
    }
  }
}

// A junction inside the fonts folder is removed with the folder, never
// followed: what it leads to stays.
TEST(SwapletHostile, DeletingTheFontsFolderFollowsNoJunction) {
  Hostile hostile(L"fonts-junction");
  const std::wstring link = hostile.scene().HandOff() + L"Updater FONTS\\link";
  CreateDirectoryW((hostile.scene().HandOff() + L"Updater FONTS").c_str(), nullptr);
  CreateDirectoryW(link.c_str(), nullptr);
  WriteFileBytes(link + L"\\precious.txt", "precious");
  hostile.scene().SetVariable(L"TREVALLE_SWAPLET_REPARSE", link);
  hostile.Run();
  hostile.Expect(false);
  EXPECT_EQ(ReadFileBytes(link + L"\\precious.txt"), "precious");
}

// A release signed before the one installed last is not put back, though
// its signature is good; a later one is installed and recorded.
TEST(SwapletHostile, AnOlderSignedReleaseIsNeverPutBack) {
  Hostile hostile(L"older-release");
  const std::int64_t now = static_cast<std::int64_t>(time(nullptr));
  hostile.Run(false, {}, now);
  hostile.Expect(false);
  const std::wstring record = hostile.scene().Backup() + L"Swaplet installed.txt";
  const std::string installed = ReadFileBytes(record);
  ASSERT_FALSE(installed.empty());
  const auto handOverAgain = [&](const std::string& data) {
    hostile.scene().Publish("r/data.txt", data);
    WriteFileBytes(hostile.scene().App() + L"data.txt.uTMP", data);
    WriteFileBytes(hostile.program() + L".ueTMP", ProbeBytes("2"));
  };
  handOverAgain("older data");
  hostile.Run(false, {}, now - 86400);
  EXPECT_EQ(ReadFileBytes(hostile.scene().App() + L"data.txt"), "new data");
  EXPECT_NE(ReadFileBytes(hostile.scene().Backup() + L"Swaplet failure.txt").find("signed before"), std::string::npos);
  handOverAgain("later data");
  hostile.Run(false, {}, now + 60);
  EXPECT_EQ(ReadFileBytes(hostile.scene().App() + L"data.txt"), "later data");
  EXPECT_NE(ReadFileBytes(record), installed);
}

// Two programs hand over at the same moment: each gets its own release.
TEST(SwapletHostile, TwoProgramsHandOverAtOnce) {
  Hostile first(L"two-programs-a");
  Hostile second(L"two-programs-b");
  second.scene().Publish("r/data.txt", "second data");
  WriteFileBytes(second.scene().App() + L"data.txt.uTMP", "second data");
  for (Hostile* hostile : {&first, &second}) {
    hostile->scene().WriteSignedRelease(hostile->info());
    hostile->scene().WriteQueue(hostile->queue(), true);
  }
  Process a = first.scene().StartSwaplet(Scene::Arguments(first.program()));
  Process b = second.scene().StartSwaplet(Scene::Arguments(second.program()));
  EXPECT_EQ(a.Wait(30000), 0u);
  EXPECT_EQ(b.Wait(30000), 0u);
  EXPECT_EQ(ReadFileBytes(first.scene().App() + L"data.txt"), "new data");
  EXPECT_EQ(ReadFileBytes(second.scene().App() + L"data.txt"), "second data");
}

}  // namespace
}  // namespace trevalle::swaplet::test

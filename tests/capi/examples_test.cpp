// The example programs, built against the installed package, updating
// themselves end to end under Wine: "Check for updates", the question, the
// wizard, the hand-off to Swaplet and the restart of the new release.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/shell/driver/processes.h"
#include "tests/shell/driver/program_windows.h"
#include "tests/shell/driver/release_server.h"
#include "tests/shell/driver/signed_release.h"

namespace trevalle::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr wchar_t kFormClass[] = L"TrevalleForm";

fs::path ExampleBuild(const std::wstring& version) { return FromUnixPath(EXAMPLES_DIR_UNIX) / version; }

void EndProcess(DWORD id) {
  const win::KernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
  if (process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 3000);
  }
}

bool IsUnder(const fs::path& path, const fs::path& folder) {
  const std::wstring p = path.wstring(), f = folder.wstring();
  return p.size() > f.size() && _wcsnicmp(p.c_str(), f.c_str(), f.size()) == 0;
}

// One example installed in a folder of its own, its release on the server.
class ExampleScene {
 public:
  ExampleScene(const std::wstring& exe, const std::vector<std::wstring>& companions)
      : exe_(exe), root_(fs::path(L"C:\\trevalle-examples") / fs::path(exe).stem()), app_(root_ / L"app"),
        temp_(root_ / L"temp") {
    fs::remove_all(root_);
    fs::create_directories(app_);
    fs::create_directories(temp_);
    fs::copy_file(ExampleBuild(L"1.0") / exe, app_ / exe);
    for (const std::wstring& file : companions) fs::copy_file(ExampleBuild(L"1.0") / file, app_ / file);
  }
  ~ExampleScene() {
    for (const std::wstring& name : {L"Update " + exe_, exe_}) {
      for (DWORD id : ProcessesNamed(name)) {
        if (IsUnder(ImagePathOf(id), root_)) EndProcess(id);
      }
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Publishes release 2.0 of the example at the address the examples read.
  void PublishRelease(const Server& server) const {
    const std::string url = "http://updates.trevalle.example/examples/" + fs::path(exe_).string();
    PublishFile(server.www / L"examples" / exe_, ReadBytes(ExampleBuild(L"2.0") / exe_));
    PublishFile(server.www / L"examples" / L"info.inf",
                SignInfoFile(InfoFileText({"#version=2.0", "#message={Example 2.0 is out.}", "#url=" + url}),
                             server.www, ReleasePrivateKey()));
  }

  StartedProcess Start(const Server& server) const {
    return StartProgram((app_ / exe_).wstring(), L"",
                        {{L"http_proxy", L"http://127.0.0.1:" + std::to_wstring(server.nginxPort)},
                         {L"TMP", temp_.wstring()},
                         {L"TEMP", temp_.wstring()}});
  }

  DWORD OtherProcess(DWORD except) const {
    for (DWORD id : ProcessesNamed(exe_)) {
      if (id != except && IsUnder(ImagePathOf(id), app_)) return id;
    }
    return 0;
  }

  const fs::path& App() const { return app_; }

 private:
  std::wstring exe_;
  fs::path root_, app_, temp_;
};

struct ExampleCase {
  const wchar_t* exe;
  std::vector<std::wstring> companions;
  const wchar_t* title;  // the window's title less the version
};

class Examples : public ::testing::TestWithParam<ExampleCase> {
 protected:
  const Server server_ = ServerFrom("TREVALLE_SERVERS_DIR");
};

TEST_P(Examples, CheckForUpdatesInstallsTheNewReleaseAndRestartsIt) {
  const ExampleCase& example = GetParam();
  const std::wstring title = example.title;
  ExampleScene scene(example.exe, example.companions);
  scene.PublishRelease(server_);
  const StartedProcess program = scene.Start(server_);

  HWND main = WaitForProgramWindow(program.id, title + L" 1.0");
  ASSERT_TRUE(main);
  Click(FindChild(main, L"Button", L"Check for updates"));
  HWND question = WaitForProgramWindow(program.id, title, kFormClass);
  ASSERT_TRUE(question);
  std::wstring questionText;
  for (const std::wstring& text : VisibleTexts(question, L"Static")) questionText += text;
  EXPECT_THAT(questionText, HasSubstr(L"Example 2.0 is out."));
  Click(FindChild(question, L"Button", L"&Yes"));

  HWND wizard = WaitForProgramWindow(program.id, title + L" 1.0 Updater", kFormClass);
  ASSERT_TRUE(wizard);
  ASSERT_TRUE(WaitUntil([&] { return !TextStartingWith(wizard, L"Upgrade completed!").empty(); }, 60s));
  Click(FindChild(wizard, L"Button", L"&OK"));
  // close_request closes the program; Swaplet swaps and starts the release.
  ASSERT_TRUE(WaitForExit(program.handle.get(), 20000));
  DWORD restarted = 0;
  ASSERT_TRUE(WaitUntil([&] { return (restarted = scene.OtherProcess(program.id)) != 0; }, 30s));
  EXPECT_TRUE(WaitForProgramWindow(restarted, title + L" 2.0", {}, 20s));
  EXPECT_THAT(CommandLineOf(restarted).value_or(L""), EndsWith(L"\" /afterupgrade"));
  const std::wstring stem = fs::path(example.exe).stem().wstring();
  EXPECT_EQ(ReadBytes(scene.App() / example.exe), ReadBytes(ExampleBuild(L"2.0") / example.exe));
  EXPECT_EQ(ReadBytes(scene.App() / (stem + L" Update Backup") / example.exe),
            ReadBytes(ExampleBuild(L"1.0") / example.exe));
}

INSTANTIATE_TEST_SUITE_P(InstalledPackage, Examples,
                         ::testing::Values(ExampleCase{L"ExampleC.exe", {L"trevalle_update.dll"}, L"Example C"},
                                           ExampleCase{L"ExampleCpp.exe", {}, L"Example C++"},
                                           ExampleCase{L"ExampleCppIcon.exe", {}, L"Example C++"}),
                         [](const auto& param) {
                           return std::string(param.index == 0 ? "C" : param.index == 1 ? "Cpp" : "CppWithOwnResources");
                         });

}  // namespace
}  // namespace trevalle::test

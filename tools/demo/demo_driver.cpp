// demo_driver run PROGRAM PROXY_PORT SHOTS_FOLDER
//   Starts PROGRAM (Trevalle 1.0) with the local update server as its HTTP
//   proxy and goes through the update as a user would: "Download", "Yes",
//   the wizard until its completion page, "OK", then the restarted program.
//   Before each step's action it writes SHOTS_FOLDER\NN-name.ready and waits
//   for NN-name.done, so the caller can take a screenshot of the screen.
// demo_driver list FOLDER
//   Lists the folder's files with their version resources.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/driver/file_version.h"
#include "tests/shell/driver/processes.h"
#include "tests/shell/driver/program_windows.h"
#include "tests/support/trust/trusted_authority.h"

namespace {

using namespace trevalle::test;
namespace fs = std::filesystem;

constexpr wchar_t kFormClass[] = L"TrevalleForm";

void Say(const std::wstring& text) {
  std::fputws((text + L"\n").c_str(), stdout);
  std::fflush(stdout);
}

BOOL CALLBACK CollectVisibleWindow(HWND window, LPARAM list) {
  if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// The X windows that show the visible top-level windows, from the bottom
// of the z-order to its top. Without a window manager the X server may stack
// an owned window under its owner, so a screenshot of the whole screen shows
// a black hole there; the caller lays each window's own picture over it in
// this order.
std::string XWindowsBottomToTop() {
  std::vector<HWND> topToBottom;
  EnumWindows(CollectVisibleWindow, reinterpret_cast<LPARAM>(&topToBottom));
  std::string lines;
  for (auto window = topToBottom.rbegin(); window != topToBottom.rend(); ++window) {
    if (HANDLE x = GetPropW(*window, L"__wine_x11_whole_window")) {
      char line[32];
      snprintf(line, sizeof line, "0x%llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(x)));
      lines += line;
    }
  }
  return lines;
}

class Screenshots {
 public:
  explicit Screenshots(fs::path folder) : folder_(std::move(folder)) {}

  // Asks for a screenshot and waits until it has been taken.
  void Take(const std::wstring& name) {
    // A window that has just appeared may not have painted itself yet.
    Sleep(500);
    wchar_t number[8];
    swprintf(number, 8, L"%02d-", ++count_);
    const fs::path ready = folder_ / (number + name + L".ready");
    const fs::path done = folder_ / (number + name + L".done");
    const std::string windows = XWindowsBottomToTop();
    HANDLE file = CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(file, windows.data(), static_cast<DWORD>(windows.size()), &written, nullptr);
      CloseHandle(file);
    }
    WaitUntil([&] { return fs::exists(done); }, 30s);
    fs::remove(done);
  }

 private:
  fs::path folder_;
  int count_ = 0;
};

[[noreturn]] void Fail(const std::wstring& what) {
  Say(L"demo: " + what);
  std::exit(1);
}

HWND Button(HWND window, const std::wstring& caption) {
  HWND button = FindChild(window, L"Button", caption);
  if (!button) Fail(L"no \"" + caption + L"\" button");
  return button;
}

// Version texts are plain digits and dots.
std::wstring Widen(const std::string& text) { return {text.begin(), text.end()}; }

int Run(const std::wstring& program, int proxyPort, const fs::path& shotsFolder) {
  Screenshots shots(shotsFolder);
  const StartedProcess trevalle =
      StartProgram(program, L"", {{L"http_proxy", L"http://127.0.0.1:" + std::to_wstring(proxyPort)}});
  if (!trevalle.handle) Fail(L"could not start " + program);

  HWND main = WaitForProgramWindow(trevalle.id, L"Trevalle Web Install", kFormClass, 30s);
  if (!main) Fail(L"the \"Trevalle Web Install\" window did not appear");
  Say(L"1. Trevalle 1.0 shows its window; pressing \"Download\"");
  shots.Take(L"trevalle-web-install");
  Click(Button(main, L"Download"));

  HWND question = WaitForProgramWindow(trevalle.id, L"Trevalle", kFormClass);
  if (!question) Fail(L"no upgrade question");
  Say(L"2. The engine read the info file and asks; answering \"Yes\"");
  shots.Take(L"newer-version-question");
  Click(Button(question, L"&Yes"));

  HWND wizard = WaitForProgramWindow(trevalle.id, L"Trevalle Web Install Updater", kFormClass);
  if (!wizard) Fail(L"no download wizard");
  WaitUntil(
      [&] {
        const auto bars = ProgressPositions(wizard);
        return bars.size() == 2 && bars[1] >= 70 && bars[0] >= 30;
      },
      60s);
  std::wstring fileOfFiles;
  for (const std::wstring& text : VisibleTexts(wizard, L"Static")) {
    if (text.starts_with(L"Downloading ") && text.find(L" of ") != std::wstring::npos) fileOfFiles = text;
  }
  Say(L"3. The wizard shows the files coming in: " + fileOfFiles + L", " + TextStartingWith(wizard, L"Transfer rate"));
  shots.Take(L"downloading");

  if (!WaitUntil([&] { return !TextStartingWith(wizard, L"Upgrade completed!").empty(); }, 120s)) {
    Fail(L"the downloads did not complete");
  }
  Say(L"4. All files are in; pressing \"OK\" hands over to Swaplet, which swaps them in");
  shots.Take(L"upgrade-completed");
  Click(Button(wizard, L"&OK"));
  if (!WaitForExit(trevalle.handle.get(), 30000)) Fail(L"Trevalle 1.0 did not close");

  DWORD restarted = 0;
  WaitUntil(
      [&] {
        for (DWORD id : ProcessesNamed(L"Trevalle.exe")) {
          if (id != trevalle.id && ImagePathOf(id) == program) restarted = id;
        }
        return restarted != 0;
      },
      30s);
  if (!restarted) Fail(L"Swaplet did not start the program again");
  HWND again = WaitForProgramWindow(restarted, L"Trevalle Web Install", kFormClass, 30s);
  if (!again) Fail(L"the restarted program shows no window");
  Say(L"5. Swaplet started Trevalle " + Widen(FileVersionOf(program)) + L" again: " + CommandLineOf(restarted).value_or(L""));
  shots.Take(L"restarted");
  PostMessageW(again, WM_CLOSE, 0, 0);
  const trevalle::win::KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, restarted));
  WaitForExit(process.get(), 10000);
  return 0;
}

int List(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_directory()) continue;
    const std::string version = FileVersionOf(entry.path());
    wchar_t line[512];
    swprintf(line, 512, L"  %-40ls %9llu bytes%ls", fs::relative(entry.path(), folder).c_str(),
             static_cast<unsigned long long>(entry.file_size()),
             version.empty() ? L"" : (L"  version " + Widen(version)).c_str());
    Say(line);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"run" && argc == 5) return Run(argv[2], std::stoi(argv[3]), argv[4]);
  if (command == L"list" && argc == 3) return List(argv[2]);
  if (command == L"trust" && argc == 3) {
    // The demo server's HTTPS comes from a throw-away authority: trusted in
    // the demo's own prefix only.
    TrustTestAuthority(argv[2]);
    return 0;
  }
  Say(L"usage: demo_driver run PROGRAM PROXY_PORT SHOTS_FOLDER | list FOLDER | trust AUTHORITY.der");
  return 2;
}

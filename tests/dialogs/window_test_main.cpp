// The window tests' entry. With --dpi=N the program sets the user's dpi to N
// in the registry, runs itself again (windows take the dpi when a program
// starts) and puts the old setting back, whatever the outcome.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialogs/language.h"
#include "tests/support/process/start_process.h"
#include "utils/win/application.h"
#include "utils/win/unique_handle.h"

namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kLogPixels[] = L"LogPixels";

class DpiSetting {
 public:
  explicit DpiSetting(DWORD dpi) {
    RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
    DWORD old = 0;
    DWORD size = sizeof old;
    if (RegQueryValueExW(key_, kLogPixels, nullptr, nullptr, reinterpret_cast<BYTE*>(&old), &size) == ERROR_SUCCESS) {
      previous_ = old;
    }
    RegSetValueExW(key_, kLogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
  }
  ~DpiSetting() {
    if (previous_) {
      RegSetValueExW(key_, kLogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*previous_), sizeof(DWORD));
    } else {
      RegDeleteValueW(key_, kLogPixels);
    }
    RegCloseKey(key_);
  }

 private:
  HKEY key_ = nullptr;
  std::optional<DWORD> previous_;
};

int RunAgainAtDpi(const std::wstring& dpi) {
  DpiSetting setting(static_cast<DWORD>(std::stoul(dpi)));
  SetEnvironmentVariableW(L"TREVALLE_TEST_DPI", dpi.c_str());
  trevalle::test::ProcessStart start;
  start.commandLine = GetCommandLineW();
  const std::wstring flag = L"--dpi=" + dpi;
  start.commandLine.erase(start.commandLine.find(flag), flag.size());
  start.inheritHandles = true;
  PROCESS_INFORMATION process{};
  if (!trevalle::test::StartProcess(start, process)) return 1;
  trevalle::win::KernelHandle processHandle(process.hProcess);
  trevalle::win::KernelHandle threadHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  return static_cast<int>(exitCode);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--dpi=", 0) == 0) return RunAgainAtDpi(std::wstring(arg.begin() + 6, arg.end()));
  }
  testing::InitGoogleTest(&argc, argv);
  trevalle::win::Application::Instance().SetTitle(L"Trevalle");
  // The tests read English texts whatever the machine's language.
  trevalle::SetTextBase(trevalle::TextBaseOf(trevalle::wlEnglish));
  return RUN_ALL_TESTS();
}

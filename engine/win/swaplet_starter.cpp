#include "engine/win/swaplet_starter.h"

#include <shellapi.h>

#include "engine/win/elevation.h"
#include "utils/win/wide.h"

namespace trevalle::win {

bool SwapletStarter::NeedsElevation() const { return trevalle::NeedsElevation(CurrentElevationFacts()); }

DWORD SwapletStarter::StartDirect(const std::string& commandLine) const {
  std::wstring command = Widen(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return GetLastError();
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return ERROR_SUCCESS;
}

ElevatedStart SwapletStarter::StartElevated(const std::string& file, const std::string& parameters) const {
  const std::wstring wideFile = Widen(file);
  const std::wstring wideParameters = Widen(parameters);
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  // Keep the process handle, no error windows of the shell's own, a
  // synchronous start and no zone checks.
  execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | SEE_MASK_NOZONECHECKS;
  execute.lpVerb = L"runas";
  execute.lpFile = wideFile.c_str();
  execute.lpParameters = wideParameters.c_str();
  execute.nShow = SW_SHOWNORMAL;
  ElevatedStart result;
  result.started = ShellExecuteExW(&execute) != FALSE;
  if (!result.started) result.error = GetLastError();
  result.process.reset(execute.hProcess);
  return result;
}

}  // namespace trevalle::win

#pragma once
// How the tests start a program as a real process.
#include <windows.h>

#include <string>

namespace trevalle::test {

struct ProcessStart {
  const wchar_t* application = nullptr;  // null: the command line's first word
  std::wstring commandLine;
  bool inheritHandles = false;
  DWORD flags = 0;
  void* environment = nullptr;
  const wchar_t* folder = nullptr;
  STARTUPINFOW startup{};  // its size is filled in
};

// CreateProcessW, tried once more after a short pause when it fails: Wine on
// a busy machine now and then fails to create a process at all, which is no
// fault of the program under test. The first failure is printed with the
// system's reason; on the second, GetLastError tells why.
bool StartProcess(ProcessStart& start, PROCESS_INFORMATION& info);

}  // namespace trevalle::test

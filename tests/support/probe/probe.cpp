// A stand-in program for tests and the demo. Every start and exit appends
// one line to its log (UTF-8, fields separated by tabs):
//
//   start <counter> <pid> <own path> <own attributes, hex> <version> <command line>
//   exit  <counter> <pid> <own path>
//
// <counter> is QueryPerformanceCounter, comparable across processes. The log
// is the file named by PROBE_LOG, else the probe's own path + ".log".
// <version> is the text after the last "PROBE-VERSION:" in the probe's own
// file (a tag appended to a copy of it), or empty.
//
// With the argument --hold the probe keeps running (and so its executable in
// use) until the file <own path> + ".quit" appears, which it then deletes; at
// most two minutes. PROBE_LINGER_MS makes it wait that long before exiting.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace {

using trevalle::win::FileHandle;

std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD written = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (written < path.size()) {
      path.resize(written);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[1024];
  DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
  return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

std::string VersionTag(const std::wstring& ownPath) {
  FileHandle file(CreateFileW(ownPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size)) return {};
  const LONGLONG tail = size.QuadPart < 256 ? size.QuadPart : 256;
  LARGE_INTEGER offset{};
  offset.QuadPart = size.QuadPart - tail;
  std::string bytes(static_cast<size_t>(tail), '\0');
  DWORD read = 0;
  if (!SetFilePointerEx(file.get(), offset, nullptr, FILE_BEGIN) ||
      !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(tail), &read, nullptr))
    return {};
  bytes.resize(read);
  const std::string marker = "PROBE-VERSION:";
  size_t at = bytes.rfind(marker);
  if (at == std::string::npos) return {};
  std::string version = bytes.substr(at + marker.size());
  while (!version.empty() && (version.back() == '\n' || version.back() == '\r' || version.back() == '\0'))
    version.pop_back();
  return version;
}

void AppendToLog(const std::wstring& logPath, const std::string& line) {
  FileHandle log(CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (log) WriteFile(log.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::string Counter() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return std::to_string(now.QuadPart);
}

bool HasHoldArgument() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  bool hold = false;
  for (int i = 1; arguments && i < count; ++i) hold = hold || std::wstring(arguments[i]) == L"--hold";
  LocalFree(arguments);
  return hold;
}

void WaitForQuitFile(const std::wstring& ownPath) {
  const std::wstring quit = ownPath + L".quit";
  const ULONGLONG limit = GetTickCount64() + 120000;
  while (GetTickCount64() < limit) {
    if (GetFileAttributesW(quit.c_str()) != INVALID_FILE_ATTRIBUTES) {
      DeleteFileW(quit.c_str());
      return;
    }
    Sleep(2);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using trevalle::win::Narrow;
  const std::wstring ownPath = OwnPath();
  std::wstring logPath = Environment(L"PROBE_LOG");
  if (logPath.empty()) logPath = ownPath + L".log";
  const std::string pid = std::to_string(GetCurrentProcessId());
  const std::string path = Narrow(ownPath);

  char attributes[16];
  wsprintfA(attributes, "%lx", GetFileAttributesW(ownPath.c_str()));
  AppendToLog(logPath, "start\t" + Counter() + "\t" + pid + "\t" + path + "\t" + attributes + "\t" +
                           VersionTag(ownPath) + "\t" + Narrow(GetCommandLineW()) + "\r\n");

  if (HasHoldArgument()) WaitForQuitFile(ownPath);
  const std::wstring linger = Environment(L"PROBE_LINGER_MS");
  if (!linger.empty()) Sleep(static_cast<DWORD>(std::stoul(linger)));

  AppendToLog(logPath, "exit\t" + Counter() + "\t" + pid + "\t" + path + "\r\n");
  return 0;
}

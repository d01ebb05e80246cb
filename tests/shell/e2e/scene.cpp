#include "tests/shell/e2e/scene.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/shell/driver/program_windows.h"
#include "utils/win/wide.h"

namespace trevalle::test {
namespace {

fs::path FromUnix(const std::string& unixPath) {
  std::wstring path = L"Z:" + win::Widen(unixPath);
  for (wchar_t& ch : path) {
    if (ch == L'/') ch = L'\\';
  }
  return path;
}

int ReadPort(const fs::path& file) {
  std::ifstream in(file);
  int port = 0;
  in >> port;
  return port;
}

// Every published file gets a modification time of its own, later than any
// before, so WinInet's cache never answers for the server.
fs::file_time_type FreshTime() {
  static std::atomic<int> published{0};
  return fs::file_time_type::clock::now() + std::chrono::seconds(++published);
}

void MakeDeletable(const fs::path& folder) {
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

bool IsUnder(const fs::path& path, const fs::path& folder) {
  const std::wstring p = path.wstring();
  const std::wstring f = folder.wstring();
  return p.size() > f.size() && _wcsnicmp(p.c_str(), f.c_str(), f.size()) == 0;
}

void EndProcess(DWORD id) {
  for (HWND window : ProgramWindows(id)) PostMessageW(window, WM_CLOSE, 0, 0);
  const win::KernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
  if (process && WaitForSingleObject(process.get(), 3000) == WAIT_TIMEOUT) {
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 3000);
  }
}

}  // namespace

Server ServerFrom(const char* environmentVariable) {
  const char* dir = std::getenv(environmentVariable);
  if (!dir) throw std::runtime_error(std::string(environmentVariable) + " is not set");
  const fs::path root = FromUnix(dir);
  return {root / L"www", ReadPort(root / L"nginx.port"), ReadPort(root / L"fault.port")};
}

fs::path TrevalleExe() { return FromUnix(TREVALLE_EXE_UNIX); }
fs::path NextTrevalleExe() { return FromUnix(NEXT_TREVALLE_EXE_UNIX); }
fs::path ProbeExe() { return FromUnix(PROBE_EXE_UNIX); }
fs::path TestFont() { return FromUnix(TEST_FONT_UNIX); }

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FileVersionOf(const fs::path& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return {};
  std::string data(size, '\0');
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
      !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info) {
    return {};
  }
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS));
}

Scene::Scene(const std::wstring& name)
    : name_(name),
      root_(fs::path(L"C:\\trevalle-e2e") / name),
      app_(root_ / L"app"),
      temp_(root_ / L"temp"),
      probeLog_(root_ / L"probe.log") {
  MakeDeletable(root_);
  fs::remove_all(root_);
  fs::create_directories(app_);
  fs::create_directories(temp_);
  fs::copy_file(TrevalleExe(), app_ / L"Trevalle.exe");
}

Scene::~Scene() {
  // Swaplet first: it would start the program again once that has ended.
  for (DWORD id : ProcessesNamed(L"Update Trevalle.exe")) {
    if (IsUnder(ImagePathOf(id), temp_)) EndProcess(id);
  }
  for (DWORD id : TrevalleProcesses()) EndProcess(id);
  MakeDeletable(root_);
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string Scene::ReleaseURL(const std::string& file) const {
  return "http://updates.trevalle.example/e2e/" + win::Narrow(name_) + "/" + file;
}

void Scene::Publish(const Server& server, const std::string& file, const std::string& bytes) const {
  const fs::path path = server.www / L"e2e" / name_ / win::Widen(file);
  WriteBytes(path, bytes);
  fs::last_write_time(path, FreshTime());
}

void Scene::PublishCopy(const Server& server, const std::string& file, const fs::path& source) const {
  Publish(server, file, ReadBytes(source));
}

void Scene::PublishInfoFile(const Server& server, const std::vector<std::string>& lines) const {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  const fs::path path = server.www / L"downloads" / L"corpupdates" / L"webinstall.inf";
  WriteBytes(path, text);
  fs::last_write_time(path, FreshTime());
}

StartedProcess Scene::StartTrevalle(int proxyPort) const {
  const std::wstring proxy = L"http://127.0.0.1:" + std::to_wstring(proxyPort == 0 ? 1 : proxyPort);
  return StartProgram((app_ / L"Trevalle.exe").wstring(), L"",
                      {{L"http_proxy", proxy},
                       {L"TMP", temp_.wstring()},
                       {L"TEMP", temp_.wstring()},
                       {L"PROBE_LOG", probeLog_.wstring()}});
}

HWND Scene::ClickDownload(const StartedProcess& trevalle) const {
  HWND main = WaitForProgramWindow(trevalle.id, kMainTitle, kFormClass);
  if (!main) return nullptr;
  HWND download = FindChild(main, L"Button", L"Download");
  if (!download) return nullptr;
  Click(download);
  return main;
}

std::vector<DWORD> Scene::TrevalleProcesses(DWORD except) const {
  std::vector<DWORD> found;
  for (DWORD id : ProcessesNamed(L"Trevalle.exe")) {
    if (id != except && IsUnder(ImagePathOf(id), app_)) found.push_back(id);
  }
  return found;
}

HWND WaitForMessageForm(DWORD processId) { return WaitForProgramWindow(processId, kAppTitle, kFormClass); }

std::wstring MessageFormText(HWND form) {
  std::wstring text;
  for (const std::wstring& label : VisibleTexts(form, L"Static")) text += label;
  return text;
}

}  // namespace trevalle::test

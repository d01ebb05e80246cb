#include "engine/win/hand_off_folder.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <winternl.h>

#include "utils/win/access_rule.h"
#include "utils/win/folders.h"
#include "utils/win/system_error.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

// Others may read and write in it, but not rename or delete it meanwhile:
// a folder open for reading its entries is kept from both.
constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kAccess = READ_CONTROL | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// Only SYSTEM and the Administrators, for the folder and all made in it.
constexpr wchar_t kOwnRights[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

std::wstring Failure(const std::wstring& path, DWORD code) { return path + L"\n" + SystemErrorText(code); }

// Whether the folder behind `folder` is no link and only the system's
// accounts can change it.
bool OnlyTheSystemCanChange(HANDLE folder) {
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(folder, FileBasicInfo, &basic, sizeof basic) ||
      (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                      nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const LocalMemory owned(descriptor);
  return !OthersCanChange(descriptor, kChangeFolder);
}

// Made anew with only the system's rights, and opened in the same step: what
// is held is what was made, whatever appears at the name meanwhile.
std::optional<std::wstring> CreateOwnFolder(const std::wstring& path, FileHandle& held) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kOwnRights, SDDL_REVISION_1, &descriptor, nullptr))
    return Failure(path, GetLastError());
  const LocalMemory owned(descriptor);
  std::wstring ntPath = L"\\??\\" + FullPath(path);
  UNICODE_STRING name{};
  RtlInitUnicodeString(&name, ntPath.c_str());
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, descriptor);
  IO_STATUS_BLOCK status{};
  HANDLE folder = nullptr;
  const NTSTATUS result =
      NtCreateFile(&folder, kAccess, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL, kShare, FILE_CREATE,
                   FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
  if (result < 0) return Failure(path, RtlNtStatusToDosError(result));
  held.reset(folder);
  return std::nullopt;
}

// A free name beside `path` for what was found there.
std::wstring AsideName(const std::wstring& path) {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  wchar_t suffix[32];
  wsprintfW(suffix, L".aside %08lx%08lx", static_cast<unsigned long>(now.QuadPart >> 32),
            static_cast<unsigned long>(now.QuadPart));
  return path + suffix;
}

}  // namespace

std::optional<std::wstring> HandOffFolderHold::Take(const std::string& folder, bool outranks) {
  if (folder_) return std::nullopt;
  if (!outranks) {
    CreateFolderChain(folder);
    return std::nullopt;
  }
  std::wstring path = Widen(folder);
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  CreateFolderChain(Narrow(path));
  FileHandle found(CreateFileW(path.c_str(), kAccess, kShare, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (found && OnlyTheSystemCanChange(found.get())) {
    folder_ = std::move(found);
    return std::nullopt;
  }
  if (found) {
    found.reset();
    // Renamed, a link itself and never what it leads to; nothing of it is
    // deleted, nor read.
    if (!MoveFileExW(path.c_str(), AsideName(path).c_str(), 0)) return Failure(path, GetLastError());
  }
  return CreateOwnFolder(path, folder_);
}

}  // namespace trevalle::win

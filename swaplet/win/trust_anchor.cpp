#include "swaplet/win/trust_anchor.h"

#include "handoff/names.h"
#include "swaplet/win/place_rights.h"
#include "utils/signed_text.h"

namespace trevalle::swaplet::win {
namespace {

using trevalle::win::FileHandle;
using trevalle::win::KernelHandle;

bool Contains(const std::uint8_t* bytes, std::size_t size, const std::uint8_t* pattern, std::size_t length) {
  if (length == 0 || length > size) return false;
  for (std::size_t at = 0; at + length <= size; ++at) {
    if (bytes[at] != pattern[0]) continue;
    std::size_t i = 1;
    while (i < length && bytes[at + i] == pattern[i]) ++i;
    if (i == length) return true;
  }
  return false;
}

// Whether the file holds `text` as single bytes or as UTF-16 (the forms a
// string constant of a program takes).
bool FileHolds(const Path& path, std::string_view text) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  LARGE_INTEGER size;
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > 0x40000000) return false;
  KernelHandle mapping(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping) return false;
  const void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
  if (!view) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(view);
  const auto count = static_cast<std::size_t>(size.QuadPart);
  std::uint8_t wide[2 * signed_text::kSignatureTextSize];
  for (std::size_t i = 0; i < text.size(); ++i) {
    wide[2 * i] = static_cast<std::uint8_t>(text[i]);
    wide[2 * i + 1] = 0;
  }
  const bool found = Contains(bytes, count, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) ||
                     Contains(bytes, count, wide, 2 * text.size());
  UnmapViewOfFile(view);
  return found;
}

bool Changeable(const OtherWriters& others, const Path& path, DWORD rights, Reason& reason) {
  if (!others.CanChange(path, rights)) return false;
  DescribeRefusal(reason, L"Refused to install with administrator rights:", path.view(),
                  "users without those rights can change it, so it cannot vouch for the update");
  return true;
}

// What Swaplet installs in `folder` takes the rights the folder passes on.
bool ChangeableOnceInstalled(const OtherWriters& others, const Path& folder, Reason& reason) {
  if (!others.CanChangeFilesMadeIn(folder)) return false;
  DescribeRefusal(reason, L"Refused to install with administrator rights:", folder.view(),
                  "users without those rights could change the files installed there");
  return true;
}

}  // namespace

bool ReadTrustedKey(const Path& program, std::string_view keyText, bool elevated, std::uint8_t (&key)[64],
                    Reason& reason) {
  if (keyText.size() != signed_text::kSignatureTextSize || !signed_text::DecodeBase64(keyText, key, sizeof key)) {
    DescribeRefusal(reason, L"Refused", L"the queue", "it names no public key of the publisher");
    return false;
  }
  if (elevated && !FileHolds(program, keyText)) {
    DescribeRefusal(reason, L"Refused to install with administrator rights:", program.view(),
                    "the program does not carry the key the update is signed with");
    return false;
  }
  return true;
}

bool ProtectedFromOthers(const OtherWriters& others, const Path& program, const Path& backupFolder, Reason& reason) {
  if (Changeable(others, program, kChangeFile, reason)) return false;
  Path folder = FolderOf(program);
  if (Changeable(others, folder, kChangeFolder, reason) || ChangeableOnceInstalled(others, folder, reason)) return false;
  if (IsDirectory(backupFolder) &&
      (Changeable(others, backupFolder, kChangeFolder, reason) || ChangeableOnceInstalled(others, backupFolder, reason))) {
    return false;
  }
  // Every folder above: none may be renamed or replaced.
  while (folder.size() > 3) {
    folder.Truncate(folder.size() - 1);
    folder = FolderOf(folder);
    if (Changeable(others, folder, kReplaceFolder, reason)) return false;
  }
  return true;
}

}  // namespace trevalle::swaplet::win

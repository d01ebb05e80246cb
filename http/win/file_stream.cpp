#include "http/win/file_stream.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "utils/win/folders.h"
#include "utils/win/system_error.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

// The largest amount one ReadFile or WriteFile call is given.
constexpr std::size_t kMaxCall = 1u << 30;

}  // namespace

TkxFileStream::TkxFileStream(const std::string& fileName, bool createNew, bool unprotectExisting) {
  const std::wstring path = Widen(fileName);
  std::optional<DWORD> keptAttributes;
  if (unprotectExisting) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY)) != 0) {
      keptAttributes = attributes;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    }
  }
  handle_.reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, createNew ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
  const DWORD error = GetLastError();
  if (keptAttributes) SetFileAttributesW(path.c_str(), *keptAttributes);
  if (!handle_) {
    const std::string reason = Narrow(SystemErrorText(error));
    throw TkxFileCreateError("Cannot create file \"" + Narrow(FullPath(path)) + "\". " + reason, error, reason);
  }
}

std::size_t TkxFileStream::Write(const void* data, std::size_t count) {
  std::size_t total = 0;
  while (total < count) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(count - total, kMaxCall));
    if (!WriteFile(handle_.get(), static_cast<const char*>(data) + total, chunk, &written, nullptr) ||
        written == 0) {
      break;
    }
    total += written;
  }
  return total;
}

std::size_t TkxFileStream::Read(void* data, std::size_t count) {
  std::size_t total = 0;
  while (total < count) {
    DWORD read = 0;
    const auto chunk = static_cast<DWORD>(std::min(count - total, kMaxCall));
    if (!ReadFile(handle_.get(), static_cast<char*>(data) + total, chunk, &read, nullptr) || read == 0) break;
    total += read;
  }
  return total;
}

std::uint64_t TkxFileStream::Seek(std::uint64_t position) {
  LARGE_INTEGER target, reached;
  target.QuadPart = static_cast<LONGLONG>(position);
  if (!SetFilePointerEx(handle_.get(), target, &reached, FILE_BEGIN)) {
    SetFilePointerEx(handle_.get(), LARGE_INTEGER{}, &reached, FILE_CURRENT);
  }
  return static_cast<std::uint64_t>(reached.QuadPart);
}

bool TkxFileStream::Truncate() { return SetEndOfFile(handle_.get()) != FALSE; }

std::uint64_t TkxFileStream::Size() const {
  LARGE_INTEGER size{};
  GetFileSizeEx(handle_.get(), &size);
  return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace trevalle::win

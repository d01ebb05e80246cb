#include "utils/win/resources.h"

#include <string_view>

namespace trevalle::win {
namespace {

// The resource's bytes, empty when it is absent or empty.
std::string_view ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = SizeofResource(module, found);
  if (!bytes || size == 0) return {};
  return {static_cast<const char*>(bytes), size};
}

}  // namespace

bool ResourceToStream(HMODULE module, LPCWSTR name, LPCWSTR type, HANDLE file) {
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;
  const std::string_view bytes = ResourceBytes(module, name, type);
  if (bytes.empty()) return false;
  DWORD written = 0;
  return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

bool ResourceToStream(HMODULE module, LPCWSTR name, LPCWSTR type, std::string& out) {
  const std::string_view bytes = ResourceBytes(module, name, type);
  if (bytes.empty()) return false;
  out.append(bytes);
  return true;
}

}  // namespace trevalle::win

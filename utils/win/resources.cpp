#include "utils/win/resources.h"

namespace trevalle::win {

std::string_view ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = SizeofResource(module, found);
  if (!bytes || size == 0) return {};
  return {static_cast<const char*>(bytes), size};
}

}  // namespace trevalle::win

#pragma once
// Records of the Windows API that announce their own size in their first
// 32-bit field (OSVERSIONINFOW, URL_COMPONENTSW, ...).
#include <windows.h>

#include <cstring>
#include <type_traits>

namespace trevalle::win {

// Zeroes the record and stores its size in its first DWORD.
template <class T>
void ClearSizedRecord(T& record) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) >= sizeof(DWORD));
  std::memset(&record, 0, sizeof(T));
  const DWORD size = sizeof(T);
  std::memcpy(&record, &size, sizeof size);
}

}  // namespace trevalle::win

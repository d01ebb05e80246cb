#pragma once
// The system's own wording of an error code, for every message that reports a
// failed Windows or WinInet call.
#include <windows.h>

#include <optional>
#include <string>

namespace trevalle::win {

// FormatMessageW's text for `code`, as below, or nothing when the system has
// no text for it.
std::optional<std::wstring> SystemErrorMessage(DWORD code);

// FormatMessageW's text for `code` (GetLastError() by default), without the
// trailing line break; WinInet codes are looked up in wininet.dll. Falls back
// to "error N" when the system has no text for it.
std::wstring SystemErrorText(DWORD code = GetLastError());

}  // namespace trevalle::win

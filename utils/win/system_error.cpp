#include "utils/win/system_error.h"

#include <wininet.h>

#include "utils/win/wide.h"

namespace trevalle::win {

std::optional<std::wstring> SystemErrorMessage(DWORD code) {
  const bool fromWinInet = code >= INTERNET_ERROR_BASE && code <= INTERNET_ERROR_LAST;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS;
  HMODULE source = fromWinInet ? GetModuleHandleW(L"wininet.dll") : nullptr;
  flags |= source ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM;

  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(flags, source, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0) return std::nullopt;
  std::wstring text(buffer, length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return text;
}

std::wstring SystemErrorText(DWORD code) {
  return SystemErrorMessage(code).value_or(L"error " + Widen(std::to_string(code)));
}

}  // namespace trevalle::win

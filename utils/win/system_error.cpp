#include "utils/win/system_error.h"

#include <wininet.h>

#include "utils/win/wide.h"

namespace trevalle::win {

std::wstring SystemErrorText(DWORD code) {
  const bool fromWinInet = code >= INTERNET_ERROR_BASE && code <= INTERNET_ERROR_LAST;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS;
  HMODULE source = fromWinInet ? GetModuleHandleW(L"wininet.dll") : nullptr;
  flags |= source ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM;

  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(flags, source, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length ? std::wstring(buffer, length) : L"error " + Widen(std::to_string(code));
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return text;
}

}  // namespace trevalle::win

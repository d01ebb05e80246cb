#pragma once
// Conversions at the boundary between our UTF-8 text and the W functions of
// Windows, and for the byte formats that are kept in the system code page.
#include <string>
#include <string_view>

namespace trevalle::win {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The system's ANSI code page (CP_ACP), for files whose format is single-byte
// text in that code page.
std::wstring WidenAnsi(std::string_view ansi);
std::string NarrowAnsi(std::wstring_view wide);

}  // namespace trevalle::win

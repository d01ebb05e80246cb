#pragma once
// printf-like formatting of the localised texts (%s, %d, %.2d, %.1f and the
// like) over a typed argument list, so a text whose placeholders disagree
// with the caller's arguments still formats safely: a missing argument
// renders empty, an extra one is ignored, and a placeholder given an
// argument of another kind shows that argument as well as it can.
#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace trevalle {

class TextArg {
 public:
  using Value = std::variant<std::wstring, long long, double>;

  TextArg(std::wstring_view text) : value_(std::wstring(text)) {}
  TextArg(const wchar_t* text) : value_(std::wstring(text ? text : L"")) {}
  TextArg(const std::wstring& text) : value_(text) {}
  template <std::integral T>
  TextArg(T number) : value_(static_cast<long long>(number)) {}
  template <std::floating_point T>
  TextArg(T number) : value_(static_cast<double>(number)) {}

  const Value& value() const { return value_; }

 private:
  Value value_;
};

// Formats `pattern` with `args`; `decimalSeparator` replaces the full stop of
// floating-point numbers (the user's locale setting).
std::wstring FormatPattern(std::wstring_view pattern, std::initializer_list<TextArg> args,
                           wchar_t decimalSeparator = L'.');

}  // namespace trevalle

#include "dialogs/text_format.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "utils/decimal_text.h"

namespace trevalle {
namespace {

// Bounds that keep a hostile or mistaken text from asking for huge output.
constexpr int kMaxWidth = 64;
constexpr int kMaxPrecision = 20;

struct Spec {
  bool leftAlign = false;
  bool zeroPad = false;
  int width = 0;
  int precision = -1;  // none given
  wchar_t conversion = 0;
};

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

int ReadNumber(std::wstring_view text, size_t& pos, int limit) {
  int value = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    value = std::min(limit, value * 10 + (text[pos] - L'0'));
    ++pos;
  }
  return value;
}

// Parses the placeholder that starts after a '%' at `pos`; on success `pos`
// ends after its conversion character.
bool ParseSpec(std::wstring_view text, size_t& pos, Spec& spec) {
  for (; pos < text.size(); ++pos) {
    if (text[pos] == L'-') spec.leftAlign = true;
    else if (text[pos] == L'0') spec.zeroPad = true;
    else if (text[pos] != L'+' && text[pos] != L' ' && text[pos] != L'#') break;
  }
  spec.width = ReadNumber(text, pos, kMaxWidth);
  if (pos < text.size() && text[pos] == L'.') {
    ++pos;
    spec.precision = ReadNumber(text, pos, kMaxPrecision);
  }
  if (pos < text.size() && (text[pos] == L'l' || text[pos] == L'h')) ++pos;
  if (pos >= text.size()) return false;
  spec.conversion = text[pos];
  if (std::wstring_view(L"sdiuf").find(spec.conversion) == std::wstring_view::npos) return false;
  ++pos;
  return true;
}

std::wstring Ascii(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring IntegerText(long long value, int precision) {
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::wstring digits = Ascii(std::to_string(magnitude));
  if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), L'0');
  return value < 0 ? L"-" + digits : digits;
}

long long Truncated(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9.0e18;
  return static_cast<long long>(std::clamp(value, -kLimit, kLimit));
}

std::wstring FixedText(double value, int precision, wchar_t decimalSeparator) {
  std::wstring text = Ascii(FixedDecimalText(value, precision < 0 ? 6 : precision));
  std::replace(text.begin(), text.end(), L'.', decimalSeparator);
  return text;
}

struct Renderer {
  const Spec& spec;
  wchar_t decimalSeparator;

  std::wstring operator()(const std::wstring& text) const { return text; }
  std::wstring operator()(long long number) const {
    if (spec.conversion == L'f') return FixedText(static_cast<double>(number), spec.precision, decimalSeparator);
    return IntegerText(number, spec.precision);
  }
  std::wstring operator()(double number) const {
    if (spec.conversion == L'f' || spec.conversion == L's') return FixedText(number, spec.precision, decimalSeparator);
    return IntegerText(Truncated(number), spec.precision);
  }
};

bool IsNumeric(const TextArg::Value& value) { return !std::holds_alternative<std::wstring>(value); }

std::wstring Padded(std::wstring text, const Spec& spec, bool numeric) {
  const int missing = spec.width - static_cast<int>(text.size());
  if (missing <= 0) return text;
  if (spec.leftAlign) return text + std::wstring(missing, L' ');
  if (spec.zeroPad && numeric) {
    const size_t signLength = !text.empty() && text[0] == L'-' ? 1 : 0;
    return text.insert(signLength, missing, L'0');
  }
  return std::wstring(missing, L' ') + text;
}

}  // namespace

std::wstring FormatPattern(std::wstring_view pattern, std::initializer_list<TextArg> args,
                           wchar_t decimalSeparator) {
  std::wstring out;
  out.reserve(pattern.size() + 16);
  auto next = args.begin();
  size_t pos = 0;
  while (pos < pattern.size()) {
    const size_t percent = pattern.find(L'%', pos);
    out.append(pattern.substr(pos, percent - pos));
    if (percent == std::wstring_view::npos) break;
    if (percent + 1 < pattern.size() && pattern[percent + 1] == L'%') {
      out += L'%';
      pos = percent + 2;
      continue;
    }
    Spec spec;
    size_t end = percent + 1;
    if (!ParseSpec(pattern, end, spec)) {
      // Not a placeholder we know: keep it as written.
      out += L'%';
      pos = percent + 1;
      continue;
    }
    pos = end;
    if (next == args.end()) continue;  // a missing argument renders empty
    const TextArg::Value& value = (next++)->value();
    out += Padded(std::visit(Renderer{spec, decimalSeparator}, value), spec, IsNumeric(value));
  }
  return out;
}

}  // namespace trevalle

#include "utils/ascii_text.h"

#include <algorithm>

namespace trevalle {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool BlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), Lower);
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), Upper);
  return out;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return Upper(x) == Upper(y); });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && BlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && BlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace trevalle

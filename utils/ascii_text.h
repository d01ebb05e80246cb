#pragma once
// Case and blanks of text whose rules speak of ASCII letters: keys, names,
// headers and command lines. Bytes outside A to Z keep their value, so UTF-8
// text passes through unchanged.
#include <string>
#include <string_view>

namespace trevalle {

std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

// Without the blanks and control characters (every byte up to the space) at
// either end.
std::string_view Trimmed(std::string_view text);

}  // namespace trevalle

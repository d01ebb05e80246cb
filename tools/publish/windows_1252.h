#pragma once
// Windows-1252 text to UTF-8, as Windows itself converts it (the five unused
// codes stand for the control characters of the same number).
#include <string>
#include <string_view>

namespace trevalle::publish {

std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace trevalle::publish

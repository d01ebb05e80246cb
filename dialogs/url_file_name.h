#pragma once
#include <string>
#include <string_view>

namespace trevalle {

// The last segment of an address's path: "setup.exe" of
// "http://host/dl/setup.exe?x=1"; empty when the path ends with a slash.
std::string UrlFileName(std::string_view url);

}  // namespace trevalle

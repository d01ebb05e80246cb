#include "tools/publish/release_files.h"

#include <algorithm>

namespace trevalle::publish {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes decoded; a "%" not followed by two hex digits stays.
std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool ClimbsOut(std::string_view path) {
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> LocalReleaseFile(std::string_view url, const std::string& folder,
                                            const std::optional<std::string>& baseUrl, std::string& error) {
  const std::string_view path = url.substr(0, url.find_first_of("?#"));
  std::string_view relative;
  if (baseUrl) {
    if (path.substr(0, baseUrl->size()) != *baseUrl) {
      error = "the URL " + std::string(url) + " does not begin with the base URL " + *baseUrl;
      return std::nullopt;
    }
    relative = path.substr(baseUrl->size());
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
  } else {
    const std::size_t slash = path.find_last_of('/');
    relative = slash == std::string_view::npos ? path : path.substr(slash + 1);
  }
  const std::string decoded = PercentDecoded(relative);
  if (decoded.empty() || decoded.back() == '/' || ClimbsOut(decoded)) {
    error = "the URL " + std::string(url) + " does not name a file in the folder";
    return std::nullopt;
  }
  return folder + "/" + decoded;
}

}  // namespace trevalle::publish

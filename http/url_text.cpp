#include "http/url_text.h"

#include <algorithm>

namespace trevalle {

std::string WithDefaultScheme(std::string_view url) {
  if (url.find("://") != std::string_view::npos) return std::string(url);
  return "http://" + std::string(url);
}

std::string EncodeURLQuery(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::string_view kEncoded = " #%*+<>";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte >= 128 || kEncoded.find(c) != std::string_view::npos) {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    } else {
      encoded += c;
    }
  }
  return encoded;
}

std::string LocalPathFromURLPath(std::string_view path) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 3 && (path[0] == '/' || path[0] == '\\') && isLetter(path[1]) && path[2] == ':') {
    path.remove_prefix(1);
  }
  std::string local(path);
  std::replace(local.begin(), local.end(), '/', '\\');
  return local;
}

}  // namespace trevalle

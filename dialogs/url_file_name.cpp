#include "dialogs/url_file_name.h"

namespace trevalle {

std::string UrlFileName(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const size_t scheme = url.find("://");
  if (scheme != std::string_view::npos) {
    url.remove_prefix(scheme + 3);
    const size_t pathStart = url.find_first_of("/\\");
    if (pathStart == std::string_view::npos) return {};
    url.remove_prefix(pathStart);
  }
  const size_t slash = url.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

}  // namespace trevalle

#include "utils/url.h"

namespace trevalle {

std::string FileNameFromURL(std::string_view url) {
  if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
    url.remove_prefix(scheme + 3);
    const std::size_t path = url.find_first_of("/\\?#");
    url = path == std::string_view::npos ? std::string_view() : url.substr(path);
  }
  url.remove_prefix(url.find_last_of("/\\:") + 1);  // npos + 1: from the start
  return std::string(url.substr(0, url.find_first_of("?#")));
}

}  // namespace trevalle

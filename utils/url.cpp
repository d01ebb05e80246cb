#include "utils/url.h"

namespace trevalle {

std::string FileNameFromURL(std::string_view url) {
  const std::size_t last = url.find_last_of("/\\:");
  return std::string(last == std::string_view::npos ? url : url.substr(last + 1));
}

}  // namespace trevalle

#include "engine/swaplet_resource.h"

#include "utils/inflate.h"

namespace trevalle {

std::optional<std::string> SwapletProgramFile(std::string_view resource) {
  if (resource.starts_with("MZ")) return std::string(resource);
  std::optional<std::string> file = UnpackBytes(resource);
  if (!file || file->empty()) return std::nullopt;
  return file;
}

}  // namespace trevalle

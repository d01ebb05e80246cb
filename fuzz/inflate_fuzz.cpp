// Any bytes as a packed resource: the decoder must neither crash nor read or
// write out of bounds, and what it gives must have the size it was told.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "utils/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto unpacked = trevalle::UnpackBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!unpacked) return 0;
  std::uint32_t told = 0;
  for (int i = 3; i >= 0; --i) told = told << 8 | data[i];
  if (unpacked->size() != told) std::abort();
  return 0;
}

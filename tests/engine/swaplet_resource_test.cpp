#include "engine/swaplet_resource.h"

#include <gtest/gtest.h>

#include "utils/hex_text.h"

namespace trevalle {
namespace {

std::string Bytes(std::string_view hex) {
  const auto bytes = HexDecode(hex);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(SwapletProgramFile, ExpandsThePackedFormAndKeepsAPlainProgram) {
  // "MZ" followed by three zeros, packed as the build packs it.
  const std::string packed = Bytes("05000000f38d6260600000");
  ASSERT_EQ(SwapletProgramFile(packed), std::string("MZ\0\0\0", 5));
  const std::string plain("MZ\x90\0\3\0", 6);
  EXPECT_EQ(SwapletProgramFile(plain), plain);
  EXPECT_EQ(SwapletProgramFile(packed.substr(0, packed.size() - 2)), std::nullopt);
  EXPECT_EQ(SwapletProgramFile(""), std::nullopt);
  EXPECT_EQ(SwapletProgramFile(Bytes("00000000") + Bytes("0300")), std::nullopt);  // packs nothing
}

}  // namespace
}  // namespace trevalle

#include "utils/inflate.h"

#include <gtest/gtest.h>

#include <string>

#include "utils/hex_text.h"

namespace trevalle {
namespace {

std::string Bytes(std::string_view hex) {
  const auto bytes = HexDecode(hex);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

const std::string kSentence(
    "Trevalle downloads the release files and hands over to Swaplet. "
    "Trevalle downloads the release files and hands over to Swaplet. "
    "Trevalle downloads the release files and hands over to Swaplet. ");

// Streams as zlib writes them (raw deflate), one of each block type.
struct Good {
  const char* name;
  const char* hex;
  std::string expanded;
};
const Good kGood[] = {
    {"stored", "010e00f1ff73746f72656420626c6f636b00ff", std::string("stored block\0\xff", 14)},
    {"fixed codes", "4b4c4a4e444200", "abcabcabcabcabc"},
    {"dynamic codes",
     "c5cbd10980300c04d0556e0297b10b047252e168a409edfaba853fefefb5c96512e1b187c23c519d98142d89eb1613361cfd2311"
     "8b131538b73d621d683fff17",
     kSentence},
    {"copy overlapping itself", "4b4c1c05c40200", std::string(300, 'a')},
};

TEST(Inflate, ExpandsEveryBlockType) {
  for (const Good& good : kGood) {
    EXPECT_EQ(Inflate(Bytes(good.hex), good.expanded.size()), good.expanded) << good.name;
  }
}

TEST(Inflate, RefusesDamagedStreamsAndWrongSizes) {
  const std::string dynamic = Bytes(kGood[2].hex);
  for (std::size_t length = 0; length < dynamic.size(); ++length) {
    EXPECT_EQ(Inflate(dynamic.substr(0, length), kSentence.size()), std::nullopt) << "cut at " << length;
  }
  EXPECT_EQ(Inflate(dynamic, kSentence.size() + 1), std::nullopt);
  EXPECT_EQ(Inflate(dynamic, kSentence.size() - 1), std::nullopt);

  const struct {
    const char* name;
    const char* hex;
  } bad[] = {
      {"stored length without its complement", "010e00f1fe73746f72656420626c6f636b00ff"},
      {"copy from before the start", "030200"},
      {"reserved block type", "07"},
  };
  for (const auto& stream : bad) EXPECT_EQ(Inflate(Bytes(stream.hex), 14), std::nullopt) << stream.name;
}

TEST(UnpackBytes, ReadsTheSizeBeforeTheStream) {
  EXPECT_EQ(UnpackBytes(Bytes("0f000000") + Bytes(kGood[1].hex)), "abcabcabcabcabc");
  EXPECT_EQ(UnpackBytes(Bytes("10000000") + Bytes(kGood[1].hex)), std::nullopt);
  EXPECT_EQ(UnpackBytes(Bytes("ffffffff") + Bytes(kGood[1].hex)), std::nullopt);
  EXPECT_EQ(UnpackBytes(Bytes("0f0000")), std::nullopt);
}

}  // namespace
}  // namespace trevalle

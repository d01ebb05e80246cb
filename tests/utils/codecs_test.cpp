#include <gtest/gtest.h>

#include <string>

#include "utils/base64.h"
#include "utils/hex_text.h"

namespace trevalle {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  using namespace std::literals;
  const struct {
    std::string_view bytes;
    const char* text;
  } cases[] = {{""sv, ""},           {"f"sv, "Zg=="},         {"fo"sv, "Zm8="},         {"foo"sv, "Zm9v"},
               {"foob"sv, "Zm9vYg=="}, {"fooba"sv, "Zm9vYmE="}, {"foobar"sv, "Zm9vYmFy"}, {"\xff\xfe\x00"sv, "//4A"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(Bytes(c.bytes)), c.text);
    EXPECT_EQ(Base64Decode(c.text), Bytes(c.bytes)) << c.text;
  }
}

// One value has one spelling, so a changed character never decodes to the
// same key or signature.
TEST(Base64, RefusesEverythingButTheCanonicalForm) {
  for (const char* text : {"Zg=", "Zg", "Zh==", "Zm9=", "Z===", "====", "Zm=v", "Zm9vYg==Zm9v", "Zm9v\n", " Zm9v",
                           "Zm 9", "Zm9-", "Zm9_", "Zg==\r\n"}) {
    EXPECT_FALSE(Base64Decode(text).has_value()) << text;
  }
}

TEST(HexText, WritesLowerCaseAndReadsOnlyThat) {
  const std::vector<std::uint8_t> bytes = {0x00, 0xff, 0x10, 0xab};
  EXPECT_EQ(HexEncode(bytes), "00ff10ab");
  EXPECT_EQ(HexDecode("00ff10ab"), bytes);
  EXPECT_EQ(HexDecode(""), std::vector<std::uint8_t>());
  for (const char* text : {"0", "00F", "00FF", "0g", " 00", "00 "}) EXPECT_FALSE(HexDecode(text).has_value()) << text;
}

}  // namespace
}  // namespace trevalle

#include "utils/signing_keys.h"

#include <gtest/gtest.h>

#include <numeric>

namespace trevalle {
namespace {

EcdsaPrivateKey CountingKey() {
  EcdsaPrivateKey key;
  std::iota(key.xyd.begin(), key.xyd.end(), std::uint8_t{1});
  return key;
}

TEST(SigningKeys, PublicKeyTextIsTheBase64OfXAndY) {
  const EcdsaPublicKey key = CountingKey().PublicKey();
  EXPECT_EQ(key.xy.front(), 1);
  EXPECT_EQ(key.xy.back(), 64);
  const std::string text = PublicKeyText(key);
  EXPECT_EQ(text.size(), 88u);
  std::string error;
  EXPECT_EQ(ParsePublicKey(" " + text + "\r\n", error), key);
  for (const std::string& bad : {std::string(), text.substr(4), text + "AAAA", "-" + text.substr(1)}) {
    EXPECT_FALSE(ParsePublicKey(bad, error).has_value()) << bad;
    EXPECT_NE(error.find("not a public key"), std::string::npos);
  }
}

TEST(SigningKeys, PrivateKeyFileHasItsLabelAndAllThreeParts) {
  const EcdsaPrivateKey key = CountingKey();
  const std::string content = PrivateKeyFileContent(key);
  EXPECT_EQ(content.substr(0, content.find('\n')), "TREVALLE ECDSA P-256 PRIVATE KEY");
  std::string error;
  const auto read = ParsePrivateKeyFile(content, error);
  ASSERT_TRUE(read.has_value()) << error;
  EXPECT_EQ(read->xyd, key.xyd);

  std::string crlf = content;
  crlf.replace(crlf.find('\n'), 1, "\r\n");
  EXPECT_TRUE(ParsePrivateKeyFile(crlf, error).has_value());
  // A public key file is not a private key file, and neither is a key
  // without its label.
  for (const std::string& bad : {PublicKeyText(key.PublicKey()) + "\n", content.substr(content.find('\n') + 1),
                                "TREVALLE ECDSA P-256 PUBLIC KEY" + content.substr(content.find('\n'))}) {
    EXPECT_FALSE(ParsePrivateKeyFile(bad, error).has_value()) << bad;
  }
}

}  // namespace
}  // namespace trevalle

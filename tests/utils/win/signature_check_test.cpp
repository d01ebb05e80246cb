#include "utils/win/signature_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/utils/win/temp_folder.h"
#include "utils/base64.h"
#include "utils/hex_text.h"
#include "utils/signing_keys.h"

namespace trevalle::win {
namespace {

// Made with the openssl program (`openssl dgst -sha256 -sign`), its DER
// signature written as r || s: what the publisher's tool on Linux signs with.
constexpr const char* kOpenSslPublicKey =
    "wHQGDtJVLGH395qtEUhWY2awx4nJeh9cJknucziKbAxsBsv372ZdP2B8wKnqxbv4o5t7dw1ad5jpzdCfwelgLw==";
constexpr std::string_view kOpenSslMessage = "#version=1.0\r\n#url1=http://example.test/a.exe\r\n";
constexpr const char* kOpenSslSignature =
    "4f9ET3kS73Y9Fs7+kV/tKL72iodbF0As0IR/fXttcdwaWE7hbjSlzxkvoWVPKLmo659kFnZO32Q66Rcft3D90g==";

EcdsaSignature SignatureFromText(const std::string& text) {
  const auto bytes = Base64Decode(text);
  EcdsaSignature signature{};
  std::copy(bytes->begin(), bytes->end(), signature.begin());
  return signature;
}

TEST(Sha256, GivesTheStandardDigestsWholeOrInPieces) {
  EXPECT_EQ(HexEncode(Sha256Of("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(HexEncode(Sha256Of("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  Sha256 pieces;
  const std::string block(1000, 'a');
  for (int i = 0; i < 1000; ++i) pieces.Update(block.data(), block.size());
  EXPECT_EQ(HexEncode(pieces.Finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(DigestFile, GivesSizeAndHashOrTheSystemsReason) {
  const TempFolder folder;
  const std::string content(200000, 'x');
  std::string error;
  const auto digest = DigestFile(folder.Write("release.bin", content), error);
  ASSERT_TRUE(digest.has_value()) << error;
  EXPECT_EQ(digest->size, content.size());
  EXPECT_EQ(digest->sha256, Sha256Of(content));

  EXPECT_FALSE(DigestFile(folder.Path() + "missing.bin", error).has_value());
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find("error "), std::string::npos) << error;  // words, not a bare code
}

TEST(CngSignatureVerifier, AcceptsAnOpenSslSignatureAndNothingChanged) {
  std::string error;
  const auto key = ParsePublicKey(kOpenSslPublicKey, error);
  ASSERT_TRUE(key.has_value()) << error;
  const EcdsaSignature signature = SignatureFromText(kOpenSslSignature);
  const CngSignatureVerifier verifier;
  EXPECT_TRUE(verifier.Verify(*key, kOpenSslMessage, signature));

  std::string changed(kOpenSslMessage);
  changed[10] = '1';
  EXPECT_FALSE(verifier.Verify(*key, changed, signature));
  EcdsaSignature flipped = signature;
  flipped[40] ^= 0x01;
  EXPECT_FALSE(verifier.Verify(*key, kOpenSslMessage, flipped));
  EcdsaPublicKey otherKey = *key;
  otherKey.xy[63] ^= 0x01;  // no longer a point of the curve
  EXPECT_FALSE(verifier.Verify(otherKey, kOpenSslMessage, signature));
  EXPECT_FALSE(verifier.Verify(EcdsaPublicKey{}, kOpenSslMessage, signature));
  EXPECT_FALSE(verifier.Verify(*key, kOpenSslMessage, EcdsaSignature{}));
}

// A release signed by trevalle-publish on Linux (OpenSSL): what the engine
// receives from the update server.
constexpr const char* kPublisherKey =
    "09CPQzP67tDtkweJxfxABfgMVdZWvCGi28ZcQHtIeJCGdpkkYI6GPyg92P/q2NuJg2vvYEM8nY2MueSEsGAtVA==";
constexpr std::string_view kReleaseFile = "Trevalle 2.0";
constexpr std::string_view kReleaseURL = "http://updates.example.test/Trevalle.exe";
constexpr std::string_view kSignedInfoFile =
    "#version=2.0\r\n"
    "#url1=http://updates.example.test/Trevalle.exe=%current%Trevalle.exe\r\n"
    "#release-files={\r\n"
    "fb86287bd28154e89a58f5a4370a65bf05437d08adfe29667b1e4676a8afb9a0 12 http://updates.example.test/Trevalle.exe\r\n"
    "}\r\n"
    "#signature=lvQ8zfu82zZkgKJJa+SvaT9gGripg+7uQOyGkyzutixudMoEN33cjAHwv7yBiFhosTXhqcnkBTtWpGU1mxpIVw==\r\n";

TEST(VerifyInfoFileWithKeyText, AcceptsTheSignedReleaseUnderItsKeyOnly) {
  const VerifiedInfoFile verified = VerifyInfoFileWithKeyText(kSignedInfoFile, kSignedInfoFile, kPublisherKey);
  ASSERT_TRUE(verified.ok()) << verified.reason;
  ASSERT_EQ(verified.files.size(), 1u);
  EXPECT_EQ(verified.files[0].url, kReleaseURL);
  EXPECT_EQ(verified.files[0].digest, (FileDigest{kReleaseFile.size(), Sha256Of(kReleaseFile)}));

  std::string changed(kSignedInfoFile);
  changed.replace(changed.find("2.0"), 3, "2.1");
  EXPECT_EQ(VerifyInfoFileWithKeyText(changed, changed, kPublisherKey).failure, VerificationFailure::badSignature);
  EXPECT_EQ(VerifyInfoFileWithKeyText(kSignedInfoFile, kSignedInfoFile, kOpenSslPublicKey).failure,
            VerificationFailure::badSignature);
  for (const char* notAKey : {"", "AAAA", "key"}) {
    const VerifiedInfoFile refused = VerifyInfoFileWithKeyText(kSignedInfoFile, kSignedInfoFile, notAKey);
    EXPECT_EQ(refused.failure, VerificationFailure::invalidPublicKey) << notAKey;
    EXPECT_NE(refused.reason.find("the update public key is not a public key"), std::string::npos) << refused.reason;
  }
}

TEST(VerifyReceivedFile, ReadsTheFileBackAndComparesItWithTheList) {
  const VerifiedInfoFile verified = VerifyInfoFileWithKeyText(kSignedInfoFile, kSignedInfoFile, kPublisherKey);
  ASSERT_TRUE(verified.ok()) << verified.reason;
  const TempFolder folder;
  const struct {
    std::string content;
    VerificationFailure failure;
  } cases[] = {
      {std::string(kReleaseFile), VerificationFailure::none},
      {"Trevalle 2.1", VerificationFailure::hashMismatch},
      {"Trevalle 2.", VerificationFailure::sizeMismatch},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Write("Trevalle.exe.ueTMP", c.content);
    const Verification check = VerifyReceivedFile(verified.files, kReleaseURL, path);
    EXPECT_EQ(check.failure, c.failure) << c.content << ": " << check.reason;
  }
  const Verification missing = VerifyReceivedFile(verified.files, kReleaseURL, folder.Path() + "gone.ueTMP");
  EXPECT_EQ(missing.failure, VerificationFailure::unreadableFile);
  EXPECT_NE(missing.reason.find("gone.ueTMP"), std::string::npos) << missing.reason;
}

}  // namespace
}  // namespace trevalle::win

#include "utils/signing_keys.h"

#include <algorithm>

#include "utils/ascii_text.h"
#include "utils/base64.h"

namespace trevalle {
namespace {

template <std::size_t N>
bool DecodeExactly(std::string_view text, std::array<std::uint8_t, N>& out) {
  const auto bytes = Base64Decode(text);
  if (!bytes || bytes->size() != N) return false;
  std::copy(bytes->begin(), bytes->end(), out.begin());
  return true;
}

}  // namespace

EcdsaPublicKey EcdsaPrivateKey::PublicKey() const {
  EcdsaPublicKey key;
  std::copy_n(xyd.begin(), key.xy.size(), key.xy.begin());
  return key;
}

std::string PublicKeyText(const EcdsaPublicKey& key) { return Base64Encode(key.xy); }

std::optional<EcdsaPublicKey> ParsePublicKey(std::string_view text, std::string& error) {
  EcdsaPublicKey key;
  if (!DecodeExactly(Trimmed(text), key.xy)) {
    error = "not a public key: expected the base64 of 64 bytes (88 characters)";
    return std::nullopt;
  }
  return key;
}

std::string PrivateKeyFileContent(const EcdsaPrivateKey& key) {
  return std::string(kPrivateKeyLabel) + "\n" + Base64Encode(key.xyd) + "\n";
}

std::optional<EcdsaPrivateKey> ParsePrivateKeyFile(std::string_view content, std::string& error) {
  content = Trimmed(content);
  const std::size_t lineEnd = content.find('\n');
  EcdsaPrivateKey key;
  if (lineEnd == std::string_view::npos || Trimmed(content.substr(0, lineEnd)) != kPrivateKeyLabel ||
      !DecodeExactly(Trimmed(content.substr(lineEnd + 1)), key.xyd)) {
    error = "not a private key file: expected the line \"" + std::string(kPrivateKeyLabel) +
            "\" and the base64 of 96 bytes";
    return std::nullopt;
  }
  return key;
}

}  // namespace trevalle

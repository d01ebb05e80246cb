#include "tools/publish/key_files.h"

#include "tools/publish/platform.h"
#include "utils/signing_keys.h"

namespace trevalle::publish {
namespace {

template <typename Parse>
auto ReadKeyFile(const std::string& path, std::string& error, Parse parse) -> decltype(parse(std::string(), error)) {
  std::string why;
  const auto content = ReadWholeFile(path, why);
  if (!content) {
    error = "cannot read " + path + ": " + why;
    return std::nullopt;
  }
  auto key = parse(*content, why);
  if (!key) error = path + ": " + why;
  return key;
}

}  // namespace

std::optional<EcdsaPublicKey> ReadPublicKeyFile(const std::string& path, std::string& error) {
  return ReadKeyFile(path, error, [](const std::string& content, std::string& why) {
    return ParsePublicKey(content, why);
  });
}

std::optional<EcdsaPrivateKey> ReadPrivateKeyFile(const std::string& path, std::string& error) {
  return ReadKeyFile(path, error, [](const std::string& content, std::string& why) {
    return ParsePrivateKeyFile(content, why);
  });
}

}  // namespace trevalle::publish

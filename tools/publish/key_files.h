#pragma once
// Reading the key files that `keygen` writes.
#include <optional>
#include <string>

#include "utils/signature_types.h"

namespace trevalle::publish {

// Nothing, with `error` naming the file and the problem, when the file
// cannot be read or holds no key of its kind.
std::optional<EcdsaPublicKey> ReadPublicKeyFile(const std::string& path, std::string& error);
std::optional<EcdsaPrivateKey> ReadPrivateKeyFile(const std::string& path, std::string& error);

}  // namespace trevalle::publish

#pragma once
// The text forms of the publisher's keys.
//
// Public key: the base64 of X || Y (88 characters), on one line. The same
// text is the engine's UpdatePublicKey setting.
//
// Private key file: the line "TREVALLE ECDSA P-256 PRIVATE KEY", then the
// base64 of X || Y || d (128 characters) on the next line, each line ended
// by LF (CR LF is accepted too).
#include <optional>
#include <string>
#include <string_view>

#include "utils/signature_types.h"

namespace trevalle {

inline constexpr std::string_view kPrivateKeyLabel = "TREVALLE ECDSA P-256 PRIVATE KEY";

std::string PublicKeyText(const EcdsaPublicKey& key);
// The key from its text; blanks and line breaks around it are ignored.
// Nothing, with `error` set, for anything else.
std::optional<EcdsaPublicKey> ParsePublicKey(std::string_view text, std::string& error);

std::string PrivateKeyFileContent(const EcdsaPrivateKey& key);
std::optional<EcdsaPrivateKey> ParsePrivateKeyFile(std::string_view content, std::string& error);

}  // namespace trevalle

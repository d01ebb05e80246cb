#pragma once
// The values of signed updates: ECDSA on the curve P-256 with SHA-256, in
// the raw forms both Windows CNG and OpenSSL can take.
#include <array>
#include <cstdint>

namespace trevalle {

using Sha256Digest = std::array<std::uint8_t, 32>;

// r || s, each 32 bytes big-endian.
using EcdsaSignature = std::array<std::uint8_t, 64>;

// The public point X || Y, each 32 bytes big-endian (the body of CNG's
// BCRYPT_ECCPUBLIC_BLOB).
struct EcdsaPublicKey {
  std::array<std::uint8_t, 64> xy{};
  bool operator==(const EcdsaPublicKey&) const = default;
};

// X || Y || d (the body of CNG's BCRYPT_ECCPRIVATE_BLOB).
struct EcdsaPrivateKey {
  std::array<std::uint8_t, 96> xyd{};
  EcdsaPublicKey PublicKey() const;
};

// What a received file is checked by.
struct FileDigest {
  std::uint64_t size = 0;
  Sha256Digest sha256{};
  bool operator==(const FileDigest&) const = default;
};

}  // namespace trevalle

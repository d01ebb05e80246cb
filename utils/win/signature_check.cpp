#include "utils/win/signature_check.h"

#include <winternl.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "utils/signing_keys.h"
#include "utils/win/system_error.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

bool Succeeded(NTSTATUS status) { return status >= 0; }

void Check(const char* call, NTSTATUS status) {
  if (!Succeeded(status)) throw CngError(call, status);
}

AlgorithmHandle OpenAlgorithm(const wchar_t* name) {
  BCRYPT_ALG_HANDLE handle = nullptr;
  Check("BCryptOpenAlgorithmProvider", BCryptOpenAlgorithmProvider(&handle, name, nullptr, 0));
  return AlgorithmHandle(handle);
}

// BCRYPT_ECCPUBLIC_BLOB: the header, then X and Y.
std::vector<UCHAR> PublicKeyBlob(const EcdsaPublicKey& key) {
  BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
  std::vector<UCHAR> blob(sizeof header + key.xy.size());
  std::copy_n(reinterpret_cast<const UCHAR*>(&header), sizeof header, blob.begin());
  std::copy(key.xy.begin(), key.xy.end(), blob.begin() + sizeof header);
  return blob;
}

}  // namespace

CngError::CngError(const char* call, NTSTATUS status)
    : std::runtime_error(std::string(call) + ": " + Narrow(SystemErrorText(RtlNtStatusToDosError(status)))) {}

Sha256::Sha256() : algorithm_(OpenAlgorithm(BCRYPT_SHA256_ALGORITHM)) {
  BCRYPT_HASH_HANDLE hash = nullptr;
  Check("BCryptCreateHash", BCryptCreateHash(algorithm_.get(), &hash, nullptr, 0, nullptr, 0, 0));
  hash_.reset(hash);
}

void Sha256::Update(const void* data, std::size_t size) {
  auto* bytes = static_cast<UCHAR*>(const_cast<void*>(data));
  while (size > 0) {
    const ULONG piece = static_cast<ULONG>(std::min<std::size_t>(size, std::numeric_limits<ULONG>::max()));
    Check("BCryptHashData", BCryptHashData(hash_.get(), bytes, piece, 0));
    bytes += piece;
    size -= piece;
  }
}

Sha256Digest Sha256::Finish() {
  Sha256Digest digest{};
  Check("BCryptFinishHash", BCryptFinishHash(hash_.get(), digest.data(), static_cast<ULONG>(digest.size()), 0));
  return digest;
}

Sha256Digest Sha256Of(std::string_view bytes) {
  Sha256 hash;
  hash.Update(bytes.data(), bytes.size());
  return hash.Finish();
}

std::optional<FileDigest> DigestFile(const std::string& path, std::string& error) {
  FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    error = Narrow(SystemErrorText());
    return std::nullopt;
  }
  try {
    Sha256 hash;
    FileDigest digest;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
        error = Narrow(SystemErrorText());
        return std::nullopt;
      }
      if (got == 0) break;
      hash.Update(buffer.data(), got);
      digest.size += got;
    }
    digest.sha256 = hash.Finish();
    return digest;
  } catch (const CngError& e) {
    error = e.what();
    return std::nullopt;
  }
}

bool CngSignatureVerifier::Verify(const EcdsaPublicKey& key, std::string_view message,
                                  const EcdsaSignature& signature) const {
  try {
    const AlgorithmHandle algorithm = OpenAlgorithm(BCRYPT_ECDSA_P256_ALGORITHM);
    std::vector<UCHAR> blob = PublicKeyBlob(key);
    BCRYPT_KEY_HANDLE imported = nullptr;
    if (!Succeeded(BCryptImportKeyPair(algorithm.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &imported, blob.data(),
                                       static_cast<ULONG>(blob.size()), 0))) {
      return false;
    }
    const KeyHandle publicKey(imported);
    Sha256Digest digest = Sha256Of(message);
    EcdsaSignature copy = signature;
    return Succeeded(BCryptVerifySignature(publicKey.get(), nullptr, digest.data(), static_cast<ULONG>(digest.size()),
                                           copy.data(), static_cast<ULONG>(copy.size()), 0));
  } catch (const CngError&) {
    return false;
  }
}

VerifiedInfoFile VerifyInfoFileWithKeyText(std::string_view received, std::string_view text,
                                           std::string_view publicKeyText) {
  std::string error;
  const auto key = ParsePublicKey(publicKeyText, error);
  if (!key) {
    VerifiedInfoFile result;
    result.failure = VerificationFailure::invalidPublicKey;
    result.reason = "the update public key is " + error;
    return result;
  }
  return VerifyInfoFile(received, text, *key, CngSignatureVerifier());
}

Verification VerifyReceivedFile(const std::vector<ReleaseFileEntry>& signedFiles, std::string_view url,
                                const std::string& path) {
  std::string error;
  const auto digest = DigestFile(path, error);
  if (!digest) return {VerificationFailure::unreadableFile, "cannot read back " + path + ": " + error};
  return CheckReceivedFile(signedFiles, url, *digest);
}

}  // namespace trevalle::win

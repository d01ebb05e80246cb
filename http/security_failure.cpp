#include "http/security_failure.h"

namespace trevalle {
namespace {

struct Description {
  std::uint32_t code;
  std::string_view text;
};

// ERROR_INTERNET_SEC_* and relatives of wininet.h.
constexpr Description kCertificateErrors[] = {
    {12037, "The server's certificate has expired or is not yet valid."},
    {12038, "The server's certificate was issued for another host name."},
    {12044, "The server asks for a client certificate."},
    {12045, "The server's certificate was issued by an authority that is not trusted."},
    {12055, "The server's certificate has errors."},
    {12056, "The server's certificate could not be checked for revocation."},
    {12057, "The server's certificate could not be checked for revocation, or its chain is incomplete."},
    {12169, "The server's certificate is invalid."},
    {12170, "The server's certificate has been revoked."},
};

}  // namespace

bool IsCertificateError(std::uint32_t code) {
  for (const Description& entry : kCertificateErrors) {
    if (entry.code == code) return true;
  }
  return false;
}

std::string_view SecurityFailureDescription(std::uint32_t code) {
  if (code == kRedirectToInsecureError) return "The secure address was redirected to an insecure one.";
  for (const Description& entry : kCertificateErrors) {
    if (entry.code == code) return entry.text;
  }
  return "The connection is not secure.";
}

}  // namespace trevalle

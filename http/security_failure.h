#pragma once
// Transfers refused for the security of the connection: a server
// certificate the system does not trust, or a secure address redirected to
// an insecure one. They are an outcome of their own, never "no response".
#include <cstdint>
#include <string_view>

namespace trevalle {

// The network library's error for a secure address redirected to a plain
// one (ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR).
inline constexpr std::uint32_t kRedirectToInsecureError = 12040;

// Whether a failed send with this network-library error code was refused
// for the server's certificate.
bool IsCertificateError(std::uint32_t code);

// What a refusal means, for systems that have no text of their own for the
// code (every code of IsCertificateError and kRedirectToInsecureError).
std::string_view SecurityFailureDescription(std::uint32_t code);

}  // namespace trevalle

#pragma once
// The test servers' HTTPS certificates come from a throw-away authority
// (tests/servers/test_ca.sh). A test that talks HTTPS to them makes the
// Wine prefix it runs in trust that authority: the machine's root store of
// the prefix, nothing outside it.
#include <filesystem>

namespace trevalle::test {

// Adds the certificate in `derFile` (DER) to the prefix's root store, once
// per file and process. Throws std::runtime_error with the system's reason
// when it cannot.
void TrustTestAuthority(const std::filesystem::path& derFile);

}  // namespace trevalle::test

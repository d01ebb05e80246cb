/*
 * Adds a DER certificate to the machine's root store, at most once per path in a process. Failures
 * are thrown as runtime_error, so a normal return means the certificate was added by this call or
 * an earlier one.
 */
#include "tests/support/trust/trusted_authority.h"

#include <windows.h>
#include <wincrypt.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "utils/win/system_error.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::test {
namespace {

// Fixes the flags argument at 0 to give the handle wrapper a one-argument close function.
BOOL CloseStore(HCERTSTORE store) { return CertCloseStore(store, 0); }
using CertStore = win::UniqueHandle<win::handle_traits::Simple<HCERTSTORE, CloseStore>>;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + win::Narrow(win::SystemErrorText()));
}

}  // namespace

void TrustTestAuthority(const std::filesystem::path& derFile) {
  static std::mutex lock;
  static std::set<std::filesystem::path> trusted;
  // Held through the whole addition, so a second thread returns only after the certificate is in
  // the store.
  const std::lock_guard<std::mutex> guard(lock);
  if (trusted.count(derFile)) return;
  std::ifstream in(derFile, std::ios::binary);
  const std::string der{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A file that cannot be opened also reads as empty and ends here.
  if (der.empty()) throw std::runtime_error("no test authority in " + derFile.string());
  // The machine's store: no question to the user (the prefix's user is an
  // administrator), and every process of the prefix sees it.
  const CertStore store(
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT"));
  if (!store) Fail("the root store of the prefix does not open");
  if (!CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                        static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
    Fail("the test authority was not added to the root store");
  // Recorded only after success, so a call that threw can be tried again.
  trusted.insert(derFile);
}

}  // namespace trevalle::test

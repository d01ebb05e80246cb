#include "http/win/crack_url.h"

#include <windows.h>
#include <wininet.h>

#include "http/url_text.h"
#include "utils/win/sized_record.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

// A part's buffer: its largest length plus the terminating zero.
struct PartBuffer {
  explicit PartBuffer(std::size_t largest) : text(largest + 1, L'\0') {}
  std::wstring text;
  DWORD Capacity() const { return static_cast<DWORD>(text.size()); }
  std::string Value(DWORD length) const { return Narrow(std::wstring_view(text.data(), length)); }
};

}  // namespace

bool CrackURL(std::string_view url, TkxURLParts& parts) {
  PartBuffer scheme(32), host(256), user(128), password(128), path(2048), extra(2048);
  URL_COMPONENTSW components;
  ClearSizedRecord(components);
  components.lpszScheme = scheme.text.data();
  components.dwSchemeLength = scheme.Capacity();
  components.lpszHostName = host.text.data();
  components.dwHostNameLength = host.Capacity();
  components.lpszUserName = user.text.data();
  components.dwUserNameLength = user.Capacity();
  components.lpszPassword = password.text.data();
  components.dwPasswordLength = password.Capacity();
  components.lpszUrlPath = path.text.data();
  components.dwUrlPathLength = path.Capacity();
  components.lpszExtraInfo = extra.text.data();
  components.dwExtraInfoLength = extra.Capacity();
  const std::wstring wide = Widen(WithDefaultScheme(url));
  // ICU_ESCAPE asks for the escape sequences to be decoded; Wine reads that
  // request only from ICU_DECODE, which Windows treats alike.
  if (!InternetCrackUrlW(wide.c_str(), static_cast<DWORD>(wide.size()), ICU_ESCAPE | ICU_DECODE,
                         &components)) {
    return false;
  }
  parts.Scheme = scheme.Value(components.dwSchemeLength);
  parts.HostName = host.Value(components.dwHostNameLength);
  parts.UserName = user.Value(components.dwUserNameLength);
  parts.Password = password.Value(components.dwPasswordLength);
  parts.Path = path.Value(components.dwUrlPathLength);
  parts.ExtraInfo = extra.Value(components.dwExtraInfoLength);
  parts.Port = components.nPort;
  return true;
}

}  // namespace trevalle::win

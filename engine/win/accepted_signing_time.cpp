#include "engine/win/accepted_signing_time.h"

#include "utils/win/registry.h"
#include "utils/win/system_error.h"
#include "utils/win/wide.h"

namespace trevalle::win {

AcceptedSigningTime::AcceptedSigningTime(const std::string& programFileName, std::string infoFileURL)
    : key_("Software\\Trevalle Web Install\\Accepted info files\\" + programFileName),
      infoFileURL_(std::move(infoFileURL)) {}

std::optional<SigningTime> AcceptedSigningTime::Newest() const {
  return ParseSigningTime(RegReadString(key_, infoFileURL_, HKEY_CURRENT_USER));
}

std::optional<std::string> AcceptedSigningTime::Remember(SigningTime time) const {
  const LONG error = RegWriteString(key_, infoFileURL_, FormatSigningTime(time), HKEY_CURRENT_USER);
  if (error == ERROR_SUCCESS) return std::nullopt;
  return Narrow(SystemErrorText(static_cast<DWORD>(error)));
}

}  // namespace trevalle::win

#pragma once
// The newest signing time of an info file that this user's copy of a
// program has accepted from one info-file address, so that an older signed
// info file served again is refused. Kept under
// HKCU\Software\Trevalle Web Install\Accepted info files\<program file name>,
// one text value per info-file address ("2026-12-15T11:58:36Z").
#include <optional>
#include <string>

#include "utils/signing_time.h"

namespace trevalle::win {

class AcceptedSigningTime {
 public:
  AcceptedSigningTime(const std::string& programFileName, std::string infoFileURL);

  // Nothing before the first info file with a time was accepted (or when
  // the stored value is not a time).
  std::optional<SigningTime> Newest() const;
  // Stores `time` as the newest; a failure is the system's error text.
  std::optional<std::string> Remember(SigningTime time) const;

 private:
  std::string key_;
  std::string infoFileURL_;
};

}  // namespace trevalle::win

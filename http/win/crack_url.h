#pragma once
// Splitting an address into its parts with the network library.
#include <cstdint>
#include <string>
#include <string_view>

namespace trevalle::win {

struct TkxURLParts {
  std::string Scheme;
  std::string HostName;
  std::string UserName;
  std::string Password;
  std::string Path;
  std::string ExtraInfo;  // query and fragment
  std::uint16_t Port = 0;
};

// Splits `url` ("http://" put in front when it has no "://"), turning
// escape sequences into the characters they stand for. On failure, a part
// too long for its buffer included, `parts` stays as it was.
bool CrackURL(std::string_view url, TkxURLParts& parts);

}  // namespace trevalle::win

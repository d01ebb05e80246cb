#pragma once
// The user name and password for HTTP authentication, and the "LInfo"
// record in which a component stream keeps both. Its scrambling only keeps
// them from being read at a glance; it protects nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trevalle {

// Record: one byte N (user name length + password length + 1), then N
// payload bytes (U, the U bytes of the user name, the password), each
// XOR (N XOR kLoginInfoMask). At most 128 bytes.
inline constexpr std::uint8_t kLoginInfoMask = 0xA5;
inline constexpr std::size_t kMaxLoginInfoPayload = 127;

struct TkxLogin {
  std::string Username;
  std::string Password;
  friend bool operator==(const TkxLogin&, const TkxLogin&) = default;
};

// Nothing when user name and password together exceed 126 bytes: the record
// cannot hold them, and half of them must not be kept.
std::optional<std::string> EncodeLoginInfo(const TkxLogin& login);
// Nothing when the record is shorter than its count says or its user name
// length does not fit the payload.
std::optional<TkxLogin> DecodeLoginInfo(std::string_view record);

class TkxLoginComponent {
 public:
  virtual ~TkxLoginComponent() = default;

  std::string HTTPUsername;
  std::string HTTPPassword;

  // Whether there is a record to write (either text not empty, and both fit).
  bool HasLoginInfo() const;
  // The record, empty when there is none to write.
  std::string WriteLoginInfo() const;
  // Takes both texts from a record; a malformed one changes nothing.
  bool ReadLoginInfo(std::string_view record);
};

}  // namespace trevalle

#include "http/login_component.h"

namespace trevalle {
namespace {

void Scramble(std::string& payload, std::uint8_t count) {
  const auto key = static_cast<char>(count ^ kLoginInfoMask);
  for (char& byte : payload) byte = static_cast<char>(byte ^ key);
}

}  // namespace

std::optional<std::string> EncodeLoginInfo(const TkxLogin& login) {
  const std::size_t count = login.Username.size() + login.Password.size() + 1;
  if (count > kMaxLoginInfoPayload) return std::nullopt;
  std::string payload;
  payload += static_cast<char>(login.Username.size());
  payload += login.Username;
  payload += login.Password;
  Scramble(payload, static_cast<std::uint8_t>(count));
  return static_cast<char>(count) + payload;
}

std::optional<TkxLogin> DecodeLoginInfo(std::string_view record) {
  if (record.empty()) return std::nullopt;
  const auto count = static_cast<std::uint8_t>(record[0]);
  if (count == 0 || record.size() < 1u + count) return std::nullopt;
  std::string payload(record.substr(1, count));
  Scramble(payload, count);
  const auto userLength = static_cast<std::uint8_t>(payload[0]);
  if (userLength > count - 1u) return std::nullopt;
  return TkxLogin{payload.substr(1, userLength), payload.substr(1u + userLength)};
}

bool TkxLoginComponent::HasLoginInfo() const {
  return (!HTTPUsername.empty() || !HTTPPassword.empty()) &&
         EncodeLoginInfo({HTTPUsername, HTTPPassword}).has_value();
}

std::string TkxLoginComponent::WriteLoginInfo() const {
  if (!HasLoginInfo()) return {};
  return *EncodeLoginInfo({HTTPUsername, HTTPPassword});
}

bool TkxLoginComponent::ReadLoginInfo(std::string_view record) {
  const std::optional<TkxLogin> login = DecodeLoginInfo(record);
  if (!login) return false;
  HTTPUsername = login->Username;
  HTTPPassword = login->Password;
  return true;
}

}  // namespace trevalle

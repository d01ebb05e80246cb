#include "tests/utils/win/registry_fixture.h"

#include <stdexcept>

namespace trevalle::win {
namespace {

std::vector<BYTE> TextBytes(const std::wstring& text) {
  const auto* begin = reinterpret_cast<const BYTE*>(text.c_str());
  return std::vector<BYTE>(begin, begin + (text.size() + 1) * sizeof(wchar_t));
}

}  // namespace

ScopedRegistryKey::ScopedRegistryKey(HKEY root, std::wstring path) : root_(root), path_(std::move(path)) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(root_, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS) {
    throw std::runtime_error("cannot create a registry key for the test");
  }
  RegCloseKey(key);
  created_ = disposition == REG_CREATED_NEW_KEY;
}

ScopedRegistryKey::~ScopedRegistryKey() {
  if (created_) RegDeleteTreeW(root_, path_.c_str());
}

ScopedRegistryValue::ScopedRegistryValue(HKEY root, std::wstring key, std::wstring name,
                                         std::optional<std::wstring> text)
    : root_(root), key_(std::move(key)), name_(std::move(name)) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegGetValueW(root_, key_.c_str(), name_.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) ==
      ERROR_SUCCESS) {
    std::vector<BYTE> bytes(size);
    RegGetValueW(root_, key_.c_str(), name_.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, bytes.data(), &size);
    bytes.resize(size);
    old_.emplace(type, std::move(bytes));
  }
  if (text) {
    Set(std::make_pair(DWORD{REG_SZ}, TextBytes(*text)));
  } else {
    Set(std::nullopt);
  }
}

ScopedRegistryValue::ScopedRegistryValue(HKEY root, std::wstring key, std::wstring name, DWORD type,
                                         std::vector<BYTE> bytes)
    : ScopedRegistryValue(root, std::move(key), std::move(name), std::nullopt) {
  Set(std::make_pair(type, std::move(bytes)));
}

ScopedRegistryValue::~ScopedRegistryValue() { Set(old_); }

void ScopedRegistryValue::Set(const std::optional<std::pair<DWORD, std::vector<BYTE>>>& value) {
  HKEY key = nullptr;
  if (!value) {
    // Deleting must not create the key.
    if (RegOpenKeyExW(root_, key_.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, name_.c_str());
  } else if (RegCreateKeyExW(root_, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
             ERROR_SUCCESS) {
    RegSetValueExW(key, name_.c_str(), 0, value->first, value->second.data(),
                   static_cast<DWORD>(value->second.size()));
  } else {
    return;
  }
  RegCloseKey(key);
}

}  // namespace trevalle::win

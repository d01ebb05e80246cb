#pragma once
// Registry changes a test makes and takes back when it ends.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace trevalle::win {

// Creates the key (with its parents) and deletes it with everything below
// it at the end, unless it existed before.
class ScopedRegistryKey {
 public:
  ScopedRegistryKey(HKEY root, std::wstring path);
  ~ScopedRegistryKey();
  ScopedRegistryKey(const ScopedRegistryKey&) = delete;
  ScopedRegistryKey& operator=(const ScopedRegistryKey&) = delete;

 private:
  HKEY root_;
  std::wstring path_;
  bool created_ = false;
};

// Sets a value and restores the one it replaced (or its absence) at the end.
class ScopedRegistryValue {
 public:
  // A string value; nothing deletes the value.
  ScopedRegistryValue(HKEY root, std::wstring key, std::wstring name, std::optional<std::wstring> text);
  // Raw bytes of the given type.
  ScopedRegistryValue(HKEY root, std::wstring key, std::wstring name, DWORD type, std::vector<BYTE> bytes);
  ~ScopedRegistryValue();
  ScopedRegistryValue(const ScopedRegistryValue&) = delete;
  ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;

 private:
  void Set(const std::optional<std::pair<DWORD, std::vector<BYTE>>>& value);

  HKEY root_;
  std::wstring key_;
  std::wstring name_;
  std::optional<std::pair<DWORD, std::vector<BYTE>>> old_;
};

}  // namespace trevalle::win

#include "utils/win/registry.h"

#include <vector>

#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

std::wstring KeyPath(const std::string& subKey) {
  const std::size_t start = subKey.find_first_not_of('\\');
  return Widen(start == std::string::npos ? std::string() : subKey.substr(start));
}

RegKey OpenForReading(const std::string& subKey, HKEY root) {
  const std::wstring path = KeyPath(subKey);
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return RegKey();
  return RegKey(key);
}

}  // namespace

std::string RegReadString(const std::string& subKey, const std::string& valueName, HKEY root) {
  const RegKey key = OpenForReading(subKey, root);
  if (!key) return {};
  const std::wstring name = Widen(valueName);
  DWORD size = 0;
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return {};
  // One character more than announced keeps the text terminated even when
  // the stored value is not.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
  DWORD type = 0;
  size = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  return Narrow(buffer.data());
}

LONG RegWriteString(const std::string& subKey, const std::string& valueName, const std::string& value, HKEY root) {
  HKEY opened = nullptr;
  const LONG created = RegCreateKeyExW(root, KeyPath(subKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                       KEY_SET_VALUE, nullptr, &opened, nullptr);
  if (created != ERROR_SUCCESS) return created;
  const RegKey key(opened);
  const std::wstring text = Widen(value);
  return RegSetValueExW(key.get(), Widen(valueName).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

bool RegKeyExists(const std::string& subKey, HKEY root) { return OpenForReading(subKey, root).valid(); }

}  // namespace trevalle::win

#include "utils/win/registry.h"

#include <vector>

#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

RegKey OpenForReading(const std::string& subKey, HKEY root) {
  const std::size_t start = subKey.find_first_not_of('\\');
  const std::wstring path = Widen(start == std::string::npos ? std::string() : subKey.substr(start));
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

bool RegKeyExists(const std::string& subKey, HKEY root) { return OpenForReading(subKey, root).valid(); }

}  // namespace trevalle::win

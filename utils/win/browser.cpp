#include "utils/win/browser.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "utils/ascii_text.h"
#include "utils/command_line.h"
#include "utils/win/registry.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

std::string DefaultValue(const std::string& subKey) { return RegReadString(subKey, "", HKEY_CLASSES_ROOT); }

std::vector<std::string> SubKeyNames(const std::string& subKey) {
  std::vector<std::string> names;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, Widen(subKey).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return names;
  const RegKey key(opened);
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = static_cast<DWORD>(std::size(name));
    if (RegEnumKeyExW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(Narrow(std::wstring_view(name, length)));
  }
  return names;
}

// The command of the type's "open" verb, else of the first verb named like
// "open", else of the first verb that has one.
std::string RegisteredCommand(const std::string& type) {
  const std::string shell = type + "\\shell\\";
  if (RegKeyExists(shell + "open\\command", HKEY_CLASSES_ROOT)) return DefaultValue(shell + "open\\command");
  const std::vector<std::string> verbs = SubKeyNames(shell);
  for (const std::string& verb : verbs) {
    if (AsciiLower(verb).find("open") == std::string::npos) continue;
    const std::string command = shell + verb + "\\command";
    return RegKeyExists(command, HKEY_CLASSES_ROOT) ? DefaultValue(command) : std::string();
  }
  for (const std::string& verb : verbs) {
    const std::string command = shell + verb + "\\command";
    if (!RegKeyExists(command, HKEY_CLASSES_ROOT)) continue;
    std::string text = DefaultValue(command);
    if (!text.empty()) return text;
  }
  return {};
}

}  // namespace

std::string FindAssociatedProgram(const std::string& extension) {
  if (extension.empty() || extension == ".") return {};
  const std::string type = DefaultValue(extension);
  if (type.empty() || !RegKeyExists(type, HKEY_CLASSES_ROOT)) return {};
  std::string program = RegisteredCommand(type);
  std::string arguments;
  SplitCommandLine(program, arguments);
  return program;
}

bool OpenURL(const std::string& address, bool useRegisteredBrowser) {
  std::string text = address.find("://") == std::string::npos ? "http://" + address : address;
  const std::string scheme = AsciiLower(text.substr(0, text.find("://")));
  if (scheme != "http" && scheme != "https") return false;
  // A quote would end the argument early; in an address it is "%22".
  for (std::size_t quote = text.find('"'); quote != std::string::npos; quote = text.find('"', quote)) {
    text.replace(quote, 1, "%22");
  }
  const std::wstring url = Widen(text);
  if (useRegisteredBrowser) {
    const std::string program = FindAssociatedProgram(".html");
    if (!program.empty()) {
      const std::wstring argument = L"\"" + url + L"\"";
      ShellExecuteW(GetDesktopWindow(), L"open", Widen(program).c_str(), argument.c_str(), nullptr, SW_SHOWNORMAL);
      return true;
    }
  }
  ShellExecuteW(GetDesktopWindow(), L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return true;
}

}  // namespace trevalle::win

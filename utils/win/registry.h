#pragma once
// Reading and writing text values of the registry.
#include <windows.h>

#include <string>

namespace trevalle::win {

// The value `valueName` ("" for the key's default value) of `subKey` under
// `root`, leading backslashes of the sub-key ignored, as UTF-8 up to its
// first zero character. Empty when the key or value cannot be read.
std::string RegReadString(const std::string& subKey, const std::string& valueName, HKEY root);

// Stores `value` (UTF-8) as the text value `valueName` of `subKey` under
// `root`, making the key when it is missing. The system's error, 0 when it
// was stored.
LONG RegWriteString(const std::string& subKey, const std::string& valueName, const std::string& value, HKEY root);

// Whether `subKey` (leading backslashes ignored) can be opened for reading.
bool RegKeyExists(const std::string& subKey, HKEY root);

}  // namespace trevalle::win

#pragma once
// Copying one of a module's resources out, byte for byte.
#include <windows.h>

#include <string>

namespace trevalle::win {

// Writes all bytes of the resource (found by name and type in `module`) to
// `file` at its current position. False when the file handle is missing,
// the resource is absent or empty, or the write fails.
bool ResourceToStream(HMODULE module, LPCWSTR name, LPCWSTR type, HANDLE file);
// The same, appending the bytes to `out`.
bool ResourceToStream(HMODULE module, LPCWSTR name, LPCWSTR type, std::string& out);

}  // namespace trevalle::win

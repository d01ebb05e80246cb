#pragma once
// Reading one of a module's resources in place.
#include <windows.h>

#include <string_view>

namespace trevalle::win {

// The resource's bytes (found by name and type in `module`), empty when it
// is absent or empty. They stay valid while the module is loaded.
std::string_view ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type);

}  // namespace trevalle::win

#pragma once
// The program's executable and its folder, fixed when the program starts.
#include <string>

namespace trevalle::win {

// The executable's full path as the system reports it, unless the program
// runs from the per-user virtual store (then the current folder's).
const std::string& AppExePath();
// AppExePath's folder, ending with a backslash.
const std::string& AppFolder();
// AppExePath's file name ("Trevalle.exe").
std::string AppExeFileName();

// The executable's full path as the system reports it, always.
std::string ModuleExePath();

}  // namespace trevalle::win

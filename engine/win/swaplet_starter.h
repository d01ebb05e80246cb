#pragma once
// How the engine starts Swaplet: directly, or through the system's elevation
// prompt when the user's token cannot write into the program's folder. A
// test replaces it to reach what Wine never shows (a limited token, a
// refused prompt).
#include <windows.h>

#include <string>

#include "utils/win/unique_handle.h"

namespace trevalle::win {

struct ElevatedStart {
  bool started = false;
  DWORD error = ERROR_SUCCESS;  // the system's error when not started
  KernelHandle process;         // may be missing even when started
};

class SwapletStarter {
 public:
  virtual ~SwapletStarter() = default;

  // An elevation-prompt system and a user who is not an administrator.
  virtual bool NeedsElevation() const;
  // Starts the command line, window shown normally; ERROR_SUCCESS, or the
  // system's error when it could not be started.
  virtual DWORD StartDirect(const std::string& commandLine) const;
  // Shell execution of `file` with `parameters` and the verb "runas".
  virtual ElevatedStart StartElevated(const std::string& file, const std::string& parameters) const;
};

}  // namespace trevalle::win

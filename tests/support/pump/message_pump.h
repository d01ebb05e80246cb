#pragma once
// The main thread's side of a Windows test: serve its messages, and with them
// the workers' synchronised calls, until something has happened.
#include <windows.h>

#include <functional>

namespace trevalle::win::testing {

// Serves the main thread's messages until `done` holds or the time is up;
// false when the time ran out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 20000);

}  // namespace trevalle::win::testing

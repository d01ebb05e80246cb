/*
 * Starts a process from a ProcessStart, with one retry after half a second.
 */
#include "tests/support/process/start_process.h"

#include <cstdio>

#include "utils/win/system_error.h"
#include "utils/win/wide.h"

namespace trevalle::test {
namespace {

// Each attempt works on a fresh copy of the command line, so a failed first call cannot alter what
// the second one passes.
bool TryStart(ProcessStart& start, PROCESS_INFORMATION& info) {
  start.startup.cb = sizeof start.startup;
  std::wstring commandLine = start.commandLine;  // CreateProcessW may write into it
  return CreateProcessW(start.application, commandLine.data(), nullptr, nullptr, start.inheritHandles, start.flags,
                        start.environment, start.folder, &start.startup, &info);
}

}  // namespace

// On success the caller owns the process and thread handles in `info`.
bool StartProcess(ProcessStart& start, PROCESS_INFORMATION& info) {
  if (TryStart(start, info)) return true;
  std::fprintf(stderr, "first start of %s failed: %s\n", win::Narrow(start.commandLine).c_str(),
               win::Narrow(win::SystemErrorText()).c_str());
  Sleep(500);
  return TryStart(start, info);
}

}  // namespace trevalle::test

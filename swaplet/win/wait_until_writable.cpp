#include "swaplet/win/wait_until_writable.h"

#include "swaplet/wait_policy.h"
#include "utils/win/unique_handle.h"

namespace trevalle::swaplet::win {
namespace {

void DispatchWaitingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

OpenFailure ClassifyOpenFailure(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? OpenFailure::kInUse : OpenFailure::kOther;
}

}  // namespace

void WaitUntilWritable(const Path& path) {
  if (!path.ok()) return;
  HANDLE thread = GetCurrentThread();
  const int priority = GetThreadPriority(thread);
  SetThreadPriority(thread, THREAD_PRIORITY_LOWEST);
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    Sleep(kWaitPollMilliseconds);
    DispatchWaitingMessages();
    trevalle::win::FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) break;
    if (!KeepWaiting(ClassifyOpenFailure(GetLastError()), GetTickCount64() - start)) break;
  }
  SetThreadPriority(thread, priority);
}

}  // namespace trevalle::swaplet::win

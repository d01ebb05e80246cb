#include "utils/win/token_information.h"

namespace trevalle::win {

KernelHandle OwnToken() {
  HANDLE token = nullptr;
  return KernelHandle(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) ? token : nullptr);
}

LocalMemory TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD needed = 0;
  GetTokenInformation(token, kind, nullptr, 0, &needed);
  if (needed == 0) return {};
  LocalMemory block(LocalAlloc(LMEM_FIXED, needed));
  if (!block || !GetTokenInformation(token, kind, block.get(), needed, &needed)) return {};
  return block;
}

KernelHandle LinkedToken(HANDLE token) {
  TOKEN_LINKED_TOKEN linked{};
  DWORD size = 0;
  return KernelHandle(GetTokenInformation(token, TokenLinkedToken, &linked, sizeof linked, &size) ? linked.LinkedToken
                                                                                                   : nullptr);
}

}  // namespace trevalle::win

#pragma once
// Reading a token, as the rank rule and Swaplet's judgement of who else
// could write a place both do. Without the C run time (Swaplet uses it too).
#include <windows.h>

#include "utils/win/unique_handle.h"

namespace trevalle::win {

// This process's token, opened to be read; empty when it cannot be.
KernelHandle OwnToken();
// The token's information of class `kind`, in memory of its own; empty when
// it cannot be read.
LocalMemory TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind);
// The other half of a split token (the limited one of an elevated token);
// empty when it has none.
KernelHandle LinkedToken(HANDLE token);

}  // namespace trevalle::win

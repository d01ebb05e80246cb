#pragma once
// One run of Swaplet after its command line was read: wait for the program
// to end, swap the pending files in, install fonts, start the program (or
// first the setup program) again.
#include "swaplet/arguments.h"

namespace trevalle::swaplet::win {

void RunSwap(const SwapletArguments<wchar_t>& arguments);

}  // namespace trevalle::swaplet::win

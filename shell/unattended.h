#pragma once
// Trevalle without windows: /check, /update /silent and the end of a silent
// update after Swaplet's restart. The result is the program's exit code
// (a trevalle_result); the log says what happened.
#include "shell/program_request.h"

namespace trevalle::win {

int RunUnattended(const ProgramRequest& request);

}  // namespace trevalle::win

#pragma once
// The settings Trevalle gives its engine, in the window and unattended.
#include "engine/win/varnel.h"

namespace trevalle::win {

void ApplyTrevalleSettings(TkxVarnel& engine);

}  // namespace trevalle::win

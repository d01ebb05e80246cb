#pragma once
// Fonts delivered with a release: moved from the hand-off folder into the
// Windows fonts folder, registered for all users and loaded.
#include "swaplet/win/file_system.h"

namespace trevalle::swaplet::win {

// The font's description as the system reports it; empty when the system
// cannot tell (the call is missing, or the file is no font).
Path GetFontDescription(const Path& fontFile);

// Installs every .ttf and .otf file of temporary folder + "Updater FONTS",
// then removes that folder with whatever is left in it.
void InstallFonts();

}  // namespace trevalle::swaplet::win

#pragma once
// What the program carries of Swaplet, and Swaplet's program file from it.
#include <optional>
#include <string>
#include <string_view>

namespace trevalle {

// The build packs Swaplet (utils/inflate.h, UnpackBytes); a resource script
// that names Swaplet.exe itself gives the file as it is, which starts "MZ"
// as every Windows program does. Nothing when the resource is empty or its
// packing is damaged.
std::optional<std::string> SwapletProgramFile(std::string_view resource);

}  // namespace trevalle

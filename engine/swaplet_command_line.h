#pragma once
// The writer's side of the hand-off to Swaplet: the name under which Swaplet
// is written out and the command line it is started with. Swaplet splits the
// arguments at blanks, rebuilds the program's path from everything before
// the first "+", and takes the last character as the method digit.
#include <string>
#include <string_view>

#include "utils/upgrade_method.h"

namespace trevalle {

// Temporary folder + "Update " + the program's file name. The blank makes the
// path need quotes, so Swaplet's first argument is the program's path.
std::string SwapletFileNameIn(std::string_view tempFolder, std::string_view programFileName);
// The name earlier releases used, without the blank; removed at every start.
std::string EarlierSwapletFileNameIn(std::string_view tempFolder, std::string_view programFileName);

// RestartParams followed by the method digit ("0" self upgrade, "1" external
// setup), what Swaplet gets when the caller names no parameters.
std::string DefaultSwapletParameters(std::string_view restartParams, TkvUpgradeMethod method);

// " " + program path + " +" + parameters: the parameter text of an elevated
// start, and the tail of the direct command line.
std::string SwapletArguments(std::string_view programPath, std::string_view parameters);

// The quoted Swaplet path followed by SwapletArguments.
std::string DirectSwapletCommandLine(std::string_view swapletPath, std::string_view programPath,
                                     std::string_view parameters);

}  // namespace trevalle

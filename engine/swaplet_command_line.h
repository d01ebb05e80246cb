#pragma once
// The writer's side of the hand-off to Swaplet (swaplet/hand_off_contract.h):
// the name under which Swaplet is written out, the command line it is
// started with, and the queue of files it swaps in.
#include <string>
#include <string_view>
#include <vector>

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

// " /pid=" + the program's process id + " " + the quoted program path +
// " +" + parameters: the parameter text of an elevated start, and the tail
// of the direct command line. Swaplet waits for that process to end.
std::string SwapletArguments(std::string_view programPath, unsigned long processId, std::string_view parameters);

// The quoted Swaplet path followed by SwapletArguments.
std::string DirectSwapletCommandLine(std::string_view swapletPath, std::string_view programPath,
                                     unsigned long processId, std::string_view parameters);

// The queue's text (UTF-8): the marker line, then each path followed by
// CR LF. Final paths of files pending beside them, and pending executables
// of the temporary folder by their pending path.
std::string QueueText(const std::vector<std::string>& paths);

}  // namespace trevalle

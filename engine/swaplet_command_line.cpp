#include "engine/swaplet_command_line.h"

namespace trevalle {

std::string SwapletFileNameIn(std::string_view tempFolder, std::string_view programFileName) {
  return std::string(tempFolder) + "Update " + std::string(programFileName);
}

std::string EarlierSwapletFileNameIn(std::string_view tempFolder, std::string_view programFileName) {
  return std::string(tempFolder) + "Update" + std::string(programFileName);
}

std::string DefaultSwapletParameters(std::string_view restartParams, TkvUpgradeMethod method) {
  std::string parameters(restartParams);
  parameters += static_cast<char>('0' + static_cast<int>(method));
  return parameters;
}

std::string SwapletArguments(std::string_view programPath, std::string_view parameters) {
  return " " + std::string(programPath) + " +" + std::string(parameters);
}

std::string DirectSwapletCommandLine(std::string_view swapletPath, std::string_view programPath,
                                     std::string_view parameters) {
  return "\"" + std::string(swapletPath) + "\"" + SwapletArguments(programPath, parameters);
}

}  // namespace trevalle

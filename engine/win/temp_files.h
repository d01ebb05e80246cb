#pragma once
#include <string>

namespace trevalle::win {

// Removes what an unfinished update left in the temporary folder: Swaplet's
// file and every pending file there (".ueTMP" and ".uTMP"). A pending
// executable left behind would otherwise be installed by the next Swaplet
// run. Pending files beside their final paths are not touched. Failures are
// ignored.
void DeleteTempFiles(const std::string& tempFolder, const std::string& swapletFileName);

}  // namespace trevalle::win

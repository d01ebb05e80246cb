#pragma once
#include <string>
#include <vector>

namespace trevalle::win {

// Removes what an unfinished update left in the temporary folder: Swaplet's
// file and every pending file there (".ueTMP" and ".uTMP"). A pending
// executable left behind would otherwise be installed by the next Swaplet
// run. Pending files beside their final paths are not touched. Failures are
// ignored.
void DeleteTempFiles(const std::string& tempFolder, const std::string& swapletFileName);

// Deletes the pending files of the temporary folder other than `keep` (full
// paths, compared without regard to case).
void DeletePendingFilesExcept(const std::string& tempFolder, const std::vector<std::string>& keep);

}  // namespace trevalle::win

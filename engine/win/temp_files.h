#pragma once
#include <optional>
#include <string>

#include "engine/win/verified_files.h"

namespace trevalle::win {

// Removes what an unfinished update left in the temporary folder: Swaplet's
// file and every pending file there (".ueTMP" and ".uTMP"). A pending
// executable left behind would otherwise be installed by the next Swaplet
// run. Pending files beside their final paths are not touched. Failures are
// ignored.
void DeleteTempFiles(const std::string& tempFolder, const std::string& swapletFileName);

// Deletes the pending files of the temporary folder other than `keep`, also
// read-only ones. Returns a description of the first one that stays (its
// path and the system's reason), since Swaplet would install it.
std::optional<std::string> DeletePendingFilesExcept(const std::string& tempFolder, const VerifiedFiles& keep);

}  // namespace trevalle::win

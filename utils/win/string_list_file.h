#pragma once
// Writing the file list's targets as a file (the queue file Swaplet reads).
#include <string>

#include "utils/string_list.h"

namespace trevalle::win {

// Writes the list's values file (ValuesFileContent) to `pathUtf8` in the
// system code page, replacing an existing file. A list without any value
// creates no file and leaves an existing one alone. Whether the file was
// written (true also when there was nothing to write).
bool SaveValuesToFile(const TkxStringList& list, const std::string& pathUtf8);

}  // namespace trevalle::win

#pragma once
// The info file's traps: places where the engine reads something other than
// what a publisher most likely meant.
#include <string>
#include <string_view>
#include <vector>

#include "utils/info_file.h"
#include "utils/version_control.h"

namespace trevalle::publish {

// One warning per trap found, in a fixed order. `read` and `files` are what
// BuildFileList gave for `text`.
std::vector<std::string> FindFormatTraps(std::string_view text, TkxVarnelVersionControl control,
                                         const std::vector<FileKeyRead>& read, const TkxStringList& files);

}  // namespace trevalle::publish

#pragma once
// Setting a file's attributes from the attribute set.
#include <string>

#include "utils/file_attributes.h"

namespace trevalle::win {

// Sets exactly the attributes of the set on the file (the empty set gives
// the word 0); whether the system accepted them.
bool ApplyFileAttributes(const std::string& pathUtf8, TkxFileAttributes attributes);

}  // namespace trevalle::win

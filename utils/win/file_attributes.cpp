#include "utils/win/file_attributes.h"

#include <windows.h>

#include "utils/win/wide.h"

namespace trevalle::win {

bool ApplyFileAttributes(const std::string& pathUtf8, TkxFileAttributes attributes) {
  return SetFileAttributesW(Widen(pathUtf8).c_str(), AttributeWord(attributes)) != 0;
}

}  // namespace trevalle::win

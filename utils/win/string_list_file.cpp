#include "utils/win/string_list_file.h"

#include <windows.h>

#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {

bool SaveValuesToFile(const TkxStringList& list, const std::string& pathUtf8) {
  const std::string content = list.ValuesFileContent();
  if (content.empty()) return true;
  const std::string bytes = NarrowAnsi(Widen(content));
  FileHandle file(CreateFileW(Widen(pathUtf8).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

}  // namespace trevalle::win

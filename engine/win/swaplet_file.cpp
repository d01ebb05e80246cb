#include "engine/win/swaplet_file.h"

#include <windows.h>

#include "utils/win/resources.h"
#include "utils/win/system_error.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"
#include "utils/win/this_module.h"

namespace trevalle::win {

std::optional<std::wstring> WriteSwapletFile(const std::string& path) {
  const FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
  if (file && ResourceToStream(ThisModule(), L"KXUPG", L"KXUPG", file.get())) return std::nullopt;
  return Widen(path) + L"\n" + SystemErrorText();
}

}  // namespace trevalle::win

#include "engine/win/swaplet_file.h"

#include <windows.h>

#include "utils/win/resources.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"
#include "utils/win/this_module.h"

namespace trevalle::win {

void WriteSwapletFile(const std::string& path) {
  const FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
  if (!file) return;
  ResourceToStream(ThisModule(), L"KXUPG", L"KXUPG", file.get());
}

}  // namespace trevalle::win

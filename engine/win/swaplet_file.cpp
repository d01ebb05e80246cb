#include "engine/win/swaplet_file.h"

#include <windows.h>

#include "engine/swaplet_resource.h"
#include "utils/win/resources.h"
#include "utils/win/system_error.h"
#include "utils/win/this_module.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

bool WriteAll(HANDLE file, const std::string& bytes) {
  DWORD written = 0;
  return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

}  // namespace

std::optional<std::wstring> WriteSwapletFile(const std::string& path) {
  const auto failure = [&path](DWORD code) { return Widen(path) + L"\n" + SystemErrorText(code); };
  // Expanded first: a damaged resource leaves no empty file behind.
  const std::optional<std::string> swaplet = SwapletProgramFile(ResourceBytes(ThisModule(), L"KXUPG", L"KXUPG"));
  if (!swaplet) return failure(ERROR_RESOURCE_DATA_NOT_FOUND);
  const FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
  if (!file) return failure(GetLastError());
  if (!WriteAll(file.get(), *swaplet)) return failure(GetLastError());
  return std::nullopt;
}

}  // namespace trevalle::win

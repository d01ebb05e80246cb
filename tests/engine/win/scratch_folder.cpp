#include "tests/engine/win/scratch_folder.h"

#include <fstream>

#include "utils/win/wide.h"

namespace trevalle::win::testing {

ScratchFolder::ScratchFolder(const std::wstring& name)
    : path_(std::filesystem::temp_directory_path() / (name + L"-" + std::to_wstring(GetCurrentProcessId()))) {
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::Folder() const { return Narrow(path_.wstring()) + "\\"; }

void WriteFile(const std::filesystem::path& path, std::string_view bytes, DWORD attributes) {
  std::filesystem::create_directories(path.parent_path());
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  SetFileAttributesW(path.c_str(), attributes);
}

}  // namespace trevalle::win::testing

#pragma once
// A fresh folder under the temporary folder for one test, removed with
// everything in it afterwards.
#include <windows.h>

#include <filesystem>
#include <string>

namespace trevalle::win::testing {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::wstring& name);
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::filesystem::path& Path() const { return path_; }
  // The folder as the engine names folders: UTF-8, ending with a backslash.
  std::string Folder() const;

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, std::string_view bytes, DWORD attributes = FILE_ATTRIBUTE_NORMAL);

}  // namespace trevalle::win::testing

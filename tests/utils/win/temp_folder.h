#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with everything in it (read-only files included) when the test ends.
#include <windows.h>

#include <string>
#include <string_view>

namespace trevalle::win {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // UTF-8, ending with a backslash.
  const std::string& Path() const { return path_; }
  // Writes `bytes` to the file `name` in the folder; returns its full path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  // The whole content of a file, or "<missing>" when it cannot be read.
  static std::string Read(const std::string& path);

 private:
  std::string path_;
};

}  // namespace trevalle::win

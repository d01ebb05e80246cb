#pragma once
// The pending files of a download run that matched the signed list: the only
// ones that may reach Swaplet.
#include <string>
#include <vector>

namespace trevalle::win {

class VerifiedFiles {
 public:
  void Add(const std::string& path);
  // Paths compare in their full form and without regard to case, so that
  // "C:\Temp\\a.exe.ueTMP" and "c:\temp\A.exe.ueTMP" are one file.
  bool Contains(const std::wstring& path) const;
  bool Contains(const std::string& path) const;
  // A refused or abandoned release leaves none of its files behind.
  void DeleteAll();
  void Clear() { paths_.clear(); }
  const std::vector<std::wstring>& Paths() const { return paths_; }

 private:
  std::vector<std::wstring> paths_;  // full paths
};

}  // namespace trevalle::win

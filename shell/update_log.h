#pragma once
// The unattended runs' log: the temporary folder + "Trevalle-update.log",
// UTF-8 lines with the local time, appended, so an administrator reads what
// each run did, the program's restart after an update included.
#include <string>
#include <string_view>

namespace trevalle::win {

class UpdateLog {
 public:
  UpdateLog();
  const std::string& Path() const { return path_; }
  // Appends "YYYY-MM-DD hh:mm:ss text" and CR LF; a log that cannot be
  // written loses the line, never the update.
  void Write(std::string_view text) const;

 private:
  std::string path_;
};

}  // namespace trevalle::win

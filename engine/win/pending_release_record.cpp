#include "engine/win/pending_release_record.h"

#include <windows.h>

#include <algorithm>

#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

std::string ReadWholeFile(const std::string& path) {
  const FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (file && ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  return text;
}

void DeletePendingFile(const std::string& path) {
  const std::wstring wide = Widen(path);
  // Pending files are hidden; one a user made read-only goes all the same.
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(wide.c_str());
}

}  // namespace

void PendingReleaseRecord::Begin(const std::string& path, const std::string& release) {
  path_ = path;
  const std::optional<PendingRelease> found = ParsePendingRelease(ReadWholeFile(path_));
  earlier_.clear();
  if (found && found->release == release) {
    earlier_ = found->files;
  } else if (found) {
    for (const std::string& file : found->files) DeletePendingFile(file);
  }
  record_ = PendingRelease{release, earlier_};
  Save();
}

bool PendingReleaseRecord::WrittenEarlier(const std::string& pending) const {
  return std::ranges::find(earlier_, pending) != earlier_.end();
}

void PendingReleaseRecord::Note(const std::string& pending) {
  if (!path_.empty() && record_.Note(pending)) Save();
}

void PendingReleaseRecord::Forget() {
  if (path_.empty()) return;
  DeleteFileW(Widen(path_).c_str());
  path_.clear();
  record_ = {};
  earlier_.clear();
}

void PendingReleaseRecord::Save() const {
  // Written whole each time, under a new name first, so that a run cut
  // short while it writes leaves the last record, not half of one. Without
  // a record the next run only fetches everything again.
  const std::wstring temporary = Widen(path_ + ".new");
  {
    const FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::string text = FormatPendingRelease(record_);
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
      return;
    }
  }
  MoveFileExW(temporary.c_str(), Widen(path_).c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace trevalle::win

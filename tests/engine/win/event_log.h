#pragma once
// Records every event an engine raises, in order, as short texts such as
// "OnFileDone C:\...\a.dat.uTMP"; readable from the driving thread.
#include <mutex>
#include <string>
#include <vector>

#include "engine/win/varnel.h"

namespace trevalle::win::testing {

struct ProgressReport {
  int fileIndex;  // of the OnFileStart before it
  int percents;
  int totalPercents;
};

class EventLog {
 public:
  explicit EventLog(TkxVarnel& engine);

  std::vector<std::string> Entries() const;
  // The event names only, in order.
  std::vector<std::string> Names() const;
  bool Has(const std::string& name) const;
  std::vector<ProgressReport> Progress() const;

  // What the next OnEndUpgrade answers.
  bool restartImmediately = true;

 private:
  void Add(std::string entry);

  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
  std::vector<ProgressReport> progress_;
  int filesStarted_ = 0;
};

}  // namespace trevalle::win::testing

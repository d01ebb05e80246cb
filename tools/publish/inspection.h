#pragma once
// What the engine reads from an info file, with the reasons for its decision
// and the format's traps a publisher would not expect.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/publish/signature_report.h"
#include "utils/upgrade_method.h"
#include "utils/version_decision.h"

namespace trevalle::publish {

struct InspectOptions {
  LocalVersion local;
  double today = 0;                      // whole days since 30 December 1899
  std::optional<std::string> appFolder;  // expands the targets when given
};

struct InspectedLine {
  std::string key;   // the key the line was read from
  std::string line;  // the entry as the file list holds it
  std::string url;
  std::string target;
  std::optional<std::string> expanded;
};

struct Inspection {
  std::vector<InspectedLine> files;
  VersionDecision decision;
  std::string reason;  // why newer or not, in words
  bool available = false;
  std::string message;
  std::string methodValue;
  TkvUpgradeMethod method = umSelfUpgrade;
  std::vector<std::string> warnings;
  std::optional<SignatureState> signature;  // set by the inspect command
};

// The folders a target is expanded with: the application folder (trailing
// backslash ensured) and, for the other placeholders, the folders of a
// typical installation, the same on every machine the tool runs on.
std::string ExampleFolder(int index, const std::string& appFolder);

Inspection Inspect(std::string_view text, const InspectOptions& options);

}  // namespace trevalle::publish

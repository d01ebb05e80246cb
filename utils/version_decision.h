#pragma once
// Whether the release an info file announces is newer than the running one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "utils/string_list.h"
#include "utils/version_control.h"

namespace trevalle {

// How a version comparison was decided.
struct VersionComparison {
  enum class By { component, bytes, equal };

  std::int8_t result = 0;  // > 0: A is the newer version
  By by = By::equal;
  int component = 0;            // by == component: 0 to 3
  std::size_t byteOffset = 0;   // by == bytes: where the texts first differ
};

// Compares the first four dot-separated numbers of A and B; a component that
// is not a number (or is -1) makes it a byte comparison of the whole texts,
// whose first difference, as a signed 8-bit number, is the result.
VersionComparison ExplainVersionComparison(std::string_view a, std::string_view b);
std::int8_t CompareVersionNumbers(std::string_view a, std::string_view b);

// "MM/DD/YYYY" (any number of digits, no century added); nothing when a "/"
// is missing, a part is not a number or the date does not exist.
std::optional<double> TryParseVersionDate(std::string_view text);
// As TryParseVersionDate, `today` when the text cannot be read.
double ParseVersionDate(std::string_view text, double today);
// Two-digit month and day and four-digit year, "/" between them; empty for
// a value outside the years 1 to 9999.
std::string FormatVersionDate(double date);

// The running program's release, as the engine's settings give it.
struct LocalVersion {
  TkxVarnelVersionControl control = byDate;
  std::string number;  // VersionNumber
  std::string date;    // VersionDate, MM/DD/YYYY
};

struct VersionDecision {
  bool newer = false;
  std::string remote;  // the value of "#version" or "#date"
  // By number:
  VersionComparison comparison;
  // By date (today stands in for an unreadable text):
  double remoteDate = 0;
  double localDate = 0;
  bool remoteDateRead = false;
  bool localDateRead = false;
};

// `today` is the current date (whole days since 30 December 1899).
VersionDecision DecideVersion(std::string_view infoText, const LocalVersion& local, double today);
bool IsNewerVersion(std::string_view infoText, const LocalVersion& local, double today);

// A release is available only when it is newer and has at least one file.
bool IsReleaseAvailable(bool newer, const TkxStringList& files);

}  // namespace trevalle

#include "utils/version_decision.h"

#include <algorithm>
#include <array>

#include "utils/date_time.h"
#include "utils/info_file.h"
#include "utils/integer_text.h"

namespace trevalle {
namespace {

// The first four components; "1.2" gives 1, 2, 0, 0.
std::array<std::string, 4> SplitVersion(std::string_view text) {
  std::string rest = std::string(text) + ".";
  std::array<std::string, 4> parts;
  for (auto& part : parts) {
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos) {
      part = "0";
    } else {
      part = rest.substr(0, dot);
      rest.erase(0, dot + 1);
    }
  }
  return parts;
}

VersionComparison CompareBytes(std::string_view a, std::string_view b) {
  VersionComparison c;
  c.by = VersionComparison::By::bytes;
  const std::size_t end = std::max(a.size(), b.size());
  std::size_t i = 0;
  int difference = 0;
  for (; i < end; ++i) {
    const int x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const int y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    difference = x - y;
    if (difference != 0) break;
  }
  c.byteOffset = i;
  c.result = static_cast<std::int8_t>(static_cast<std::uint8_t>(difference & 0xFF));
  return c;
}

}  // namespace

VersionComparison ExplainVersionComparison(std::string_view a, std::string_view b) {
  const auto partsA = SplitVersion(a);
  const auto partsB = SplitVersion(b);
  for (int i = 0; i < 4; ++i) {
    const auto x = ParseInt32(partsA[static_cast<std::size_t>(i)]);
    const auto y = ParseInt32(partsB[static_cast<std::size_t>(i)]);
    if (!x || !y || *x == -1 || *y == -1) return CompareBytes(a, b);
    if (*x != *y) {
      VersionComparison c;
      c.by = VersionComparison::By::component;
      c.component = i;
      c.result = *x > *y ? 1 : -1;
      return c;
    }
  }
  return {};
}

std::int8_t CompareVersionNumbers(std::string_view a, std::string_view b) {
  return ExplainVersionComparison(a, b).result;
}

std::optional<double> TryParseVersionDate(std::string_view text) {
  const std::size_t first = text.find('/');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find('/', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto month = ParseInt32(text.substr(0, first));
  const auto day = ParseInt32(text.substr(first + 1, second - first - 1));
  const auto year = ParseInt32(text.substr(second + 1));
  if (!month || !day || !year) return std::nullopt;
  return EncodeDate(*year, *month, *day);
}

double ParseVersionDate(std::string_view text, double today) {
  return TryParseVersionDate(text).value_or(today);
}

std::string FormatVersionDate(double date) {
  const auto t = DecodeDateTime(date);
  if (!t) return {};
  const auto padded = [](int number, std::size_t digits) {
    std::string text = std::to_string(number);
    return text.size() < digits ? std::string(digits - text.size(), '0') + text : text;
  };
  return padded(t->month, 2) + "/" + padded(t->day, 2) + "/" + padded(t->year, 4);
}

VersionDecision DecideVersion(std::string_view infoText, const LocalVersion& local, double today) {
  VersionDecision d;
  if (local.control == byNumber) {
    d.remote = GetInfoValue(infoText, "#version", false);
    d.comparison = ExplainVersionComparison(d.remote, local.number);
    d.newer = d.comparison.result > 0;
    return d;
  }
  d.remote = GetInfoValue(infoText, "#date", false);
  const auto remoteDate = TryParseVersionDate(d.remote);
  const auto localDate = TryParseVersionDate(local.date);
  d.remoteDateRead = remoteDate.has_value();
  d.localDateRead = localDate.has_value();
  d.remoteDate = remoteDate.value_or(today);
  d.localDate = localDate.value_or(today);
  d.newer = d.localDate < d.remoteDate;
  return d;
}

bool IsNewerVersion(std::string_view infoText, const LocalVersion& local, double today) {
  return DecideVersion(infoText, local, today).newer;
}

bool IsReleaseAvailable(bool newer, const TkxStringList& files) { return newer && files.Count() > 0; }

}  // namespace trevalle

#include "utils/date_time.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace trevalle {
namespace {

// Proleptic Gregorian day count relative to 1 March of year 0, the usual
// era-based conversion in both directions.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe);
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

constexpr std::int64_t kEpoch = DaysFromCivil(1899, 12, 30);

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

constexpr double kMillisecondsPerDay = 86400000.0;

}  // namespace

std::optional<double> EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                           static_cast<unsigned>(day)) - kEpoch);
}

std::optional<double> EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999) {
    return std::nullopt;
  }
  const double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
  return ms / kMillisecondsPerDay;
}

std::optional<CivilDateTime> DecodeDateTime(double value) {
  if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return std::nullopt;
  const double totalMs = std::round(value * kMillisecondsPerDay);
  const auto whole = static_cast<std::int64_t>(totalMs);
  std::int64_t days = whole / 86400000;
  std::int64_t ms = whole % 86400000;
  if (ms < 0) {
    ms += 86400000;
    --days;
  }
  CivilDateTime t;
  CivilFromDays(days + kEpoch, t.year, t.month, t.day);
  if (t.year < 1 || t.year > 9999) return std::nullopt;
  t.millisecond = static_cast<int>(ms % 1000);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.minute = static_cast<int>(ms / 60000 % 60);
  t.hour = static_cast<int>(ms / 3600000);
  return t;
}

namespace {

void AppendPadded(std::string& text, int value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) text += '-';
  if (static_cast<int>(digits.size()) < width) text.append(static_cast<std::size_t>(width) - digits.size(), '0');
  text += digits;
}

}  // namespace

std::string DateTimeText(const CivilDateTime& at, char separator) {
  std::string text;
  AppendPadded(text, at.year, 4);
  text += '-';
  AppendPadded(text, at.month, 2);
  text += '-';
  AppendPadded(text, at.day, 2);
  text += separator;
  AppendPadded(text, at.hour, 2);
  text += ':';
  AppendPadded(text, at.minute, 2);
  text += ':';
  AppendPadded(text, at.second, 2);
  return text;
}

}  // namespace trevalle

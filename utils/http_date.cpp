#include "utils/http_date.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "utils/ascii_text.h"
#include "utils/date_time.h"
#include "utils/integer_text.h"

namespace trevalle {
namespace {

constexpr std::array<std::string_view, 7> kDays = {"SUN", "MON", "TUE", "WED",
                                                   "THU", "FRI", "SAT"};
constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

void DropLeadingBlanks(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
}

// The text before the first `separator` (all of it when there is none).
std::string_view PeekToken(std::string_view rest, char separator) {
  return rest.substr(0, rest.find(separator));
}

// As PeekToken, and `rest` keeps only what follows the separator.
std::string_view TakeToken(std::string_view& rest, char separator) {
  const std::size_t at = rest.find(separator);
  const std::string_view token = rest.substr(0, at);
  rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + 1);
  return token;
}

// 1 to 12, or 0 when the token is no month abbreviation.
int MonthNumber(std::string_view token) {
  const std::string upper = AsciiUpper(token);
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (upper == kMonths[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

bool StartsWithDayName(std::string_view s) {
  const std::string upper = AsciiUpper(s.substr(0, 3));
  for (auto day : kDays) {
    if (upper == day) return true;
  }
  return false;
}

// "-" when a dash stands after the first character and before the first
// blank (the end of the text when there is no blank).
char DateSeparator(std::string_view s) {
  const std::size_t blank = std::min(s.find(' '), s.size());
  const std::size_t dash = s.find('-', 1);
  return dash != std::string_view::npos && dash < blank ? '-' : ' ';
}

int TakeDay(std::string_view& rest, char separator) {
  const int day = ParseInt32(TakeToken(rest, separator)).value_or(1);
  DropLeadingBlanks(rest);
  return day;
}

int TakeMonth(std::string_view& rest, char separator) {
  const int month = MonthNumber(TakeToken(rest, separator));
  DropLeadingBlanks(rest);
  return month;
}

// The year token, or, in the C library's form where the time comes first,
// the number at the end; the time then becomes the rest.
int TakeYear(std::string_view& rest) {
  const std::string_view token = TakeToken(rest, ' ');
  if (auto year = ParseInt32(token)) return *year;
  const int year = ParseInt32(rest).value_or(1900);
  rest = token;
  return year;
}

int ExpandTwoDigitYear(int year) {
  // The year is held as an unsigned 16-bit number.
  auto y = static_cast<std::uint16_t>(year);
  if (y < 80) {
    y = static_cast<std::uint16_t>(y + 2000);
  } else if (y < 100) {
    y = static_cast<std::uint16_t>(y + 1900);
  }
  return y;
}

// "hh:mm:ss"; a part that is not a number counts as 0.
std::optional<double> TakeTimeOfDay(std::string_view& rest) {
  std::string_view token = TakeToken(rest, ' ');
  const int hour = ParseInt32(TakeToken(token, ':')).value_or(0);
  const int minute = ParseInt32(TakeToken(token, ':')).value_or(0);
  const int second = ParseInt32(token).value_or(0);
  return EncodeTime(hour, minute, second);
}

// "+hhmm" or "-hhmm" in days; 0 for a zone name or anything unreadable.
double ZoneOffset(std::string_view rest) {
  if (rest.size() < 5 || (rest[0] != '+' && rest[0] != '-')) return 0;
  const auto hours = ParseInt32(rest.substr(1, 2));
  const auto minutes = ParseInt32(rest.substr(3, 2));
  if (!hours || !minutes) return 0;
  const auto offset = EncodeTime(*hours, *minutes, 0);
  if (!offset) return 0;
  return rest[0] == '-' ? -*offset : *offset;
}

}  // namespace

double ParseHTTPDate(std::string_view text, int timeZoneBiasMinutes) {
  std::string_view rest = Trimmed(text);
  if (rest.empty()) return 0;
  if (StartsWithDayName(rest)) {
    TakeToken(rest, ' ');
    DropLeadingBlanks(rest);
  }
  const char separator = DateSeparator(rest);
  int day = 0;
  int month = 0;
  if (MonthNumber(PeekToken(rest, separator)) != 0) {
    month = TakeMonth(rest, separator);
    day = TakeDay(rest, separator);
  } else {
    day = TakeDay(rest, separator);
    month = TakeMonth(rest, separator);
  }
  const int year = ExpandTwoDigitYear(TakeYear(rest));
  auto result = EncodeDate(year, month, day);
  if (!result) return 0;
  if (rest.find(':') != std::string_view::npos) {
    const auto time = TakeTimeOfDay(rest);
    if (!time) return 0;
    *result += *time;
  }
  DropLeadingBlanks(rest);
  return *result - ZoneOffset(rest) - timeZoneBiasMinutes / 1440.0;
}

}  // namespace trevalle

#pragma once
// Date-time values are days since 30 December 1899 as a double, the time of
// day being the fraction. These helpers build and take apart such values.
#include <optional>
#include <string>

namespace trevalle {

struct CivilDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Nothing when the date does not exist (year 1 to 9999 only).
std::optional<double> EncodeDate(int year, int month, int day);
// Nothing unless 0 <= hour < 24, minute and second < 60, millisecond < 1000.
std::optional<double> EncodeTime(int hour, int minute, int second, int millisecond = 0);
// The calendar fields of a value (rounded to the millisecond); nothing
// outside the years 1 to 9999 or for a value that is not a number.
std::optional<CivilDateTime> DecodeDateTime(double value);

// "YYYY-MM-DD" `separator` "hh:mm:ss", every field zero-padded (the year to
// four digits): the one way logs, certificates and signing times are written.
std::string DateTimeText(const CivilDateTime& at, char separator);

}  // namespace trevalle

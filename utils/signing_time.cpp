#include "utils/signing_time.h"

#include <cstdio>

#include "utils/ascii_text.h"
#include "utils/utf8_text.h"

namespace trevalle {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

std::optional<unsigned> Digits(std::string_view text, std::size_t at, std::size_t count) {
  unsigned value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return value;
}

Verification Malformed(std::string why) {
  return {VerificationFailure::malformedSigningTime,
          "the signing time is malformed: " + why + " (it must be a line \"" + std::string(kSignedAtKey) +
              "=YYYY-MM-DDThh:mm:ssZ\")"};
}

}  // namespace

std::string FormatSigningTime(SigningTime time) {
  const std::int64_t days = time >= 0 ? time / 86400 : (time - 86399) / 86400;
  const std::int64_t seconds = time - days * 86400;
  const Civil date = CivilFromDays(days);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(date.year),
                date.month, date.day, static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

std::optional<SigningTime> ParseSigningTime(std::string_view text) {
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z') {
    return std::nullopt;
  }
  const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*year < 1970 || *month < 1 || *month > 12 || *day < 1 || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  const std::int64_t days = DaysFromCivil(*year, *month, *day);
  // A day that does not exist (30 February) comes back as another date.
  const Civil check = CivilFromDays(days);
  if (check.month != *month || check.day != *day) return std::nullopt;
  return days * 86400 + *hour * 3600 + *minute * 60 + *second;
}

std::string FormatSigningTimeLine(SigningTime time) {
  return std::string(kSignedAtKey) + "=" + FormatSigningTime(time) + std::string(kCrLf);
}

std::optional<SigningTime> ReadSigningTime(std::string_view signedPart, Verification& problem) {
  const std::string lower = AsciiLower(signedPart);
  const std::size_t at = lower.find(kSignedAtKey);
  if (at == std::string::npos) return std::nullopt;
  if (lower.find(kSignedAtKey, at + 1) != std::string::npos) {
    problem = Malformed("it appears more than once");
    return std::nullopt;
  }
  const std::string key = std::string(kSignedAtKey) + "=";
  const std::size_t end = signedPart.find(kCrLf, at);
  const bool startsLine = at == 0 || (at >= 2 && signedPart.substr(at - 2, 2) == kCrLf);
  if (!startsLine || end == std::string_view::npos || signedPart.substr(at, key.size()) != key) {
    problem = Malformed("it is not a line of its own");
    return std::nullopt;
  }
  const auto time = ParseSigningTime(signedPart.substr(at + key.size(), end - at - key.size()));
  if (!time) problem = Malformed("\"" + std::string(signedPart.substr(at, end - at)) + "\" is no UTC time");
  return time;
}

Verification CheckNotReplayed(std::optional<SigningTime> signedAt, std::optional<SigningTime> newestAccepted) {
  if (!newestAccepted || (signedAt && *signedAt >= *newestAccepted)) return {};
  return {VerificationFailure::replayed,
          "the info file was signed " + (signedAt ? "at " + FormatSigningTime(*signedAt) : std::string("without a time")) +
              ", before the newest one already accepted (signed at " + FormatSigningTime(*newestAccepted) +
              "): an older info file is being served again"};
}

}  // namespace trevalle

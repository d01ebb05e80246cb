#pragma once
// Reading the dates of HTTP headers (Date, Last-Modified, Expires).
#include <string_view>

namespace trevalle {

// The instant written in `text`, as local time: days since 30 December 1899,
// where local = universal - timeZoneBiasMinutes / 1440 (the bias as Windows
// gives it, west of Greenwich positive). Reads the three HTTP forms
// ("Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
// "Sun Nov  6 08:49:37 1994") and numeric zones ("+0200"). 0 when the text
// is empty or holds no existing date or time.
double ParseHTTPDate(std::string_view text, int timeZoneBiasMinutes);

}  // namespace trevalle

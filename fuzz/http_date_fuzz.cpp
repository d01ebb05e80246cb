// Any header text: the parser must neither crash nor read out of bounds,
// and whatever it returns must be a number within the date range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "utils/http_date.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = trevalle::ParseHTTPDate(text, 0);
  // Year 1 to 9999 plus a zone of at most one day.
  if (!std::isfinite(value) || value < -693595 || value > 2958467) std::abort();
  return 0;
}

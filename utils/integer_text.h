#pragma once
// The one integer reading used by the date, version and zone parsers:
// decimal, leading blanks and one sign allowed, nothing else.
#include <cstdint>
#include <optional>
#include <string_view>

namespace trevalle {

// The value of `text`, or nothing when it is empty, holds any other
// character (trailing blanks included) or does not fit 32 bits.
std::optional<std::int32_t> ParseInt32(std::string_view text);

}  // namespace trevalle

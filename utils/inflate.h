#pragma once
// Expands raw deflate data (RFC 1951), the compression the build uses for
// the program's larger resources: about a quarter smaller than the system's
// LZNT1 for the texts, and half Swaplet's size.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trevalle {

// The expanded bytes, or nothing when `deflated` is not a complete deflate
// stream that expands to exactly `size` bytes.
std::optional<std::string> Inflate(std::string_view deflated, std::size_t size);

// A packed resource: the expanded size (32 bits, little-endian) followed by
// the deflate stream. Nothing when it is damaged.
std::optional<std::string> UnpackBytes(std::string_view packed);

}  // namespace trevalle

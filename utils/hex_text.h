#pragma once
// Lower-case hexadecimal, as SHA-256 sums are usually written (sha256sum).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevalle {

std::string HexEncode(std::span<const std::uint8_t> bytes);

// Nothing for an odd length or any character other than 0-9 and a-f: one
// value has one spelling.
std::optional<std::vector<std::uint8_t>> HexDecode(std::string_view text);

}  // namespace trevalle

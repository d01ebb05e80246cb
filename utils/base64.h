#pragma once
// Base64 (the standard alphabet, "=" padding) for keys and signatures that
// travel as text. Decoding is strict: only the canonical form of some bytes
// is accepted, so one value has exactly one spelling.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevalle {

std::string Base64Encode(std::span<const std::uint8_t> bytes);

// Nothing for a character outside the alphabet (blanks and line breaks
// included), a length that is not a multiple of four, misplaced padding or
// padding bits that are not zero.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

}  // namespace trevalle

#pragma once
// Counting characters in UTF-8 text where a rule speaks of characters:
// every byte that does not continue a sequence starts one.
#include <cstddef>
#include <string>
#include <string_view>

namespace trevalle {

std::size_t CharacterCount(std::string_view text);
// The byte offset at which character `index` starts (text.size() when the
// text has no more characters).
std::size_t CharacterOffset(std::string_view text, std::size_t index);

}  // namespace trevalle

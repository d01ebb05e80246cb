#include "utils/utf8_text.h"

namespace trevalle {
namespace {

bool ContinuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += ContinuesCharacter(c) ? 0 : 1;
  return count;
}

std::size_t CharacterOffset(std::string_view text, std::size_t index) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ContinuesCharacter(text[i])) continue;
    if (seen++ == index) return i;
  }
  return text.size();
}



}  // namespace trevalle

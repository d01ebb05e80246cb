#include "dialogs/win/text_table.h"

#include <algorithm>

#include "dialogs/win/dialog_resource_ids.h"
#include "utils/inflate.h"
#include "utils/win/resources.h"
#include "utils/win/this_module.h"

namespace trevalle::win {
namespace {

std::uint16_t ReadWord(std::string_view bytes, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::wstring FromUtf8(std::string_view text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

}  // namespace

TextTable TextTable::FromModule(HMODULE module) {
  // Records of a 16-bit id, a 16-bit byte count and that many bytes of UTF-8.
  const std::string unpacked =
      UnpackBytes(ResourceBytes(module, MAKEINTRESOURCEW(TREVALLE_TEXTS), RT_RCDATA)).value_or(std::string());
  const std::string_view records = unpacked;
  TextTable table;
  for (size_t at = 0; at + 4 <= records.size();) {
    const std::uint16_t id = ReadWord(records, at);
    const size_t length = ReadWord(records, at + 2);
    if (at + 4 + length > records.size()) return {};
    table.texts_.emplace_back(id, FromUtf8(records.substr(at + 4, length)));
    at += 4 + length;
  }
  return table;
}

const TextTable& TextTable::Program() {
  static const TextTable program = FromModule(ThisModule());
  return program;
}

std::wstring_view TextTable::Find(unsigned id) const {
  const auto found = std::lower_bound(texts_.begin(), texts_.end(), id,
                                      [](const auto& entry, unsigned wanted) { return entry.first < wanted; });
  return found != texts_.end() && found->first == id ? std::wstring_view(found->second) : std::wstring_view();
}

}  // namespace trevalle::win

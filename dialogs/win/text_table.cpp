#include "dialogs/win/text_table.h"

#include <algorithm>

#include "dialogs/win/dialog_resource_ids.h"
#include "utils/win/this_module.h"

// ntdll's own decompressor, in every Windows since NT 3.51 (declared only in
// the driver kit's headers).
extern "C" LONG WINAPI RtlDecompressBuffer(USHORT format, PUCHAR unpacked, ULONG unpackedSize, PUCHAR packed,
                                           ULONG packedSize, PULONG finalSize);

namespace trevalle::win {
namespace {

std::string_view PackedTexts(HMODULE module) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(TREVALLE_TEXTS), RT_RCDATA);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  if (!loaded) return {};
  return {static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found)};
}

std::uint16_t ReadWord(std::string_view bytes, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t ReadLong(std::string_view bytes, size_t at) {
  return ReadWord(bytes, at) | static_cast<std::uint32_t>(ReadWord(bytes, at + 2)) << 16;
}

// The resource holds the table's size and the table compressed (LZNT1).
std::string UnpackedTexts(HMODULE module) {
  const std::string_view packed = PackedTexts(module);
  if (packed.size() < 4) return {};
  std::string table(ReadLong(packed, 0), '\0');
  ULONG unpacked = 0;
  const LONG status = RtlDecompressBuffer(
      COMPRESSION_FORMAT_LZNT1, reinterpret_cast<PUCHAR>(table.data()), static_cast<ULONG>(table.size()),
      reinterpret_cast<PUCHAR>(const_cast<char*>(packed.data() + 4)), static_cast<ULONG>(packed.size() - 4),
      &unpacked);
  return status == 0 && unpacked == table.size() ? table : std::string();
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
  const std::string unpacked = UnpackedTexts(module);
  const std::string_view packed = unpacked;
  TextTable table;
  for (size_t at = 0; at + 4 <= packed.size();) {
    const std::uint16_t id = ReadWord(packed, at);
    const size_t length = ReadWord(packed, at + 2);
    if (at + 4 + length > packed.size()) return {};
    table.texts_.emplace_back(id, FromUtf8(packed.substr(at + 4, length)));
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

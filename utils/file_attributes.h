#pragma once
// File attributes as the HTTP component's settings name them, and the
// system's attribute word they stand for.
#include <cstdint>
#include <initializer_list>

namespace trevalle {

enum class TkxFileAttribute : std::uint8_t {
  atrArchive,
  atrHidden,
  atrReadOnly,
  atrSystem,
  atrTemporary,
  atrOffline,
};

// A set of attributes, one bit per value in declaration order.
class TkxFileAttributes {
 public:
  constexpr TkxFileAttributes() = default;
  constexpr TkxFileAttributes(std::initializer_list<TkxFileAttribute> attributes) {
    for (auto a : attributes) insert(a);
  }

  constexpr bool contains(TkxFileAttribute a) const { return (bits_ & Bit(a)) != 0; }
  constexpr void insert(TkxFileAttribute a) { bits_ = static_cast<std::uint8_t>(bits_ | Bit(a)); }
  constexpr void erase(TkxFileAttribute a) {
    bits_ = static_cast<std::uint8_t>(bits_ & ~Bit(a));
  }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr std::uint8_t bits() const { return bits_; }
  friend constexpr bool operator==(TkxFileAttributes, TkxFileAttributes) = default;

 private:
  static constexpr std::uint8_t Bit(TkxFileAttribute a) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(a));
  }
  std::uint8_t bits_ = 0;
};

// The system's attribute bits: archive 32, hidden 2, read-only 1, system 4,
// temporary 256, offline 4096; the empty set gives 0.
constexpr std::uint32_t AttributeWord(TkxFileAttributes attributes) {
  using enum TkxFileAttribute;
  constexpr struct {
    TkxFileAttribute attribute;
    std::uint32_t bit;
  } kBits[] = {{atrArchive, 32},  {atrHidden, 2},     {atrReadOnly, 1},
               {atrSystem, 4},    {atrTemporary, 256}, {atrOffline, 4096}};
  std::uint32_t word = 0;
  for (const auto& b : kBits) {
    if (attributes.contains(b.attribute)) word |= b.bit;
  }
  return word;
}

}  // namespace trevalle

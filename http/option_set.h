#pragma once
// A set of enumeration values, one bit per value in declaration order, as
// the component's option settings are kept.
#include <initializer_list>
#include <type_traits>

namespace trevalle {

template <class Enum, class Bits>
class TkxOptionSet {
 public:
  constexpr TkxOptionSet() = default;
  constexpr TkxOptionSet(std::initializer_list<Enum> values) {
    for (Enum value : values) insert(value);
  }
  static constexpr TkxOptionSet FromBits(Bits bits) {
    TkxOptionSet set;
    set.bits_ = bits;
    return set;
  }

  constexpr bool contains(Enum value) const { return (bits_ & Bit(value)) != 0; }
  constexpr void insert(Enum value) { bits_ = static_cast<Bits>(bits_ | Bit(value)); }
  constexpr void erase(Enum value) { bits_ = static_cast<Bits>(bits_ & ~Bit(value)); }
  constexpr Bits bits() const { return bits_; }
  friend constexpr bool operator==(TkxOptionSet, TkxOptionSet) = default;

 private:
  static constexpr Bits Bit(Enum value) {
    return static_cast<Bits>(1u << static_cast<std::underlying_type_t<Enum>>(value));
  }
  Bits bits_ = 0;
};

}  // namespace trevalle

#include "utils/decimal_text.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace trevalle {
namespace {

// An unsigned integer of any size, 32 bits per limb, lowest limb first.
class BigNumber {
 public:
  explicit BigNumber(std::uint64_t value) {
    for (; value; value >>= 32) limbs_.push_back(static_cast<std::uint32_t>(value));
  }

  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      carry += static_cast<std::uint64_t>(limb) * factor;
      limb = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  void ShiftLeft(int bits) {
    for (; bits >= 31; bits -= 31) Multiply(1u << 31);
    if (bits) Multiply(1u << bits);
  }

  bool Bit(std::size_t index) const {
    const std::size_t limb = index / 32;
    return limb < limbs_.size() && (limbs_[limb] >> (index % 32) & 1);
  }

  bool AnyBitBelow(std::size_t index) const {
    for (std::size_t i = 0; i < index; ++i) {
      if (Bit(i)) return true;
    }
    return false;
  }

  // This number divided by 2^bits, rounded half to even.
  BigNumber DividedByPowerOfTwoRounded(std::size_t bits) const {
    BigNumber quotient(0);
    for (std::size_t i = bits; i < 32 * limbs_.size(); ++i) {
      if (Bit(i)) quotient.SetBit(i - bits);
    }
    const bool half = bits > 0 && Bit(bits - 1);
    const bool above = bits > 1 && AnyBitBelow(bits - 1);
    if (half && (above || quotient.Bit(0))) quotient.Add(1);
    return quotient;
  }

  std::string Decimal() const {
    BigNumber rest = *this;
    std::string digits;
    do {
      std::uint32_t chunk = rest.Divide(1000000000);
      for (int i = 0; i < 9; ++i, chunk /= 10) digits.insert(digits.begin(), static_cast<char>('0' + chunk % 10));
    } while (!rest.limbs_.empty());
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
  }

 private:
  void SetBit(std::size_t index) {
    if (limbs_.size() <= index / 32) limbs_.resize(index / 32 + 1, 0);
    limbs_[index / 32] |= 1u << (index % 32);
  }

  void Add(std::uint32_t value) {
    std::uint64_t carry = value;
    for (std::size_t i = 0; carry && i < limbs_.size(); ++i) {
      carry += limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  // Divides in place and returns the remainder.
  std::uint32_t Divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const std::uint64_t current = remainder << 32 | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    return static_cast<std::uint32_t>(remainder);
  }

  std::vector<std::uint32_t> limbs_;
};

}  // namespace

std::string FixedDecimalText(double value, int precision) {
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return sign + "nan";
  if (std::isinf(value)) return sign + "inf";
  if (precision < 0) precision = 0;

  // |value| = mantissa * 2^exponent exactly, so value * 10^precision is
  // mantissa * 5^precision * 2^(exponent + precision).
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);
  BigNumber scaled(static_cast<std::uint64_t>(std::ldexp(fraction, 53)));
  exponent -= 53;
  for (int i = 0; i < precision; ++i) scaled.Multiply(5);
  exponent += precision;
  if (exponent >= 0) {
    scaled.ShiftLeft(exponent);
  } else {
    scaled = scaled.DividedByPowerOfTwoRounded(static_cast<std::size_t>(-exponent));
  }

  std::string digits = scaled.Decimal();
  const std::size_t wanted = static_cast<std::size_t>(precision) + 1;
  if (digits.size() < wanted) digits.insert(0, wanted - digits.size(), '0');
  if (precision > 0) digits.insert(digits.size() - static_cast<std::size_t>(precision), 1, '.');
  return sign + digits;
}

}  // namespace trevalle

#include "utils/inflate.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace trevalle {
namespace {

constexpr int kMaxBits = 15;
constexpr int kLiteralCodes = 288;
constexpr int kDistanceCodes = 30;
constexpr int kEndOfBlock = 256;

class BitReader {
 public:
  explicit BitReader(std::string_view in) : in_(in) {}

  // The next `count` bits, least significant first; false past the end.
  bool Read(int count, unsigned& value) {
    while (held_ < count) {
      if (at_ == in_.size()) return false;
      bits_ |= static_cast<std::uint32_t>(static_cast<unsigned char>(in_[at_++])) << held_;
      held_ += 8;
    }
    value = bits_ & ((1u << count) - 1);
    bits_ >>= count;
    held_ -= count;
    return true;
  }

  // A stored block starts at a byte boundary.
  void SkipToByte() {
    bits_ = 0;
    held_ = 0;
  }

  bool Bytes(std::size_t count, std::string_view& out) {
    if (in_.size() - at_ < count) return false;
    out = in_.substr(at_, count);
    at_ += count;
    return true;
  }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
  std::uint32_t bits_ = 0;
  int held_ = 0;
};

// A canonical Huffman code: how many codes each length has, and the symbols
// in code order.
class HuffmanCode {
 public:
  // False when the lengths give more codes than the bits allow.
  bool Build(const std::uint8_t* lengths, int count) {
    counts_.fill(0);
    for (int symbol = 0; symbol < count; ++symbol) ++counts_[lengths[symbol]];
    int left = 1;
    for (int length = 1; length <= kMaxBits; ++length) {
      left = left * 2 - counts_[length];
      if (left < 0) return false;
    }
    // Where each length's symbols start; counts_[0] counts the unused ones.
    std::array<std::uint16_t, kMaxBits + 1> offsets{};
    for (int length = 1; length < kMaxBits; ++length)
      offsets[length + 1] = static_cast<std::uint16_t>(offsets[length] + counts_[length]);
    for (int symbol = 0; symbol < count; ++symbol)
      if (lengths[symbol] != 0) symbols_[offsets[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
    return true;
  }

  // The next symbol, or -1 when the bits run out or match no code.
  int Decode(BitReader& in) const {
    int code = 0, first = 0, index = 0;
    for (int length = 1; length <= kMaxBits; ++length) {
      unsigned bit = 0;
      if (!in.Read(1, bit)) return -1;
      code |= static_cast<int>(bit);
      const int count = counts_[length];
      if (code - first < count) return symbols_[index + code - first];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }

 private:
  std::array<std::uint16_t, kMaxBits + 1> counts_{};
  std::array<std::uint16_t, kLiteralCodes> symbols_{};
};

constexpr std::uint16_t kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                           33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the code lengths' own code.
constexpr std::uint8_t kLengthOrder[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

class Inflater {
 public:
  // Deflate expands at most about 1032 to 1, so a size beyond that is not
  // reserved up front: the stream will not reach it.
  Inflater(std::string_view in, std::size_t size) : in_(in), size_(size) {
    out_.reserve(std::min(size, in.size() * 1032));
  }

  std::optional<std::string> Run() {
    unsigned last = 0, type = 0;
    do {
      if (!in_.Read(1, last) || !in_.Read(2, type)) return std::nullopt;
      const bool ok = type == 0 ? Stored() : type == 1 ? Fixed() : type == 2 ? Dynamic() : false;
      if (!ok) return std::nullopt;
    } while (!last);
    if (out_.size() != size_) return std::nullopt;
    return std::move(out_);
  }

 private:
  bool Stored() {
    in_.SkipToByte();
    std::string_view header, bytes;
    if (!in_.Bytes(4, header)) return false;
    const auto word = [&](int at) {
      return static_cast<unsigned>(static_cast<unsigned char>(header[at]) |
                                   static_cast<unsigned char>(header[at + 1]) << 8);
    };
    if (word(0) != (~word(2) & 0xFFFF) || !in_.Bytes(word(0), bytes)) return false;
    if (size_ - out_.size() < bytes.size()) return false;
    out_.append(bytes);
    return true;
  }

  bool Fixed() {
    std::array<std::uint8_t, kLiteralCodes + kDistanceCodes> lengths{};
    for (int symbol = 0; symbol < kLiteralCodes; ++symbol)
      lengths[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
    for (int symbol = 0; symbol < kDistanceCodes; ++symbol) lengths[kLiteralCodes + symbol] = 5;
    return literals_.Build(lengths.data(), kLiteralCodes) &&
           distances_.Build(lengths.data() + kLiteralCodes, kDistanceCodes) && Codes();
  }

  bool Dynamic() {
    unsigned literalCount = 0, distanceCount = 0, lengthCount = 0;
    if (!in_.Read(5, literalCount) || !in_.Read(5, distanceCount) || !in_.Read(4, lengthCount)) return false;
    literalCount += 257;
    distanceCount += 1;
    lengthCount += 4;
    if (literalCount > 286 || distanceCount > kDistanceCodes) return false;

    std::array<std::uint8_t, 19> lengthLengths{};
    for (unsigned i = 0; i < lengthCount; ++i) {
      unsigned length = 0;
      if (!in_.Read(3, length)) return false;
      lengthLengths[kLengthOrder[i]] = static_cast<std::uint8_t>(length);
    }
    HuffmanCode lengthCode;
    if (!lengthCode.Build(lengthLengths.data(), 19)) return false;

    std::array<std::uint8_t, kLiteralCodes + kDistanceCodes> lengths{};
    for (unsigned at = 0; at < literalCount + distanceCount;) {
      const int symbol = lengthCode.Decode(in_);
      if (symbol < 0) return false;
      if (symbol < 16) {
        lengths[at++] = static_cast<std::uint8_t>(symbol);
        continue;
      }
      // 16 repeats the previous length 3-6 times, 17 and 18 give zeros.
      unsigned repeat = 0;
      std::uint8_t value = 0;
      if (symbol == 16) {
        if (at == 0 || !in_.Read(2, repeat)) return false;
        value = lengths[at - 1];
        repeat += 3;
      } else if (symbol == 17) {
        if (!in_.Read(3, repeat)) return false;
        repeat += 3;
      } else {
        if (!in_.Read(7, repeat)) return false;
        repeat += 11;
      }
      if (at + repeat > literalCount + distanceCount) return false;
      while (repeat-- > 0) lengths[at++] = value;
    }
    if (lengths[kEndOfBlock] == 0) return false;
    return literals_.Build(lengths.data(), static_cast<int>(literalCount)) &&
           distances_.Build(lengths.data() + literalCount, static_cast<int>(distanceCount)) && Codes();
  }

  // The literals and copies of one compressed block, up to its end code.
  bool Codes() {
    for (;;) {
      const int symbol = literals_.Decode(in_);
      if (symbol < 0) return false;
      if (symbol == kEndOfBlock) return true;
      if (symbol < kEndOfBlock) {
        if (out_.size() == size_) return false;
        out_.push_back(static_cast<char>(symbol));
        continue;
      }
      if (!Copy(symbol - 257)) return false;
    }
  }

  bool Copy(int lengthSymbol) {
    if (lengthSymbol >= static_cast<int>(std::size(kLengthBase))) return false;
    unsigned lengthExtra = 0, distanceExtra = 0;
    if (!in_.Read(kLengthExtra[lengthSymbol], lengthExtra)) return false;
    const int distanceSymbol = distances_.Decode(in_);
    if (distanceSymbol < 0 || distanceSymbol >= kDistanceCodes) return false;
    if (!in_.Read(kDistanceExtra[distanceSymbol], distanceExtra)) return false;
    const std::size_t length = kLengthBase[lengthSymbol] + lengthExtra;
    const std::size_t distance = kDistanceBase[distanceSymbol] + distanceExtra;
    if (distance > out_.size() || size_ - out_.size() < length) return false;
    // Byte by byte: a copy may overlap what it writes.
    for (std::size_t i = 0; i < length; ++i) out_.push_back(out_[out_.size() - distance]);
    return true;
  }

  BitReader in_;
  std::size_t size_;
  std::string out_;
  HuffmanCode literals_, distances_;
};

}  // namespace

std::optional<std::string> Inflate(std::string_view deflated, std::size_t size) {
  return Inflater(deflated, size).Run();
}

std::optional<std::string> UnpackBytes(std::string_view packed) {
  if (packed.size() < 4) return std::nullopt;
  std::uint32_t size = 0;
  for (int i = 3; i >= 0; --i) size = size << 8 | static_cast<unsigned char>(packed[i]);
  return Inflate(packed.substr(4), size);
}

}  // namespace trevalle

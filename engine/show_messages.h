#pragma once
// Which of its questions and notices the engine shows itself. Every situation
// also raises an event, so a program can replace any of them by its own.
#include <cstdint>
#include <initializer_list>

namespace trevalle {

enum TkxVarnelShowMessage : std::uint8_t {
  mAskUpgrade,
  mConnLost,
  mHostUnreachable,
  mLostFile,
  mNoInfoFile,
  mNoUpdateAvailable,
  mPasswordRequest,
  mVerificationFailed,  // a signed update that does not verify
};

// A set of the members above, one bit each in declaration order.
class TkxVarnelShowMessages {
 public:
  constexpr TkxVarnelShowMessages(std::initializer_list<TkxVarnelShowMessage> members) {
    for (TkxVarnelShowMessage m : members) bits_ = static_cast<std::uint8_t>(bits_ | Bit(m));
  }
  static constexpr TkxVarnelShowMessages FromBits(std::uint8_t bits) {
    TkxVarnelShowMessages set{};
    set.bits_ = bits & kAll;
    return set;
  }
  // The engine's own default: the question, a lost connection, a lost file,
  // the password window and an update refused for its signature (a user
  // should learn that somebody tampered with it).
  static constexpr TkxVarnelShowMessages Default() {
    return {mAskUpgrade, mConnLost, mLostFile, mPasswordRequest, mVerificationFailed};
  }
  static constexpr TkxVarnelShowMessages All() { return FromBits(kAll); }

  constexpr bool Contains(TkxVarnelShowMessage m) const { return (bits_ & Bit(m)) != 0; }
  constexpr std::uint8_t Bits() const { return bits_; }
  constexpr bool operator==(const TkxVarnelShowMessages&) const = default;

 private:
  static constexpr std::uint8_t kAll = 0xFF;
  static constexpr std::uint8_t Bit(TkxVarnelShowMessage m) { return static_cast<std::uint8_t>(1u << m); }
  std::uint8_t bits_ = 0;
};

}  // namespace trevalle

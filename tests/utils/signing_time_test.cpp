#include "utils/signing_time.h"

#include <gtest/gtest.h>

#include "utils/info_file_verification.h"

namespace trevalle {
namespace {

using F = VerificationFailure;

TEST(SigningTime, FormatsAndParsesUtcToTheSecond) {
  const struct {
    SigningTime time;
    const char* text;
  } rows[] = {
      {0, "1970-01-01T00:00:00Z"},
      {951782400, "2000-02-29T00:00:00Z"},
      {1765800000, "2025-12-15T12:00:00Z"},
      {1798761599, "2026-12-31T23:59:59Z"},
      {253402300799, "9999-12-31T23:59:59Z"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FormatSigningTime(row.time), row.text);
    EXPECT_EQ(ParseSigningTime(row.text), row.time) << row.text;
  }
  for (const char* wrong : {"2026-02-29T00:00:00Z", "2026-12-15 11:58:36Z", "2026-12-15T11:58:36z",
                            "2026-12-15T24:00:00Z", "1969-12-31T23:59:59Z", "2026-12-15T11:58:36",
                            "2026-12-15T11:58:36Z ", "+026-12-15T11:58:36Z", ""}) {
    EXPECT_FALSE(ParseSigningTime(wrong).has_value()) << wrong;
  }
}

TEST(SigningTime, ReadFromItsOwnLineOnly) {
  Verification problem;
  EXPECT_FALSE(ReadSigningTime("#version=2\r\n#release-files={\r\n}\r\n", problem).has_value());
  EXPECT_TRUE(problem.ok());

  const std::string timed = "#version=2\r\n#release-files={\r\n}\r\n" + FormatSigningTimeLine(1765800000);
  EXPECT_EQ(ReadSigningTime(timed, problem), 1765800000);
  EXPECT_TRUE(problem.ok());

  const std::string wrongs[] = {timed + FormatSigningTimeLine(1765800001), "x#signed-at=2025-12-15T12:00:00Z\r\n",
                                "#signed-at=2025-12-15T12:00:00Z", "#SIGNED-AT=yesterday\r\n",
                                "#signed-at 2025-12-15T12:00:00Z\r\n"};
  for (const std::string& wrong : wrongs) {
    Verification refused;
    EXPECT_FALSE(ReadSigningTime(wrong, refused).has_value()) << wrong;
    EXPECT_EQ(refused.failure, F::malformedSigningTime) << wrong;
  }
}

TEST(SigningTime, OlderThanTheNewestAcceptedIsAReplay) {
  const std::optional<SigningTime> none;
  const struct {
    std::optional<SigningTime> signedAt, newest;
    bool accepted;
  } rows[] = {
      {none, none, true},              // nothing accepted yet
      {100, none, true},
      {100, 100, true},                // the same info file again
      {101, 100, true},
      {99, 100, false},
      {none, 100, false},              // signed before times were written
  };
  for (const auto& row : rows) {
    const Verification check = CheckNotReplayed(row.signedAt, row.newest);
    EXPECT_EQ(check.ok(), row.accepted) << row.signedAt.value_or(-1) << " after " << row.newest.value_or(-1);
    if (!row.accepted) {
      EXPECT_EQ(check.failure, F::replayed);
      EXPECT_NE(check.reason.find("1970-01-01T00:01:40Z"), std::string::npos) << check.reason;
    }
  }
}

class AnyVerifier : public SignatureVerifier {
 public:
  bool Verify(const EcdsaPublicKey&, std::string_view, const EcdsaSignature&) const override { return true; }
};

TEST(SigningTime, VerifiedWithTheInfoFile) {
  const std::string info = "#version=2\r\n#method=2\r\n#url1=http://u.test/news.html\r\n#release-files={\r\n}\r\n";
  const std::string signature = "#signature=" + std::string(86, 'A') + "==\r\n";
  const EcdsaPublicKey key{};
  const VerifiedInfoFile old = VerifyInfoFile(info + signature, info, key, AnyVerifier());
  EXPECT_TRUE(old.ok()) << old.reason;
  EXPECT_FALSE(old.signedAt.has_value());

  const std::string timed = info + FormatSigningTimeLine(1765800000) + signature;
  const VerifiedInfoFile verified = VerifyInfoFile(timed, timed, key, AnyVerifier());
  EXPECT_TRUE(verified.ok()) << verified.reason;
  EXPECT_EQ(verified.signedAt, 1765800000);

  const std::string damaged = info + "#signed-at=2025-13-15T12:00:00Z\r\n" + signature;
  EXPECT_EQ(VerifyInfoFile(damaged, damaged, key, AnyVerifier()).failure, F::malformedSigningTime);
}

}  // namespace
}  // namespace trevalle

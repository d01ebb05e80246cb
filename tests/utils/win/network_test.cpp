#include "utils/win/network.h"

#include <gtest/gtest.h>

#include "tests/utils/win/registry_fixture.h"

namespace trevalle::win {
namespace {

const wchar_t* const kRemoteAccess = L"System\\CurrentControlSet\\Services\\RemoteAccess";

TEST(IsOnline, ADialUpStateDecidesWhenTheSystemKeepsOne) {
  const ScopedRegistryKey key(HKEY_LOCAL_MACHINE, kRemoteAccess);
  {
    const ScopedRegistryValue down(HKEY_LOCAL_MACHINE, kRemoteAccess, L"Remote Connection", REG_BINARY,
                                   {0, 0, 0, 0});
    EXPECT_FALSE(IsOnline());  // whatever addresses the computer has
  }
  {
    const ScopedRegistryValue up(HKEY_LOCAL_MACHINE, kRemoteAccess, L"Remote Connection", REG_BINARY, {1, 0, 0, 0});
    EXPECT_TRUE(IsOnline());
  }
  // A key without the value: the address decides.
  EXPECT_EQ(IsOnline(), HasNetworkAddress());
}

}  // namespace
}  // namespace trevalle::win

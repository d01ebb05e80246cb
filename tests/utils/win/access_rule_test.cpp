// The rule places are judged by with administrator rights, on access lists
// as Windows gives them to its own folders and as users' programs make them.
#include "utils/win/access_rule.h"

#include <gtest/gtest.h>
#include <sddl.h>

namespace trevalle::win {
namespace {

TEST(AccessRule, OnlyTheSystemsAccountsMayChangeATrustedPlace) {
  // The owner of Windows' own files.
  const std::wstring installer = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
  struct Case {
    const char* name;
    std::wstring descriptor;
    DWORD rights;
    bool othersCanChange;
  };
  const Case cases[] = {
      {"a folder in Program Files",
       L"O:" + installer + L"D:P(A;;FA;;;" + installer + L")(A;CIIO;GA;;;" + installer +
           L")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)"
           L"(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)",
       kChangeFolder, false},
      {"a folder below the drive's root, which signed-in users may change",
       L"O:BAD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;AU)(A;OICI;0x1200a9;;;BU)", kChangeFolder, true},
      {"owned by a user, whatever its list", L"O:S-1-5-21-1-2-3-1001D:(A;;FA;;;SY)", kChangeFile, true},
      {"users may only read", L"O:SYD:(A;;FA;;;BA)(A;;0x1200a9;;;WD)", kChangeFile, false},
      {"everyone denied, the administrators allowed", L"O:BAD:(D;;FA;;;WD)(A;;FA;;;BA)", kChangeFile, false},
      {"a right given to users only for what is made inside", L"O:BAD:(A;;FA;;;BA)(A;OICIIO;GA;;;BU)", kChangeFolder,
       false},
      {"a generic right to write", L"O:BAD:(A;;FA;;;BA)(A;;GW;;;BU)", kChangeFile, true},
      // The Windows temporary folder: users may add to it, but neither
      // rename nor replace it.
      {"users add files, counted for the folder itself", L"O:SYD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;CI;0x100026;;;BU)",
       kChangeFolder, true},
      {"users add files, counted for a folder above", L"O:SYD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;CI;0x100026;;;BU)",
       kReplaceFolder, false},
  };
  for (const Case& c : cases) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.descriptor.c_str(), SDDL_REVISION_1, &descriptor,
                                                                     nullptr))
        << c.name;
    EXPECT_EQ(OthersCanChange(descriptor, c.rights), c.othersCanChange) << c.name;
    LocalFree(descriptor);
  }
  // No list at all lets everyone do everything (built by hand: Wine reads
  // "NO_ACCESS_CONTROL" as an empty list).
  SECURITY_DESCRIPTOR bare;
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof administrators;
  ASSERT_TRUE(InitializeSecurityDescriptor(&bare, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
  ASSERT_TRUE(SetSecurityDescriptorOwner(&bare, administrators, FALSE));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&bare, TRUE, nullptr, FALSE));
  EXPECT_TRUE(OthersCanChange(&bare, kChangeFile));
}

// What a swap installs in a folder takes the rights the folder passes on to
// new files: those too must keep others out.
TEST(AccessRule, RightsPassedOnToNewFilesCount) {
  struct Case {
    const char* name;
    const wchar_t* descriptor;
    bool passesChange;
  };
  const Case cases[] = {
      {"a folder in Program Files",
       L"O:SYD:P(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)"
       L"(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)",
       false},
      {"users may change only what is made inside", L"O:BAD:(A;;FA;;;BA)(A;OICIIO;0x1301bf;;;BU)", true},
      {"passed on to folders only", L"O:BAD:(A;;FA;;;BA)(A;CIIO;0x1301bf;;;BU)", false},
      {"for the folder and what is made inside", L"O:BAD:(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;AU)", true},
      {"users denied what is made inside", L"O:BAD:(A;OICI;FA;;;BA)(D;OICI;FA;;;BU)", false},
  };
  for (const Case& c : cases) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(
        ConvertStringSecurityDescriptorToSecurityDescriptorW(c.descriptor, SDDL_REVISION_1, &descriptor, nullptr))
        << c.name;
    EXPECT_EQ(PassesChangeToNewFiles(descriptor, kChangeFile, NotSystemAccount, nullptr), c.passesChange) << c.name;
    LocalFree(descriptor);
  }
}

}  // namespace
}  // namespace trevalle::win

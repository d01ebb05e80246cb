#include "engine/varnel_settings.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(VarnelSettings, Defaults) {
  const TkxVarnelSettings s;
  EXPECT_EQ(s.AutoCheckDelay, 10000);
  EXPECT_FALSE(s.AutoClose);
  EXPECT_EQ(s.AutoCloseDelay, 5000);
  EXPECT_EQ(s.CacheOptions.bits(), 38);
  EXPECT_EQ(s.InfoFileURL, "http://");
  EXPECT_EQ(s.RestartParams(), "/afterupgrade");
  EXPECT_EQ(s.MiscFilesUpgrade, mfuAlwaysDownload);
  EXPECT_EQ(s.VersionControl, byDate);
  EXPECT_EQ(s.ShowMessages, TkxVarnelShowMessages::Default());
  EXPECT_TRUE(s.ShowHostURLonError);
  EXPECT_TRUE(s.RequireSignature);
  EXPECT_EQ(s.UpdatePublicKey, "");
  EXPECT_TRUE(s.VersionDateAutoSet);
  EXPECT_EQ(s.InfoFile.Files.Count(), 0);
  EXPECT_EQ(s.InfoFile.UpgradeMethod, umSelfUpgrade);
}

TEST(VarnelSettings, EmptyRestartParamsBecomeOneBlank) {
  TkxVarnelSettings s;
  s.SetRestartParams("");
  EXPECT_EQ(s.RestartParams(), " ");
  s.SetRestartParams("/updated now");
  EXPECT_EQ(s.RestartParams(), "/updated now");
}

}  // namespace
}  // namespace trevalle

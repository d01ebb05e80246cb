#pragma once
// How an announced release is installed; read from the info file's
// "#method" and handed to Swaplet as its method digit.
namespace trevalle {

enum TkvUpgradeMethod : int {
  umSelfUpgrade = 0,
  umUseExternalSetup = 1,
  umRedirectToURL = 2,
};

}  // namespace trevalle

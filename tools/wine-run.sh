#!/usr/bin/env bash
# Runs a Windows program under Wine (wine64, or 32-bit Wine for an i686
# build; see wine-env.sh) in the build folder's own prefix. Used
# as CMAKE_CROSSCOMPILING_EMULATOR, so every Windows test goes through here.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
exec wine "$@"

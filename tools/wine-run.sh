#!/usr/bin/env bash
# Runs a Windows program under wine64 in the build folder's own prefix. Used
# as CMAKE_CROSSCOMPILING_EMULATOR, so every Windows test goes through here.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
exec wine "$@"

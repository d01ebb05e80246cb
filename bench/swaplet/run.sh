#!/usr/bin/env bash
# Swaplet's size for both architectures, and the time from the program's
# exit to its restart under Wine (x86_64 build), for 1, 100 and 1000 queued
# files. Expects the x86_64 and i686 builds under $TREVALLE_BUILD_ROOT.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
root=${TREVALLE_BUILD_ROOT:-$top/build}

for arch in i686 x86_64; do
  exe="$root/$arch/swaplet/Swaplet.exe"
  if [ -f "$exe" ]; then
    awk -v arch="$arch" -v size="$(stat -c %s "$exe")" \
      'BEGIN { printf "Swaplet.exe %-6s %6d bytes (%.1f KB)\n", arch, size, size / 1024 }'
  else
    echo "Swaplet.exe $arch: not built ($exe)"
  fi
done

# A prefix of the benchmark's own, so that it never meets a test run's.
export TREVALLE_WINE_ROOT="$root/x86_64/bench-wine"
session="$top/tools/wine-session.sh"
"$session" start "$TREVALLE_WINE_ROOT" >/dev/null
trap '"$session" stop "$TREVALLE_WINE_ROOT"' EXIT
"$top/tools/wine-run.sh" "$root/x86_64/bench/swaplet/swaplet_bench.exe" | tr -d '\r'

#!/usr/bin/env bash
# Swaplet's size, and the time from the program's exit to its restart under
# Wine for 1, 100 and 1000 queued files, for both architectures (x86_64 under
# wine64, i686 under 32-bit Wine in qemu, whose absolute times are slowed by
# the emulation). Expects the x86_64 and i686 builds under $TREVALLE_BUILD_ROOT.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
root=${TREVALLE_BUILD_ROOT:-$top/build}
session="$top/tools/wine-session.sh"

for arch in i686 x86_64; do
  exe="$root/$arch/swaplet/Swaplet.exe"
  if [ -f "$exe" ]; then
    awk -v arch="$arch" -v size="$(stat -c %s "$exe")" \
      'BEGIN { printf "Swaplet.exe %-6s %6d bytes (%.1f KB)\n", arch, size, size / 1024 }'
  else
    echo "Swaplet.exe $arch: not built ($exe)"
  fi
done

for arch in x86_64 i686; do
  bench="$root/$arch/bench/swaplet/swaplet_bench.exe"
  [ -f "$bench" ] || { echo "swaplet_bench.exe $arch: not built ($bench)"; continue; }
  # A prefix of the benchmark's own, so that it never meets a test run's.
  export TREVALLE_WINE_ROOT="$root/$arch/bench-wine" TREVALLE_WINE_ARCH=$arch
  "$session" start "$TREVALLE_WINE_ROOT" >/dev/null
  trap '"$session" stop "$TREVALLE_WINE_ROOT"' EXIT
  echo "-- $arch"
  "$top/tools/wine-run.sh" "$bench" | tr -d '\r'
  "$session" stop "$TREVALLE_WINE_ROOT"
  trap - EXIT
done

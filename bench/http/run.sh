#!/usr/bin/env bash
# Download throughput: a file from a private nginx on loopback, through the
# HTTP component and through a bare WinInet loop with the same per-block work
# under Wine, for both Windows builds (x86_64 under wine64, i686 under 32-bit
# Wine in qemu), and through curl natively. Medians of $TREVALLE_BENCH_REPS
# runs (default 3). The i686 figures are slowed down by the emulation, so its
# file is smaller (TREVALLE_BENCH_I686_MIB, default 32; x86_64 256 MiB): its
# ratios to the bare loop are what count. Both write each block to
# $TREVALLE_BENCH_OUTPUT, by default the null device NUL so that the disk
# (and other programs' disk traffic) stays out of the comparison; give a
# Windows path to write a real file.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
root=${TREVALLE_BUILD_ROOT:-$top/build}
reps=${TREVALLE_BENCH_REPS:-3}
servers="$top/tests/servers/servers.sh"
session="$top/tools/wine-session.sh"
work="$root/bench-http"
mkdir -p "$work"
"$servers" start "$work/servers" >/dev/null
sessions=()
trap 'for s in "${sessions[@]}"; do "$session" stop "$s"; done; "$servers" stop "$work/servers"' EXIT
port=$(cat "$work/servers/nginx.port")

for arch in x86_64 i686; do
  exe="$root/$arch/bench/http/http_bench.exe"
  [ -f "$exe" ] || { echo "http_bench.exe $arch: not built ($exe)"; continue; }
  mib=256
  [ "$arch" = i686 ] && mib=${TREVALLE_BENCH_I686_MIB:-32}
  file="$work/servers/www/bench-${mib}m.bin"
  [ -f "$file" ] || head -c $((mib << 20)) /dev/urandom >"$file"
  # A prefix of the benchmark's own, so that it never meets a test run's.
  export TREVALLE_WINE_ROOT="$root/$arch/bench-wine" TREVALLE_WINE_ARCH=$arch
  "$session" start "$TREVALLE_WINE_ROOT" >/dev/null
  sessions+=("$TREVALLE_WINE_ROOT")
  echo "-- $arch"
  "$top/tools/wine-run.sh" "$exe" "http://127.0.0.1:$port/bench-${mib}m.bin" "${TREVALLE_BENCH_OUTPUT:-NUL}" "$reps" |
    tr -d '\r'
  "$session" stop "$TREVALLE_WINE_ROOT"
done

rates=()
for _ in $(seq "$reps"); do
  rates+=("$(curl -s -o /dev/null -w '%{speed_download}' "http://127.0.0.1:$port/bench-256m.bin")")
done
printf '%s\n' "${rates[@]}" | sort -g | awk '{ r[NR] = $1 } END {
  m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
  printf "%-46s %8.1f  (native, for scale)\n", "curl, 256 MiB", m / 1e6 }'

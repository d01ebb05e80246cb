#!/usr/bin/env bash
# Download throughput: a 256 MiB file from a private nginx on loopback,
# through the HTTP component and through a bare WinInet loop with the same
# per-block work under Wine (x86_64 build), and through curl natively.
# Medians of $TREVALLE_BENCH_REPS runs (default 3). Both write each block to
# $TREVALLE_BENCH_OUTPUT, by default the null device NUL so that the disk
# (and other programs' disk traffic) stays out of the comparison; give a
# Windows path to write a real file.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
root=${TREVALLE_BUILD_ROOT:-$top/build}
reps=${TREVALLE_BENCH_REPS:-3}
exe="$root/x86_64/bench/http/http_bench.exe"
[ -f "$exe" ] || { echo "http_bench.exe not built ($exe)"; exit 1; }

work="$root/x86_64/bench-http"
servers="$top/tests/servers/servers.sh"
export TREVALLE_WINE_ROOT="$root/x86_64/bench-wine"
session="$top/tools/wine-session.sh"
mkdir -p "$work"
"$servers" start "$work/servers" >/dev/null
"$session" start "$TREVALLE_WINE_ROOT" >/dev/null
trap '"$session" stop "$TREVALLE_WINE_ROOT"; "$servers" stop "$work/servers"' EXIT

file="$work/servers/www/bench-256m.bin"
[ -f "$file" ] || head -c $((256 << 20)) /dev/urandom >"$file"
url="http://127.0.0.1:$(cat "$work/servers/nginx.port")/bench-256m.bin"

"$top/tools/wine-run.sh" "$exe" "$url" "${TREVALLE_BENCH_OUTPUT:-NUL}" "$reps" | tr -d '\r'

rates=()
for _ in $(seq "$reps"); do
  rates+=("$(curl -s -o /dev/null -w '%{speed_download}' "$url")")
done
printf '%s\n' "${rates[@]}" | sort -g | awk '{ r[NR] = $1 } END {
  m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
  printf "%-46s %8.1f  (native, for scale)\n", "curl", m / 1e6 }'

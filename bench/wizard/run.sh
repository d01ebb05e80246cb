#!/usr/bin/env bash
# Whether the download wizard keeps up (x86_64 build under Wine): the
# engine's whole download of a 32 MiB release file from a private nginx with
# the wizard showing, against the HTTP component alone on the same file;
# medians of $TREVALLE_BENCH_REPS rounds (default 3). The ratio must be 0.8
# or better.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
root=${TREVALLE_BUILD_ROOT:-$top/build}
reps=${TREVALLE_BENCH_REPS:-3}
exe="$root/x86_64/bench/wizard/wizard_bench.exe"
[ -f "$exe" ] || { echo "wizard_bench.exe not built ($exe)"; exit 1; }

work="$root/x86_64/bench-wizard"
servers="$top/tests/servers/servers.sh"
export TREVALLE_WINE_ROOT="$root/x86_64/bench-wine"
session="$top/tools/wine-session.sh"
mkdir -p "$work"
"$servers" start "$work/servers" >/dev/null
"$session" start "$TREVALLE_WINE_ROOT" >/dev/null
trap '"$session" stop "$TREVALLE_WINE_ROOT"; "$servers" stop "$work/servers"' EXIT

www="$work/servers/www"
[ -f "$www/wizard-bench.bin" ] || head -c $((32 << 20)) /dev/urandom >"$www/wizard-bench.bin"
base="http://127.0.0.1:$(cat "$work/servers/nginx.port")"
printf '#version=2.0\r\n#url=%s/wizard-bench.bin\r\n' "$base" >"$www/wizard-bench.inf"

"$top/tools/wine-run.sh" "$exe" "$base/wizard-bench.inf" "$base/wizard-bench.bin" "$reps" | tr -d '\r'

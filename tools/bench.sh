#!/usr/bin/env bash
# The bench command: builds the Windows kinds, then runs every benchmark,
# bench/<name>/run.sh, in turn. Benchmarks are not tests: they print figures.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh" x86_64 i686
export TREVALLE_BUILD_ROOT=${TREVALLE_BUILD_ROOT:-$top/build}
for run in "$top"/bench/*/run.sh; do
  echo "== bench: $(basename "$(dirname "$run")")"
  "$run"
done

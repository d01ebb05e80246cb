#!/usr/bin/env bash
# fuzz.sh SECONDS [TARGET...]
#
# Builds the libFuzzer targets (clang, AddressSanitizer + UBSan) and runs
# each one (or the ones named, e.g. "http_date") for SECONDS seconds, one
# after the other. Each target starts from its seeds in fuzz/corpus/<name>
# and keeps what it learns in <build>/fuzz/corpus/<name>; an input that
# crashes is written to <build>/fuzz/artifacts/. Exit code 1 when any
# target failed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: fuzz.sh SECONDS [TARGET...]}
shift
dir="${TREVALLE_BUILD_ROOT:-$top/build}/fuzz"

"$top/tools/build.sh" fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$dir"/fuzz/fuzz_*; do targets+=("${exe##*/fuzz_}"); done
fi

failed=()
for name in "${targets[@]}"; do
  corpus="$dir/corpus/$name"
  artifacts="$dir/artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  seeds=()
  [ -d "$top/fuzz/corpus/$name" ] && seeds=("$top/fuzz/corpus/$name")
  echo "== $name: $seconds s"
  if ! "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" \
      >"$dir/$name.log" 2>&1; then
    failed+=("$name")
    tail -n 40 "$dir/$name.log"
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$dir/$name.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]} (inputs in $dir/artifacts/)" >&2
  exit 1
fi
echo "all fuzz targets ran clean"

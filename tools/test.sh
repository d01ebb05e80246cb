#!/usr/bin/env bash
# The test command: installs what is missing, builds every kind, and runs the
# native tests and the Windows tests of both architectures (x86_64 under
# wine64, i686 under the private 32-bit Wine, each on a private Xvfb display).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh" native x86_64 i686

status=0 passed=0 failed=0
for kind in native x86_64 i686; do
  echo "== tests: $kind"
  log="$top/build/$kind/ctest.log"
  # Under the emulated 32-bit Wine, the tests labelled "long" (the dialogs'
  # layouts and most end-to-end cases) would take more than the CI's time;
  # TREVALLE_I686_ALL=1 runs them too.
  select=()
  [ "$kind" = i686 ] && [ "${TREVALLE_I686_ALL:-0}" != 1 ] && select=(-LE long)
  # Tests never read the terminal: whatever CI leaves on stdin stays out of Wine.
  (cd "$top/build/$kind" && ctest --output-on-failure -j "${TREVALLE_JOBS:-2}" "${select[@]}" ${TREVALLE_CTEST_ARGS:-} </dev/null) |
    tee "$log" || status=1
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1) || status=1
  if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  fi
done
[ $failed -eq 0 ] || status=1
echo "all: $passed passed, $failed failed"
exit $status

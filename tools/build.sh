#!/usr/bin/env bash
# build.sh [native|x86_64|i686|fuzz]...   (default: native x86_64 i686)
#
# Configures and builds each kind into build/<kind> (or $TREVALLE_BUILD_ROOT/<kind>):
#   native  portable logic, its tests under AddressSanitizer/UBSan, native tools
#   x86_64  both Windows programs and all Windows tests (run under wine64)
#   i686    the same for the shipped 32-bit programs (tests run under 32-bit
#           Wine), and the examples built against its installed package
#   fuzz    clang + libFuzzer targets for the parsers
# TREVALLE_BUILD_TARGETS (optional): build only these targets, e.g. "Swaplet probe".
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${TREVALLE_JOBS:-$(nproc)}
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(native x86_64 i686)

for kind in "${kinds[@]}"; do
  dir="${TREVALLE_BUILD_ROOT:-$top/build}/$kind"
  case $kind in
    native) args=(-DCMAKE_BUILD_TYPE=Debug -DTREVALLE_SANITIZE=ON) ;;
    x86_64|i686) args=(-DCMAKE_BUILD_TYPE=MinSizeRel
                       -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-$kind-w64-mingw32.cmake") ;;
    fuzz) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang
                -DCMAKE_CXX_COMPILER=clang++ -DTREVALLE_FUZZ=ON -DTREVALLE_SANITIZE=ON
                -DTREVALLE_TESTS=OFF) ;;
    *) echo "unknown build kind: $kind" >&2; exit 2 ;;
  esac
  cmake -S "$top" -B "$dir" -G Ninja "${args[@]}" ${TREVALLE_CMAKE_ARGS:-} >/dev/null
  cmake --build "$dir" -j "$jobs" ${TREVALLE_BUILD_TARGETS:+--target $TREVALLE_BUILD_TARGETS}
  # The shipped kind has no tests to build the examples: they are built
  # here, against the package the build installs.
  if [ "$kind" = i686 ] && [ -z "${TREVALLE_BUILD_TARGETS:-}" ]; then
    "$top/tools/build-examples.sh" "$dir"
  fi
done

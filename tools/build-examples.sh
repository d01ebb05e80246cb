#!/usr/bin/env bash
# build-examples.sh BUILD_DIR [VERSION [OUT_DIR [CMAKE ARGS...]]]
#
# Installs the Windows build BUILD_DIR (build/i686, build/x86_64) into
# BUILD_DIR/package and builds examples/ against that package, not against
# this tree, into OUT_DIR (default BUILD_DIR/examples/VERSION).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: build-examples.sh BUILD_DIR [VERSION [OUT_DIR [CMAKE ARGS...]]]}" && pwd)
version=${2:-1.0}
out=${3:-$build/examples/$version}
shift $(( $# < 3 ? $# : 3 ))
toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")
cmake --install "$build" --prefix "$build/package" >/dev/null
cmake -S "$top/examples" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DTREVALLE_NO_EMULATOR=ON -DCMAKE_PREFIX_PATH="$build/package" -DEXAMPLE_VERSION="$version" "$@" >/dev/null
cmake --build "$out"

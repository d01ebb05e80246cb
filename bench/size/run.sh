#!/usr/bin/env bash
# Trevalle.exe's size for both architectures: the total against the budget,
# each section, the resources, and what each subsystem and each runtime
# library adds (from the linker's map beside the program). Expects the
# i686 and x86_64 builds under $TREVALLE_BUILD_ROOT.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
root=${TREVALLE_BUILD_ROOT:-$top/build}
# The budget of the shipped program (i686); the x86_64 figures are for scale.
budget=$((400 * 1024))

for arch in i686 x86_64; do
  exe="$root/$arch/shell/Trevalle.exe"
  if [ ! -f "$exe" ]; then
    echo "Trevalle.exe $arch: not built ($exe)"
    continue
  fi
  echo "-- $arch"
  args=(--map "$exe.map")
  # The release program the tests build: the same code linked without
  # link-time optimisation, which merges the subsystems beyond telling apart.
  next="$root/$arch/shell/next/Trevalle.exe.map"
  [ -f "$next" ] && args+=(--parts-map "$next")
  [ "$arch" = i686 ] && args+=(--budget "$budget")
  python3 "$(dirname "$0")/size_report.py" "$exe" "${args[@]}"
  echo
done

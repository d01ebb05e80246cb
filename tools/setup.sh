#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on a Debian 12
# machine, from Debian's own packages. Fast when all is already there.
#
# Never wine32:i386: this kernel cannot run 32-bit Linux programs, and with
# wine32 present the wine wrapper picks it and fails. wine64 alone runs the
# 64-bit test builds; the 32-bit deliverable is built and linked only.
set -euo pipefail

packages=(
  cmake ninja-build googletest
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
  wine wine64 fonts-wine fonts-wqy-microhei
  fonts-lohit-deva fonts-lohit-beng-bengali fonts-lohit-taml fonts-tlwg-loma-ttf fonts-noto-ui-core fonts-sil-scheherazade
  xvfb xauth x11-apps imagemagick
  nginx-light fonts-dejavu-core
  clang libclang-rt-14-dev libssl-dev curl python3 openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

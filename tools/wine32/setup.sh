#!/usr/bin/env bash
# Sets up 32-bit Wine for the i686 tests, once per wine64 version, in a
# private folder (tools/wine32/home.sh says where); a later run only checks
# that the binfmt entry is there.
#
# This machine's kernel runs 64-bit programs only, and installing Debian's
# wine32:i386 would break the system's `wine`. So nothing is installed:
#  - Debian's i386 wine32 and libwine of exactly the wine64 version (the
#    32-bit programs share its wineserver) with their i386 libraries are
#    downloaded through a private apt configuration and unpacked with
#    dpkg -x into a private root;
#  - qemu-i386 (qemu-user 10, bookworm-backports; bookworm's 7.2 is far too
#    slow) is taken out of its package;
#  - a small preload (trap-numbers.c) gives Wine the trap numbers qemu
#    leaves out of signal contexts;
#  - a binfmt_misc entry sends 32-bit Linux programs (i386 ELF, which this
#    kernel cannot run at all) to that qemu-i386. Nothing else changes.
# Needs root (binfmt_misc, ldconfig -r), gcc for the preload, and Debian's
# package registry.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/home.sh"
home=$TREVALLE_WINE32_HOME
binfmt=/proc/sys/fs/binfmt_misc
entry=$binfmt/trevalle-i386

register_binfmt() {
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
  if [ -e "$entry" ]; then
    grep -qxF "interpreter $home/qemu-i386" "$entry" && return 0
    echo -1 >"$entry"
  fi
  # i386 ELF executables and shared objects; F opens qemu now, so the entry
  # works inside any mount namespace and for Wine's own child processes.
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":trevalle-i386:M::$magic:$mask:$home/qemu-i386:F" >"$binfmt/register"
}

if [ -f "$home/ready" ]; then
  register_binfmt
  exit 0
fi

started=$(date +%s)
version=$(dpkg-query -W -f='${Version}' wine64)
work="$home.partial"
rm -rf "$work"
mkdir -p "$work"
root="$work/root"

# The mirror this machine's apt uses.
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list)
mirror=${mirror%/}
mirror=${mirror%/debian}

# apt_config DIR ARCH SUITE...: an apt of our own that sees only those suites.
apt_config() {
  local dir=$1 arch=$2 suite url
  shift 2
  mkdir -p "$dir"/{lists/partial,cache/archives/partial,sources,parts,preferences.d,log}
  : >"$dir/status"
  for suite in "$@"; do
    case $suite in *-security) url=$mirror/debian-security ;; *) url=$mirror/debian ;; esac
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n' \
      "$url" "$suite" >>"$dir/sources/debian.sources"
  done
  cat >"$dir/apt.conf" <<CONF
APT::Architecture "$arch"; APT::Architectures { "$arch"; };
Dir::State "$dir"; Dir::State::Lists "$dir/lists"; Dir::State::status "$dir/status";
Dir::Cache "$dir/cache"; Dir::Log "$dir/log";
Dir::Etc::SourceList "/dev/null"; Dir::Etc::SourceParts "$dir/sources";
Dir::Etc::Parts "$dir/parts"; Dir::Etc::PreferencesParts "$dir/preferences.d";
APT::Install-Recommends "false"; APT::Sandbox::User "root"; Debug::NoLocking "true";
Acquire::Languages "none";
CONF
}
apt_config "$work/apt-i386" i386 bookworm bookworm-updates bookworm-security
apt_config "$work/apt-backports" amd64 bookworm-backports
APT_CONFIG="$work/apt-i386/apt.conf" apt-get -qq update
APT_CONFIG="$work/apt-backports/apt.conf" apt-get -qq update

# Libraries Wine loads at run time (X11 extensions, TLS, Kerberos, D-Bus):
# libwine only recommends them.
runtime="libxrender1 libxi6 libxrandr2 libxcursor1 libxfixes3 libxinerama1 libxcomposite1 libxxf86vm1
         libgnutls30 libdbus-1-3 libkrb5-3 libgssapi-krb5-2"
APT_CONFIG="$work/apt-i386/apt.conf" apt-get -qq -y --download-only install \
  "wine32=$version" "libwine=$version" $runtime >/dev/null
(cd "$work" && APT_CONFIG="$work/apt-backports/apt.conf" apt-get -qq download qemu-user >/dev/null)
download=$(cat "$work"/apt-i386/cache/archives/*.deb "$work"/qemu-user_*.deb | wc -c)

dpkg-deb --fsys-tarfile "$work"/qemu-user_*.deb | tar -xO ./usr/bin/qemu-i386 >"$work/qemu-i386"
chmod 755 "$work/qemu-i386"
for deb in "$work"/apt-i386/cache/archives/*.deb; do dpkg -x "$deb" "$root"; done
# Merged /usr as on the host, so the i386 loader finds every library.
for d in bin sbin lib; do
  if [ -d "$root/$d" ] && [ ! -L "$root/$d" ]; then
    mkdir -p "$root/usr/$d"
    cp -a "$root/$d/." "$root/usr/$d/"
    rm -rf "${root:?}/$d"
  fi
  ln -sfn "usr/$d" "$root/$d"
done
echo 'include /etc/ld.so.conf.d/*.conf' >"$root/etc/ld.so.conf"
ldconfig -r "$root"
# What libwine's install script does: zlib1.dll marked as a Wine builtin.
zlib="$root/usr/i686-w64-mingw32/lib/zlib1.dll"
{ head -c 64 "$zlib"; printf 'Wine builtin DLL'; head -c 16 /dev/zero; tail -c +97 "$zlib"; } \
  >"$root/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll"

gcc -m32 -O2 -fPIC -ffreestanding -nostdinc -fno-stack-protector -fno-asynchronous-unwind-tables \
  -c "$here/trap-numbers.c" -o "$work/trap-numbers.o"
ld -m elf_i386 -shared -o "$root/usr/lib/i386-linux-gnu/trap-numbers.so" "$work/trap-numbers.o" \
  "$root/usr/lib/i386-linux-gnu/libc.so.6"
# qemu-user finds /etc/ld.so.preload inside the root.
echo /usr/lib/i386-linux-gnu/trap-numbers.so >"$root/etc/ld.so.preload"

# `wine` and `wineserver` for the 32-bit prefixes: tools/wine-env.sh puts
# this bin folder first on PATH for an i686 build.
mkdir -p "$work/bin"
cat >"$work/bin/wine" <<WRAPPER
#!/bin/sh
# 32-bit Wine $version under qemu-user, served by the machine's wineserver64.
export QEMU_LD_PREFIX="$home/root"
export WINEARCH=win32
export WINESERVER=/usr/lib/wine/wineserver64
exec "$home/root/usr/lib/wine/wine" "\$@"
WRAPPER
printf '#!/bin/sh\nexec /usr/lib/wine/wineserver64 "$@"\n' >"$work/bin/wineserver"
chmod 755 "$work/bin/wine" "$work/bin/wineserver"

rm -rf "$work"/apt-* "$work"/*.deb "$work"/*.o
rm -rf "$home"
mv "$work" "$home"
register_binfmt
touch "$home/ready"
echo "32-bit Wine set up in $home: $((download >> 20)) MB downloaded, $(du -sm "$home" | cut -f1) MB on disk," \
  "$(($(date +%s) - started)) s"

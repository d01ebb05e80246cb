#!/usr/bin/env bash
# make-keys.sh DIR NAME...
#
# Makes a signing key pair per NAME in DIR, in the forms trevalle-publish
# and the engine read: NAME.private (readable by its owner only) and
# NAME.public (the base64 of X || Y, the UpdatePublicKey setting). A pair
# that exists already is kept, so builds can call this every time. Needs
# only the openssl program; for build-time demo and test keys, never for a
# publisher's real key (use trevalle-publish keygen on a trusted machine).
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: make-keys.sh DIR NAME..." >&2; exit 2; }
dir=$1
shift
mkdir -p "$dir"
umask 077
work=$(mktemp -d "$dir/.make-keys.XXXXXX")
trap 'rm -rf "$work"' EXIT

# An EC private key in SEC1 DER for P-256 is always 121 bytes laid out as:
# 30 77 02 01 01 04 20 <d: 32> a0 0a 06 08 <curve oid: 8> a1 44 03 42 00 04
# <X: 32> <Y: 32>.
prefix="307702010104 20"
oid="a00a06082a8648ce3d030107a144034200 04"

for name in "$@"; do
  if [ -s "$dir/$name.private" ] && [ -s "$dir/$name.public" ]; then
    continue
  fi
  der="$work/$name.der"
  openssl ecparam -name prime256v1 -genkey -noout |
    openssl ec -inform PEM -outform DER -out "$der" 2>/dev/null
  layout=$(head -c 7 "$der" | od -An -tx1 | tr -d ' \n')
  curve=$(head -c 57 "$der" | tail -c 18 | od -An -tx1 | tr -d ' \n')
  if [ "$(wc -c <"$der")" -ne 121 ] || [ "$layout" != "${prefix// /}" ] || [ "$curve" != "${oid// /}" ]; then
    echo "make-keys.sh: openssl wrote a key of an unexpected form" >&2
    exit 1
  fi
  {
    echo "TREVALLE ECDSA P-256 PRIVATE KEY"
    { tail -c 64 "$der"; head -c 39 "$der" | tail -c 32; } | base64 -w0
    echo
  } >"$work/$name.private"
  tail -c 64 "$der" | base64 -w0 >"$work/$name.public"
  echo >>"$work/$name.public"
  chmod 644 "$work/$name.public"
  mv -f "$work/$name.private" "$dir/$name.private"
  mv -f "$work/$name.public" "$dir/$name.public"
done

#!/usr/bin/env bash
# test_ca.sh make CADIR | issue CADIR OUT KEY KIND SAN CRL_URL
#
# A throw-away certificate authority for the test servers' HTTPS, made with
# openssl, so that a test prefix can trust one authority instead of every
# server's certificate. Never trust it anywhere but in a test prefix.
#
# make:  makes CADIR once (several server sets may share it): ca.pem, ca.der
#        (the authority a test trusts), ca.key, ca.crl (an empty revocation
#        list, DER) and a second authority nobody trusts (stranger.pem/.key).
# issue: writes the certificate OUT for 127.0.0.1 with the private key KEY
#        (made when missing), the subjectAltName SAN and a CRL distribution
#        point CRL_URL (a place where the servers publish ca.crl). KIND is
#          good       issued by the test authority, valid for 10 years
#          expired    issued by the test authority, expired in 2020
#          stranger   issued by the authority nobody trusts
set -euo pipefail

. "$(dirname "$0")/lib.sh"

cmd=${1:-}
ca=${2:?usage: test_ca.sh make CADIR | issue CADIR OUT KEY KIND SAN CRL_URL}

# The authority's openssl ca settings: its database, and lists that never
# run out within a test's life.
write_ca_config() {
  cat >"$ca/ca.cnf" <<EOC
[ca]
default_ca = test_ca
[test_ca]
dir = $ca
database = $ca/index.txt
serial = $ca/serial
crlnumber = $ca/crlnumber
new_certs_dir = $ca/issued
default_md = sha256
default_crl_days = 3650
policy = anything
copy_extensions = none
unique_subject = no
[anything]
commonName = supplied
organizationName = optional
EOC
}

make_authority() {
  local name=$1 subject=$2
  quiet openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -subj "$subject" \
    -addext "basicConstraints=critical,CA:true" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$ca/$name.key" -out "$ca/$name.pem"
}

make() {
  mkdir -p "$ca"
  ca=$(cd "$ca" && pwd)
  exec 8>"$ca/.lock"
  flock 8
  [ -f "$ca/ca.crl" ] && return 0
  mkdir -p "$ca/issued"
  : >"$ca/index.txt"
  echo 1000 >"$ca/serial"
  echo 01 >"$ca/crlnumber"
  write_ca_config
  make_authority ca "/CN=Trevalle Test Authority/O=Trevalle Test"
  make_authority stranger "/CN=Trevalle Stranger Authority/O=Nobody"
  openssl x509 -in "$ca/ca.pem" -outform der -out "$ca/ca.der"
  quiet openssl ca -batch -config "$ca/ca.cnf" -gencrl -keyfile "$ca/ca.key" -cert "$ca/ca.pem" -out "$ca/ca.crl.pem"
  openssl crl -in "$ca/ca.crl.pem" -outform der -out "$ca/ca.crl"
}

issue() {
  local out=$1 key=$2 kind=$3 san=$4 crl_url=$5
  ca=$(cd "$ca" && pwd)
  exec 8>"$ca/.lock"
  flock 8
  local issuer=ca dates=(-days 3650)
  case $kind in
    good) ;;
    expired) dates=(-startdate 20200101000000Z -enddate 20200201000000Z) ;;
    stranger) issuer=stranger ;;
    *) echo "test_ca.sh: unknown kind $kind" >&2; exit 2 ;;
  esac
  cat >"$out.ext" <<EOX
subjectAltName = $san
basicConstraints = CA:false
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
crlDistributionPoints = URI:$crl_url
EOX
  [ -f "$key" ] || quiet openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$key"
  quiet openssl req -new -key "$key" -subj "/CN=127.0.0.1/O=Trevalle Test" -out "$out.csr"
  quiet openssl ca -batch -notext -config "$ca/ca.cnf" -keyfile "$ca/$issuer.key" -cert "$ca/$issuer.pem" \
    "${dates[@]}" -extfile "$out.ext" -in "$out.csr" -out "$out"
  rm -f "$out.csr" "$out.ext"
}

case $cmd in
  make) make ;;
  issue) shift 2; make; issue "$@" ;;
  *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
esac

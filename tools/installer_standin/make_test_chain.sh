#!/usr/bin/env bash
# Makes the test certificates that sign the stand-in packages and the engine's
# signature fixtures, with their keys, in one build folder (nothing of it is
# ever committed):
#   test-root.crt (.der)        "Vantor Test Root": the root that the tests and
#                               the demo trust, in their throwaway Wine prefix only
#   maker-signer.crt            code signing in the publisher's name under it
#   other-signer.crt            code signing in another name under the same root
#   untrusted-root.crt          a root that no store trusts
#   untrusted-maker-signer.crt  code signing in the publisher's name under that one
#   self-signed-maker.crt       code signing in the publisher's name, self-signed
#   expired-maker-signer.crt    code signing in the publisher's name under the
#                               test root, valid only in 2020 (EXPIRED_SIGNER_*)
#   future-maker-signer.crt     the same, valid only from ten years on
#   timestamp-signer.crt        time stamping under the test root, valid since 2019
#   untrusted-timestamp-signer.crt  the same under the untrusted root
# and for every signer NAME.chain.pem (its certificate and those above it that
# a signature carries) and NAME.key; and the server certificates of the
# stand-in's HTTPS listeners, tls-NAME.crt with tls-NAME.key (NAME: trusted,
# other-name, expired, self-signed; see tools/standin/README.md).
# The test root dates from 2010, so that a signature time stamped in 2020
# chains to it. openssl prints only when it fails.
# Usage: make_test_chain.sh OPENSSL OUTDIR PUBLISHER_NAME
set -euo pipefail
openssl=$1
out=$2
publisher=$3
mkdir -p "$out"
log="$out/test-chain.log"
: >"$log"

run() {
  if ! "$openssl" "$@" >>"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
}

days=3650
# The expired signer's validity (the signature fixtures stamp times inside
# and after it: tests/downloader/engine/fixtures).
expired_start=20200101000000Z
expired_end=20210101000000Z
future_start=$(date -u -d "+$days days" +%Y%m%d%H%M%SZ)
future_end=$(date -u -d "+$((2 * days)) days" +%Y%m%d%H%M%SZ)
far_end=$(date -u -d "+$((2 * days)) days" +%Y%m%d%H%M%SZ)
leaf_ext=(-addext "basicConstraints=critical,CA:FALSE" -addext "keyUsage=critical,digitalSignature"
          -addext "extendedKeyUsage=codeSigning")
root_ext=(-addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")

# openssl ca, the one command that takes any validity dates, wants a small
# database of what it issued; kept in a folder of its own.
ca_dir="$out/test-ca"
rm -rf "$ca_dir"
mkdir -p "$ca_dir/issued"
: >"$ca_dir/index.txt"
echo 1000 >"$ca_dir/serial"
cat >"$ca_dir/ca.cnf" <<CNF
[ca]
default_ca = test_ca
[test_ca]
database = $ca_dir/index.txt
new_certs_dir = $ca_dir/issued
serial = $ca_dir/serial
default_md = sha256
policy = any_name
unique_subject = no
email_in_dn = no
[any_name]
commonName = supplied
organizationName = optional
[req]
distinguished_name = req_name
[req_name]
CNF

# NAME SUBJECT ISSUER(or "self") START END EXTENSIONS...: a certificate with
# the given validity (YYYYMMDDHHMMSSZ).
dated() {
  local name=$1 subject=$2 issuer=$3 start=$4 end=$5
  shift 5
  printf '%s\n' "$@" >"$ca_dir/$name.ext"
  run req -new -newkey rsa:2048 -nodes -sha256 -subj "$subject" -config "$ca_dir/ca.cnf" \
    -keyout "$out/$name.key" -out "$ca_dir/$name.csr"
  if [ "$issuer" = self ]; then
    run ca -batch -notext -config "$ca_dir/ca.cnf" -selfsign -keyfile "$out/$name.key" \
      -startdate "$start" -enddate "$end" -extfile "$ca_dir/$name.ext" -in "$ca_dir/$name.csr" -out "$out/$name.crt"
  else
    run ca -batch -notext -config "$ca_dir/ca.cnf" -cert "$out/$issuer.crt" -keyfile "$out/$issuer.key" \
      -startdate "$start" -enddate "$end" -extfile "$ca_dir/$name.ext" -in "$ca_dir/$name.csr" -out "$out/$name.crt"
  fi
}

root() {  # NAME SUBJECT
  dated "$1" "$2" self 20100101000000Z "$far_end" "basicConstraints=critical,CA:TRUE" \
    "keyUsage=critical,keyCertSign,cRLSign" "subjectKeyIdentifier=hash"
}

dated_signer() {  # NAME SUBJECT ISSUER START END
  dated "$@" "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature" \
    "extendedKeyUsage=codeSigning"
  cat "$out/$1.crt" "$out/$3.crt" >"$out/$1.chain.pem"
}

# NAME ISSUER(or "self") START END DNS_NAME [IP]: a TLS server certificate.
server() {
  local alt="DNS:$5"
  if [ $# -gt 5 ]; then
    alt="$alt,IP:$6"
  fi
  dated "tls-$1" "/CN=$5/O=Vantor Tests" "$2" "$3" "$4" "basicConstraints=critical,CA:FALSE" \
    "keyUsage=critical,digitalSignature,keyEncipherment" "extendedKeyUsage=serverAuth" "subjectAltName=$alt"
}

leaf() {  # NAME SUBJECT ISSUER
  run req -x509 -newkey rsa:2048 -nodes -sha256 -days "$days" -subj "$2" "${leaf_ext[@]}" \
    -CA "$out/$3.crt" -CAkey "$out/$3.key" -keyout "$out/$1.key" -out "$out/$1.crt"
  cat "$out/$1.crt" "$out/$3.crt" >"$out/$1.chain.pem"
}

root test-root "/CN=Vantor Test Root/O=Vantor Tests"
root untrusted-root "/CN=Untrusted Test Root/O=Nobody Trusts This"
leaf maker-signer "/CN=$publisher" test-root
leaf other-signer "/CN=Someone Else Software/O=Someone Else" test-root
leaf untrusted-maker-signer "/CN=$publisher" untrusted-root
run req -x509 -newkey rsa:2048 -nodes -sha256 -days "$days" -subj "/CN=$publisher" "${leaf_ext[@]}" \
  -keyout "$out/self-signed-maker.key" -out "$out/self-signed-maker.crt"
cp "$out/self-signed-maker.crt" "$out/self-signed-maker.chain.pem"
# A day back, so that a clock a little behind still finds them valid.
now=$(date -u -d "-1 day" +%Y%m%d%H%M%SZ)
dated_signer expired-maker-signer "/CN=$publisher" test-root "$expired_start" "$expired_end"
dated_signer future-maker-signer "/CN=$publisher" test-root "$future_start" "$future_end"
dated timestamp-signer "/CN=Vantor Test Time Stamps/O=Vantor Tests" test-root 20190101000000Z "$far_end" \
  "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature" \
  "extendedKeyUsage=critical,timeStamping"
cat "$out/timestamp-signer.crt" "$out/test-root.crt" >"$out/timestamp-signer.chain.pem"
dated untrusted-timestamp-signer "/CN=Untrusted Time Stamps/O=Nobody Trusts This" untrusted-root 20190101000000Z \
  "$far_end" "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature" \
  "extendedKeyUsage=critical,timeStamping"
cat "$out/untrusted-timestamp-signer.crt" "$out/untrusted-root.crt" >"$out/untrusted-timestamp-signer.chain.pem"

server trusted test-root "$now" "$far_end" localhost 127.0.0.1
server other-name test-root "$now" "$far_end" other-host.invalid
server expired test-root "$expired_start" "$expired_end" localhost 127.0.0.1
server self-signed self "$now" "$far_end" localhost 127.0.0.1
run x509 -in "$out/test-root.crt" -outform DER -out "$out/test-root.der"

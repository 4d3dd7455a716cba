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
# and for every signer NAME.chain.pem (its certificate and those above it that
# a signature carries) and NAME.key. openssl prints only when it fails.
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
leaf_ext=(-addext "basicConstraints=critical,CA:FALSE" -addext "keyUsage=critical,digitalSignature"
          -addext "extendedKeyUsage=codeSigning")
root_ext=(-addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")

root() {  # NAME SUBJECT
  run req -x509 -newkey rsa:2048 -nodes -sha256 -days "$days" -subj "$2" "${root_ext[@]}" \
    -keyout "$out/$1.key" -out "$out/$1.crt"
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
run x509 -in "$out/test-root.crt" -outform DER -out "$out/test-root.der"

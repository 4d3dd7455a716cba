#!/usr/bin/env bash
# Checks the three stand-in installer copies on the build machine:
# the signed one verifies against the test certificate, the unsigned one has
# no signature, the tampered one still carries its signature but fails the
# digest check; all are larger than 4 MiB.
# Usage: verify_packages.sh OSSLSIGNCODE BUILD_FOLDER
set -uo pipefail
osslsigncode=$1
folder=$2
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

verify() {
  "$osslsigncode" verify -CAfile "$folder/test-signer.crt" -in "$1" 2>&1
}

for name in kqinst-standin.exe kqinst-standin-unsigned.exe kqinst-standin-tampered.exe; do
  size=$(stat -c %s "$folder/$name" 2>/dev/null || echo 0)
  # The online installer refuses a package of at most 4,194,303 bytes.
  [ "$size" -gt 4194303 ] || fail "$name is $size bytes"
done

output=$(verify "$folder/kqinst-standin.exe") || fail "signed copy does not verify: $output"
grep -q "Signature verification: ok" <<<"$output" || fail "signed copy: $output"
grep -q "Subject: /CN=Vantor Stand-in Test Signer" <<<"$output" || fail "signed copy, signer: $output"

output=$(verify "$folder/kqinst-standin-unsigned.exe") && fail "unsigned copy verifies"
grep -qi "no signature" <<<"$output" || fail "unsigned copy: $output"

output=$(verify "$folder/kqinst-standin-tampered.exe") && fail "tampered copy verifies"
grep -qi "mismatch" <<<"$output" || fail "tampered copy: $output"
grep -q "Signature Index: 0" <<<"$output" || fail "tampered copy lost its signature: $output"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "stand-in installer packages: signed verifies, unsigned and tampered fail as expected"

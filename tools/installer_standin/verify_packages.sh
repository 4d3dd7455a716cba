#!/usr/bin/env bash
# Checks the stand-in installer copies on the build machine with osslsigncode,
# which knows nothing of the publisher's name: the signed one and the one in
# another name verify under the test root, the unsigned one has no signature,
# the tampered one still carries its signature but fails the digest check,
# the ones under an untrusted or no root do not verify under the test root;
# all are larger than 4 MiB.
# Usage: verify_packages.sh OSSLSIGNCODE BUILD_FOLDER PUBLISHER_NAME
set -uo pipefail
osslsigncode=$1
folder=$2
publisher=$3
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

verify() {
  "$osslsigncode" verify -CAfile "$folder/test-root.crt" -in "$1" 2>&1
}

for name in kqinst-standin.exe kqinst-standin-unsigned.exe kqinst-standin-tampered.exe \
    kqinst-standin-other-name.exe kqinst-standin-untrusted-root.exe kqinst-standin-self-signed.exe; do
  size=$(stat -c %s "$folder/$name" 2>/dev/null || echo 0)
  # The online installer refuses a package of at most 4,194,303 bytes.
  [ "$size" -gt 4194303 ] || fail "$name is $size bytes"
done

output=$(verify "$folder/kqinst-standin.exe") || fail "signed copy does not verify: $output"
grep -q "Signature verification: ok" <<<"$output" || fail "signed copy: $output"
grep -qF "Subject: /CN=$publisher" <<<"$output" || fail "signed copy, signer: $output"

output=$(verify "$folder/kqinst-standin-other-name.exe") || fail "copy in another name does not verify: $output"
grep -qF "Subject: /CN=Someone Else Software" <<<"$output" || fail "copy in another name, signer: $output"

output=$(verify "$folder/kqinst-standin-unsigned.exe") && fail "unsigned copy verifies"
grep -qi "no signature" <<<"$output" || fail "unsigned copy: $output"

output=$(verify "$folder/kqinst-standin-tampered.exe") && fail "tampered copy verifies"
grep -qi "mismatch" <<<"$output" || fail "tampered copy: $output"
grep -q "Signature Index: 0" <<<"$output" || fail "tampered copy lost its signature: $output"

for name in kqinst-standin-untrusted-root.exe kqinst-standin-self-signed.exe; do
  output=$(verify "$folder/$name") && fail "$name verifies under the test root"
  grep -qF "Subject: /CN=$publisher" <<<"$output" || fail "$name, signer: $output"
done

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "stand-in installer packages: signed verifies, the others fail or name someone else as expected"

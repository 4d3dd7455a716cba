#!/bin/bash
# A complete Canon EOS 30D raw file (IMG_5952.CR2, 12-bit lossless JPEG) from Debian's rawtran-doc
# package:  rawtran.sh OUT_DIR WORK_DIR  (see fetch.sh)
set -euo pipefail
out=$1 work=$2
(cd "$work" && apt-get download rawtran-doc)
deb=$(find "$work" -maxdepth 1 -name 'rawtran-doc_*.deb' | sort | tail -n 1)
[ -n "$deb" ] || { echo "no rawtran-doc package" >&2; exit 1; }
dpkg-deb -x "$deb" "$work/pkg"
file=$(find "$work/pkg" -name IMG_5952.CR2 | head -n 1)
[ -n "$file" ] || { echo "IMG_5952.CR2 missing from rawtran-doc" >&2; exit 1; }
cp "$file" "$out/IMG_5952.CR2"

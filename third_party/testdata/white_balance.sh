#!/bin/bash
# Camera raw and JPEG files whose maker notes hold the camera's white balance, for checking it
# against exiftool: ExifTool's Nikon D70 NEF, Nikon D2Hs JPEG (encrypted balance) and Canon
# EOS 300D CRW from Debian's libimage-exiftool-perl source package, and the Canon PowerShot S40
# CRW of Debian's exiv2 source package (its picture data stripped):
#   white_balance.sh OUT_DIR WORK_DIR  (see fetch.sh)
set -euo pipefail
out=$1 work=$2
(cd "$work" && apt-get source --download-only --tar-only libimage-exiftool-perl exiv2)
newest() {
    find "$work" -maxdepth 1 -name "$1" ! -name '*.asc' | sort | tail -n 1
}
exiftool_tar=$(newest 'libimage-exiftool-perl_*.orig.tar.*')
exiv2_tar=$(newest 'exiv2_*.orig.tar.*')
[ -n "$exiftool_tar" ] && [ -n "$exiv2_tar" ] || { echo "source tarballs missing" >&2; exit 1; }
mkdir -p "$work/exiftool" "$work/exiv2"
tar -xf "$exiftool_tar" -C "$work/exiftool" --strip-components=1 --no-same-owner \
    --wildcards '*/t/images/Nikon.nef' '*/t/images/NikonD2Hs.jpg' '*/t/images/CanonRaw.crw'
tar -xf "$exiv2_tar" -C "$work/exiv2" --strip-components=1 --no-same-owner \
    --wildcards '*/test/data/exiv2-canon-powershot-s40.crw'
cp "$work/exiftool/t/images/Nikon.nef" "$work/exiftool/t/images/NikonD2Hs.jpg" \
    "$work/exiftool/t/images/CanonRaw.crw" "$work/exiv2/test/data/exiv2-canon-powershot-s40.crw" "$out/"

#!/bin/bash
# ExifTool's camera raw test files (their picture data stripped by ExifTool's authors) from Debian's
# libimage-exiftool-perl source package:  exiftool.sh OUT_DIR WORK_DIR  (see fetch.sh)
set -euo pipefail
out=$1 work=$2
(cd "$work" && apt-get source --download-only --tar-only libimage-exiftool-perl)
tarball=$(find "$work" -maxdepth 1 -name 'libimage-exiftool-perl_*.orig.tar.*' ! -name '*.asc' | sort | tail -n 1)
[ -n "$tarball" ] || { echo "no libimage-exiftool-perl source tarball" >&2; exit 1; }
mkdir -p "$work/src"
tar -xf "$tarball" -C "$work/src" --strip-components=1 --no-same-owner --wildcards '*/t/images/*'
find "$work/src/t/images" -maxdepth 1 -type f \( -iname '*.crw' -o -iname '*.cr2' -o -iname '*.nef' \
    -o -iname '*.dng' -o -iname '*.raf' -o -iname '*.mrw' -o -iname '*.x3f' -o -iname '*.iiq' \
    -o -iname '*.rw2' -o -iname '*.orf' -o -iname '*.pef' -o -iname '*.arw' -o -iname '*.srw' \
    -o -iname '*.erf' -o -iname '*.mos' -o -iname '*.kdc' -o -iname '*.dcr' -o -iname '*.raw' \) \
    -exec cp -t "$out" {} +
[ -n "$(ls "$out")" ] || { echo "no raw files in ExifTool's test images" >&2; exit 1; }

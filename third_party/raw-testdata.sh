#!/bin/bash
# The camera raw files of ExifTool's test images (their picture data stripped by ExifTool's authors),
# from Debian's libimage-exiftool-perl source package, cached beside the dependency root:
#   raw-testdata.sh  -> prints the folder holding them
# Needs deb-src entries (third_party/setup.sh's apt setup) the first time; later runs use the cache.
set -euo pipefail
cache=${VANTOR_DEPS_CACHE:-/var/cache/vantor-deps}/raw-testdata
out=$cache/exiftool-images
if [ -f "$out/.complete" ]; then
    echo "$out"
    exit 0
fi
mkdir -p "$cache"
work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source --download-only --tar-only libimage-exiftool-perl >/dev/null 2>&1) ||
    { echo "cannot fetch the libimage-exiftool-perl source package" >&2; exit 1; }
tarball=$(find "$work" -maxdepth 1 -name 'libimage-exiftool-perl_*.orig.tar.*' | head -n 1)
[ -n "$tarball" ] || { echo "no libimage-exiftool-perl tarball" >&2; exit 1; }
mkdir -p "$work/src"
tar -xf "$tarball" -C "$work/src" --strip-components=1 --no-same-owner --wildcards '*/t/images/*'
rm -rf "$out"
mkdir -p "$out"
find "$work/src/t/images" -maxdepth 1 -type f \( -iname '*.crw' -o -iname '*.cr2' -o -iname '*.nef' \
    -o -iname '*.dng' -o -iname '*.raf' -o -iname '*.mrw' -o -iname '*.x3f' -o -iname '*.iiq' \
    -o -iname '*.rw2' -o -iname '*.orf' -o -iname '*.pef' -o -iname '*.arw' -o -iname '*.srw' \
    -o -iname '*.erf' -o -iname '*.mos' -o -iname '*.kdc' -o -iname '*.dcr' -o -iname '*.raw' \) \
    -exec cp -t "$out" {} +
[ -n "$(ls "$out")" ] || { echo "no raw files in ExifTool's test images" >&2; exit 1; }
chmod -R u+rwX,go+rX "$out"
touch "$out/.complete"
echo "$out"

#!/bin/bash
# Copy the test images shipped in the Debian source tarballs into one folder for the image tests.
#   testdata.sh SOURCES_DIR TESTDATA_DIR WORK_DIR
# Layout: libpng/pngsuite/, libpng/testpngs/ (with crashers/), libjpeg-turbo/, libtiff/images/,
# libtiff/refs/, libmng/, openjpeg/ (whatever image files each tarball carries), giflib/ (its pic/ GIFs).
set -euo pipefail
sources=$1 out=$2 work=$3

tarball() { find "$sources" -maxdepth 1 -name "${1}_*.orig.tar.*" ! -name '*.asc' | sort | tail -n 1; }
unpack() { # PKG DIR
    local t
    t=$(tarball "$1")
    [ -n "$t" ] || { echo "no source tarball for $1" >&2; exit 1; }
    rm -rf "$2"
    mkdir -p "$2"
    tar -xf "$t" -C "$2" --strip-components=1 --no-same-owner
}
copy_dir() { # SRC DST
    [ -d "$1" ] || { echo "missing test data folder $1" >&2; exit 1; }
    mkdir -p "$2"
    cp -R "$1/." "$2/"
}
copy_images() { # SRC_TREE DST: every image file of a tree, flattened (names kept, first one wins)
    mkdir -p "$2"
    find "$1" -type f \( -iname '*.png' -o -iname '*.mng' -o -iname '*.jng' -o -iname '*.jpg' -o -iname '*.jpeg' \
        -o -iname '*.tif' -o -iname '*.tiff' -o -iname '*.bmp' -o -iname '*.ppm' -o -iname '*.pgm' -o -iname '*.pbm' \
        -o -iname '*.gif' -o -iname '*.j2k' -o -iname '*.jp2' -o -iname '*.j2c' -o -iname '*.jpc' -o -iname '*.jph' \
        -o -iname '*.jhc' -o -iname '*.pgx' \) -print0 | sort -z | xargs -0 -r cp -n -t "$2"
}

mkdir -p "$out" "$work"

unpack libpng1.6 "$work/libpng"
copy_dir "$work/libpng/contrib/pngsuite" "$out/libpng/pngsuite"
copy_dir "$work/libpng/contrib/testpngs" "$out/libpng/testpngs"
[ -d "$out/libpng/testpngs/crashers" ] || { echo "libpng testpngs/crashers missing" >&2; exit 1; }

unpack libjpeg-turbo "$work/libjpeg-turbo"
copy_dir "$work/libjpeg-turbo/testimages" "$out/libjpeg-turbo"

unpack tiff "$work/libtiff"
copy_dir "$work/libtiff/test/images" "$out/libtiff/images"
copy_dir "$work/libtiff/test/refs" "$out/libtiff/refs"

unpack libmng "$work/libmng"
copy_images "$work/libmng" "$out/libmng"

unpack openjpeg2 "$work/openjpeg"
copy_images "$work/openjpeg" "$out/openjpeg"

# giflib: its sample pictures only.
unpack giflib "$work/giflib"
mkdir -p "$out/giflib"
find "$work/giflib/pic" -maxdepth 1 -type f -iname '*.gif' -print0 | xargs -0 -r cp -t "$out/giflib"
[ -n "$(ls "$out/giflib")" ] || { echo "giflib pic/ holds no GIF" >&2; exit 1; }

chmod -R u+rwX,go+rX "$out"
rm -rf "$work"

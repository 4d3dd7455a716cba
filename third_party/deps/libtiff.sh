#!/bin/bash
# libtiff: static, zlib + libjpeg codecs (deflate, pixarlog, jpeg, old-jpeg), no tools/tests/optional codecs.
source "$(dirname "$0")/common.sh"

src=$VANTOR_WORK/libtiff
extract tiff "$src"
cmake_build "$src" \
    -Dtiff-tools=OFF \
    -Dtiff-tests=OFF \
    -Dtiff-contrib=OFF \
    -Dtiff-docs=OFF \
    -Dtiff-opengl=OFF \
    -Dcxx=OFF \
    -Dzlib=ON \
    -Dpixarlog=ON \
    -Djpeg=ON \
    -Dold-jpeg=ON \
    -Djpeg12=OFF \
    -Dlibdeflate=OFF \
    -Djbig=OFF \
    -Dlerc=OFF \
    -Dlzma=OFF \
    -Dzstd=OFF \
    -Dwebp=OFF \
    -Dsphinx=OFF \
    -DJPEG_INCLUDE_DIR="$VANTOR_PREFIX/include" \
    -DJPEG_LIBRARY="$VANTOR_PREFIX/lib/libjpeg.a"

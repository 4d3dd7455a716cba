#!/bin/bash
# OpenJPEG: static openjp2, no codec tools.
source "$(dirname "$0")/common.sh"

src=$VANTOR_WORK/openjpeg
extract openjpeg2 "$src"
cmake_build "$src" \
    -DBUILD_STATIC_LIBS=ON \
    -DBUILD_CODEC=OFF \
    -DBUILD_JPIP=OFF \
    -DBUILD_JAVA=OFF \
    -DBUILD_VIEWER=OFF \
    -DBUILD_DOC=OFF \
    -DBUILD_PKGCONFIG_FILES=ON

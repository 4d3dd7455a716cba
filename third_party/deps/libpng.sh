#!/bin/bash
# libpng: static, no tools or tests.
source "$(dirname "$0")/common.sh"

src=$VANTOR_WORK/libpng
extract libpng1.6 "$src"
cmake_build "$src" \
    -DPNG_SHARED=OFF \
    -DPNG_STATIC=ON \
    -DPNG_EXECUTABLES=OFF \
    -DPNG_TESTS=OFF

#!/bin/bash
# libjpeg-turbo: static libjpeg (v6b API) and libturbojpeg, SIMD with nasm.
source "$(dirname "$0")/common.sh"

src=$VANTOR_WORK/libjpeg-turbo
extract libjpeg-turbo "$src"
cmake_build "$src" \
    -DENABLE_SHARED=OFF \
    -DENABLE_STATIC=ON \
    -DWITH_SIMD=ON \
    -DREQUIRE_SIMD=ON \
    -DCMAKE_ASM_NASM_COMPILER=/usr/bin/nasm \
    -DWITH_TURBOJPEG=OFF \
    -DWITH_JAVA=OFF \
    -DWITH_CRT_DLL=OFF

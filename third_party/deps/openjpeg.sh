#!/bin/bash
# OpenJPEG: static openjp2, no codec tools, no worker threads, with the decode
# limits of openjpeg/opj_decode_limits.h: OpenJPEG's allocation functions are
# renamed where opj_malloc.c is compiled, and counted by ours of their names;
# j2k.c is compiled to show each tile to the armed check before decoding it.
source "$(dirname "$0")/common.sh"

src=$VANTOR_WORK/openjpeg
limits=$VANTOR_THIRD_PARTY/deps/openjpeg
# The dependency root is keyed by the build scripts alone: these sums tie the
# added files to this one (sha256sum them after a change).
(cd "$limits" && sha256sum --check --quiet) <<'SUMS'
563e84f7eb3a210c60d28e3ce0684bf16e059021b726ba1ba8854cf8b1eae4fa  opj_decode_limits.h
451ef83480e904fdfd7b6592335ae0fc626fd863eb65d05184dd54e9799326db  opj_decode_limits_internal.h
7fdb9dbc6de5f785371e17c5d1a19019e999667b901f70f45c6740e3e380df13  opj_metered_malloc.c
1f5d19bb97eb40d1e2a2fade4d826e94ab24d8b3f3f744e950d17b80aaf4d963  opj_tile_shape.c
SUMS
extract openjpeg2 "$src"
lib=$src/src/lib/openjp2
cp "$limits"/* "$lib/"
cat >>"$lib/CMakeLists.txt" <<'CMAKE'

target_sources(${OPENJPEG_LIBRARY_NAME} PRIVATE opj_metered_malloc.c opj_tile_shape.c)
set_source_files_properties(opj_malloc.c PROPERTIES COMPILE_DEFINITIONS
  "opj_malloc=opj_unmetered_malloc;opj_calloc=opj_unmetered_calloc;opj_realloc=opj_unmetered_realloc;opj_free=opj_unmetered_free;opj_aligned_malloc=opj_unmetered_aligned_malloc;opj_aligned_realloc=opj_unmetered_aligned_realloc;opj_aligned_32_malloc=opj_unmetered_aligned_32_malloc;opj_aligned_32_realloc=opj_unmetered_aligned_32_realloc;opj_aligned_free=opj_unmetered_aligned_free")
set_source_files_properties(j2k.c PROPERTIES COMPILE_DEFINITIONS "opj_tcd_decode_tile=opj_tcd_decode_checked_tile")
install(FILES opj_decode_limits.h DESTINATION ${OPENJPEG_INSTALL_INCLUDE_DIR} COMPONENT Headers)
CMAKE
cmake_build "$src" \
    -DBUILD_STATIC_LIBS=ON \
    -DBUILD_CODEC=OFF \
    -DBUILD_JPIP=OFF \
    -DBUILD_JAVA=OFF \
    -DBUILD_VIEWER=OFF \
    -DBUILD_DOC=OFF \
    -DBUILD_PKGCONFIG_FILES=ON \
    -DOPJ_USE_THREAD=OFF

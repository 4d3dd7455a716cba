#!/bin/bash
# OpenJPEG: static openjp2, no codec tools, no worker threads, with the decode
# limits of openjpeg/opj_decode_limits.h: OpenJPEG's allocation functions are
# renamed where opj_malloc.c is compiled, and counted by ours of their names;
# j2k.c is compiled to show each tile to the armed checks before setting it up
# and before decoding it. The checks read OpenJPEG's tile structures and
# follow its tile set-up as 2.5.0 writes them: another version is refused
# until they have been read against it, and the build fails if j2k.c no
# longer sets up and decodes its tiles through the two functions renamed.
source "$(dirname "$0")/common.sh"

src=$VANTOR_WORK/openjpeg
limits=$VANTOR_THIRD_PARTY/deps/openjpeg
# The dependency root is keyed by the build scripts alone: these sums tie the
# added files to this one (sha256sum them after a change).
(cd "$limits" && sha256sum --check --quiet) <<'SUMS'
99f0c3f5f234b84c76c2c562ed0d0d17fff467e9aa9a074cf63b69d1090fd226  opj_decode_limits.h
1a34fa57298be4a23accc730809c074552c4d403e01162f601b764ad35511d78  opj_decode_limits_internal.h
7fdb9dbc6de5f785371e17c5d1a19019e999667b901f70f45c6740e3e380df13  opj_metered_malloc.c
8278d30ff196870c6cc25a5cce657ec33f5d1bccc373b136982a8505b4c2b012  opj_tile_shape.c
SUMS
extract openjpeg2 "$src"
lib=$src/src/lib/openjp2
hooked_version=2.5.0
version=$(sed -n 's/^set(OPENJPEG_VERSION_\(MAJOR\|MINOR\|BUILD\) \([0-9]*\))$/\2/p' "$src/CMakeLists.txt" | paste -sd.)
if [ "$version" != "$hooked_version" ]; then
    echo "OpenJPEG $version: the decode limits were written for $hooked_version's tile set-up (tcd.c, t2.c, pi.c)" >&2
    exit 1
fi
cp "$limits"/* "$lib/"
cat >>"$lib/CMakeLists.txt" <<'CMAKE'

target_sources(${OPENJPEG_LIBRARY_NAME} PRIVATE opj_metered_malloc.c opj_tile_shape.c)
set_source_files_properties(opj_malloc.c PROPERTIES COMPILE_DEFINITIONS
  "opj_malloc=opj_unmetered_malloc;opj_calloc=opj_unmetered_calloc;opj_realloc=opj_unmetered_realloc;opj_free=opj_unmetered_free;opj_aligned_malloc=opj_unmetered_aligned_malloc;opj_aligned_realloc=opj_unmetered_aligned_realloc;opj_aligned_32_malloc=opj_unmetered_aligned_32_malloc;opj_aligned_32_realloc=opj_unmetered_aligned_32_realloc;opj_aligned_free=opj_unmetered_aligned_free")
set_source_files_properties(j2k.c PROPERTIES COMPILE_DEFINITIONS
  "opj_tcd_init_decode_tile=opj_tcd_init_checked_decode_tile;opj_tcd_decode_tile=opj_tcd_decode_checked_tile")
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
# j2k.c must reach OpenJPEG's tile functions through the checked ones alone.
j2k_symbols=$("$T-nm" "$(find "$VANTOR_WORK/build" -name 'j2k.c.obj' | head -n 1)")
for hook in opj_tcd_init_checked_decode_tile:opj_tcd_init_decode_tile opj_tcd_decode_checked_tile:opj_tcd_decode_tile; do
    # 32-bit Windows symbols carry a leading underscore.
    if ! grep -qE " U _?${hook%%:*}\$" <<<"$j2k_symbols" || grep -qE " U _?${hook#*:}\$" <<<"$j2k_symbols"; then
        echo "OpenJPEG's j2k.c no longer calls ${hook#*:} where the decode limits check its tiles" >&2
        exit 1
    fi
done

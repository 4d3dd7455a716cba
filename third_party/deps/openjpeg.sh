#!/bin/bash
# OpenJPEG: static openjp2, no codec tools, no worker threads, with the decode
# limits of openjpeg/opj_decode_limits.h: OpenJPEG's allocation functions are
# renamed where opj_malloc.c is compiled, and counted by ours of their names;
# j2k.c is compiled to show each tile to the armed checks before setting it up
# and before decoding it, and t2.c to count what growing its code-blocks'
# segments and chunks moves. The checks read OpenJPEG's tile structures and
# follow its tile set-up as 2.5.0 writes them: another version is refused
# until they have been read against it, and the build fails if j2k.c no
# longer sets up and decodes its tiles through the two functions renamed, or
# t2.c reallocates through anything but the counted function.
source "$(dirname "$0")/common.sh"

src=$VANTOR_WORK/openjpeg
limits=$VANTOR_THIRD_PARTY/deps/openjpeg
# The dependency root is keyed by the build scripts alone: these sums tie the
# added files to this one (sha256sum them after a change).
(cd "$limits" && sha256sum --check --quiet) <<'SUMS'
15918b41ef53b3297f6b42316539e2ac1f4230a82af00ab54b3e0fb2f8c1cb03  opj_decode_limits.h
b50baf4b8e17ffc7a108ab69aa305cf7bdfa33673165412682235c4b60096a10  opj_decode_limits_internal.h
d2069948a4bdb4bdbf2f5f1f40c1b5070d4653f2ff0594960d0f9c30023727c8  opj_metered_malloc.c
acd294d2fe1f930e02755ac19383196e20eeebe99c41f3d7e265efd7036ec4f4  opj_tile_shape.c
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
set_source_files_properties(t2.c PROPERTIES COMPILE_DEFINITIONS "opj_realloc=opj_moving_realloc")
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
# j2k.c must reach OpenJPEG's tile functions through the checked ones alone,
# and t2.c its reallocation through the counted one.
for hook in j2k:opj_tcd_init_checked_decode_tile:opj_tcd_init_decode_tile \
            j2k:opj_tcd_decode_checked_tile:opj_tcd_decode_tile t2:opj_moving_realloc:opj_realloc; do
    IFS=: read -r file checked plain <<<"$hook"
    symbols=$("$T-nm" "$(find "$VANTOR_WORK/build" -name "$file.c.obj" | head -n 1)")
    # 32-bit Windows symbols carry a leading underscore.
    if ! grep -qE " U _?$checked\$" <<<"$symbols" || grep -qE " U _?$plain\$" <<<"$symbols"; then
        echo "OpenJPEG's $file.c no longer calls $plain where the decode limits count it" >&2
        exit 1
    fi
done

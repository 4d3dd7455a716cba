#!/bin/bash
# libmng: static, built from its sources with zlib and libjpeg (JNG), no lcms (gamma only).
# MNG_BUILD_SO selects the full feature set Debian's shared library has (read, write, display,
# chunk access); consumers define MNG_USE_SO to see the same configuration (no dllimport on Windows).
source "$(dirname "$0")/common.sh"

src=$VANTOR_WORK/libmng
extract libmng "$src"
cd "$src"
files=(libmng_callback_xs.c libmng_chunk_descr.c libmng_chunk_io.c libmng_chunk_prc.c libmng_chunk_xs.c
       libmng_cms.c libmng_display.c libmng_dither.c libmng_error.c libmng_filter.c libmng_hlapi.c
       libmng_jpeg.c libmng_object_prc.c libmng_pixels.c libmng_prop_xs.c libmng_read.c libmng_trace.c
       libmng_write.c libmng_zlib.c)
static_lib "$VANTOR_PREFIX/lib/libmng.a" "$src" "$CFLAGS -DMNG_BUILD_SO -I$src -I$VANTOR_PREFIX/include" "${files[@]}"
install -m 0644 libmng.h libmng_conf.h libmng_types.h "$VANTOR_PREFIX/include/"

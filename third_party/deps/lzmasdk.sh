#!/bin/bash
# LZMA SDK (7-Zip's C sources): the 7z archive decoder set (as in C/Util/7z, without the demo main)
# into liblzmasdk.a, headers into include/lzma/.
source "$(dirname "$0")/common.sh"

src=$VANTOR_WORK/7zip
extract 7zip "$src"
c=$src/C
files=(7zAlloc.c 7zArcIn.c 7zBuf.c 7zBuf2.c 7zCrc.c 7zCrcOpt.c 7zDec.c 7zFile.c 7zStream.c
       Bcj2.c Bra.c Bra86.c BraIA64.c CpuArch.c Delta.c Lzma2Dec.c LzmaDec.c Ppmd7.c Ppmd7Dec.c)
for f in "${files[@]}"; do
    [ -f "$c/$f" ] || { echo "LZMA SDK: $f not in this 7zip version" >&2; exit 1; }
done
static_lib "$VANTOR_PREFIX/lib/liblzmasdk.a" "$c" "$CFLAGS -Wall -DZ7_PPMD_SUPPORT -DZ7_EXTRACT_ONLY -I$c" "${files[@]}"
mkdir -p "$VANTOR_PREFIX/include/lzma"
install -m 0644 "$c"/*.h "$VANTOR_PREFIX/include/lzma/"

#!/bin/bash
# zlib: Debian's mingw build (libz-mingw-w64-dev) copied into the prefix, static library only.
# minizip: built from zlib's source tarball (contrib/minizip) into libminizip.a.
source "$(dirname "$0")/common.sh"

sys=/usr/$T
for f in include/zlib.h include/zconf.h lib/libz.a; do
    [ -f "$sys/$f" ] || { echo "missing $sys/$f (package libz-mingw-w64-dev)" >&2; exit 1; }
    install -m 0644 "$sys/$f" "$VANTOR_PREFIX/$f"
done
zver=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$sys/include/zlib.h")
mkdir -p "$VANTOR_PREFIX/lib/pkgconfig"
cat > "$VANTOR_PREFIX/lib/pkgconfig/zlib.pc" <<PC
prefix=$VANTOR_PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: zlib
Description: zlib compression library (static)
Version: $zver
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
PC

src=$VANTOR_WORK/zlib
extract zlib "$src"
mz=$src/contrib/minizip
static_lib "$VANTOR_PREFIX/lib/libminizip.a" "$mz" "$CFLAGS -Wall -I$VANTOR_PREFIX/include" \
    zip.c unzip.c ioapi.c iowin32.c
mkdir -p "$VANTOR_PREFIX/include/minizip"
install -m 0644 "$mz/zip.h" "$mz/unzip.h" "$mz/ioapi.h" "$mz/iowin32.h" "$VANTOR_PREFIX/include/minizip/"

#!/bin/bash
# OpenSSL: libcrypto only, static.
source "$(dirname "$0")/common.sh"

src=$VANTOR_WORK/openssl
extract openssl "$src"
cd "$src"
case $T in
    x86_64-*) target=mingw64 ;;
    i686-*) target=mingw ;;
    *) echo "unsupported triplet $T" >&2; exit 1 ;;
esac
# CC/AR/RANLIB/RC come from the environment (the -posix cross tools); -O2 is appended to the target's flags.
perl ./Configure "$target" no-shared no-tests --prefix="$VANTOR_PREFIX" --libdir=lib -O2
make -j "$VANTOR_JOBS" build_generated
make -j "$VANTOR_JOBS" libcrypto.a
install -m 0644 libcrypto.a "$VANTOR_PREFIX/lib/libcrypto.a"
mkdir -p "$VANTOR_PREFIX/include/openssl"
install -m 0644 include/openssl/*.h "$VANTOR_PREFIX/include/openssl/"

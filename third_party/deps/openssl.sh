#!/bin/bash
# OpenSSL: the part of libcrypto the program calls, static: MD5, SHA-1/-2 and AES-CBC as plain
# routines (utility/crypto). Building all of libcrypto took a third of the dependencies' time and
# linked nothing more; the objects below are libcrypto's own, compiled by its own Makefile.
source "$(dirname "$0")/common.sh"

src=$VANTOR_WORK/openssl
extract openssl "$src"
cd "$src"
case $T in
    x86_64-*) target=mingw64 ;;
    i686-*) target=mingw ;;
    *) echo "unsupported triplet $T" >&2; exit 1 ;;
esac
# CC/AR/RANLIB/RC come from the environment (the -posix cross tools); -O2 is appended to the target's
# flags. The portable C routines: what they hash and decrypt is a few kilobytes per run, so the
# assembler versions and the processor-feature probing they need buy nothing.
perl ./Configure "$target" no-shared no-tests no-asm no-threads no-module no-dso --libdir=lib -O2
make -j "$VANTOR_JOBS" build_generated
objects=(
    crypto/md5/libcrypto-lib-md5_dgst.obj
    crypto/sha/libcrypto-lib-sha1dgst.obj
    crypto/sha/libcrypto-lib-sha256.obj
    crypto/sha/libcrypto-lib-sha512.obj
    crypto/aes/libcrypto-lib-aes_core.obj
    crypto/aes/libcrypto-lib-aes_cbc.obj
    crypto/modes/libcrypto-lib-cbc128.obj
    crypto/libcrypto-lib-mem_clr.obj
)
make -j "$VANTOR_JOBS" "${objects[@]}"
rm -f libcrypto.a
$AR rcs libcrypto.a "${objects[@]}"
install -m 0644 libcrypto.a "$VANTOR_PREFIX/lib/libcrypto.a"
mkdir -p "$VANTOR_PREFIX/include/openssl"
install -m 0644 include/openssl/*.h "$VANTOR_PREFIX/include/openssl/"

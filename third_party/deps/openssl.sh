#!/bin/bash
# OpenSSL: libcrypto only, static.
source "$(dirname "$0")/common.sh"

src=$VANTOR_WORK/openssl
extract openssl "$src"
cd "$src"
# The directories compiled into libcrypto (config, certificates, engines, providers) are set to the
# Windows defaults of OpenSSL's own Visual C++ builds, which only administrators can write; the Unix
# paths a mingw build gets otherwise would resolve to a user-writable folder on the current drive.
case $T in
    x86_64-*) target=mingw64; ssldir="C:/Program Files/Common Files/SSL" ;;
    i686-*) target=mingw; ssldir="C:/Program Files (x86)/Common Files/SSL" ;;
    *) echo "unsupported triplet $T" >&2; exit 1 ;;
esac
# CC/AR/RANLIB/RC come from the environment (the -posix cross tools); -O2 is appended to the target's flags.
# no-autoload-config, no-module, no-dso: a static libcrypto inside a Windows program neither reads an
# openssl.cnf on its own nor loads DLLs by path.
perl ./Configure "$target" no-shared no-tests no-autoload-config no-module no-dso --libdir=lib -O2
dirs=(OPENSSLDIR="$ssldir" ENGINESDIR="$ssldir/engines-3" MODULESDIR="$ssldir/ossl-modules")
make -j "$VANTOR_JOBS" "${dirs[@]}" build_generated
make -j "$VANTOR_JOBS" "${dirs[@]}" libcrypto.a
install -m 0644 libcrypto.a "$VANTOR_PREFIX/lib/libcrypto.a"
mkdir -p "$VANTOR_PREFIX/include/openssl"
install -m 0644 include/openssl/*.h "$VANTOR_PREFIX/include/openssl/"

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
# Only what the program calls is built: digests, AES, ASN.1, X.509 and timestamp tokens. The
# ciphers, key exchanges, protocols and engines it never uses cost build time (a third of the
# library) and size in the program, whose static link pulls in every algorithm the default
# provider registers.
unused=(no-aria no-async no-bf no-blake2 no-camellia no-cast no-chacha no-cmac no-cmp no-cms no-comp
        no-ct no-des no-dgram no-dh no-dsa no-ec no-engine no-idea no-legacy no-md4
        no-multiblock no-ocb no-ocsp no-poly1305 no-psk no-rc2 no-rc4 no-rfc3779 no-rmd160 no-scrypt
        no-seed no-siphash no-siv no-sm3 no-sm4 no-sock no-srp no-srtp no-ssl no-ssl-trace
        no-ui-console no-whirlpool)
perl ./Configure "$target" no-shared no-tests no-autoload-config no-module no-dso "${unused[@]}" --libdir=lib -O2
dirs=(OPENSSLDIR="$ssldir" ENGINESDIR="$ssldir/engines-3" MODULESDIR="$ssldir/ossl-modules")
make -j "$VANTOR_JOBS" "${dirs[@]}" build_generated
make -j "$VANTOR_JOBS" "${dirs[@]}" libcrypto.a
install -m 0644 libcrypto.a "$VANTOR_PREFIX/lib/libcrypto.a"
mkdir -p "$VANTOR_PREFIX/include/openssl"
install -m 0644 include/openssl/*.h "$VANTOR_PREFIX/include/openssl/"

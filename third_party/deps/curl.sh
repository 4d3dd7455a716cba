#!/bin/bash
# libcurl: static, Schannel TLS (no OpenSSL), zlib, HTTP and HTTPS only: the program fetches
# nothing else, and a reply that redirects to another scheme then has nothing to reach.
source "$(dirname "$0")/common.sh"

src=$VANTOR_WORK/curl
extract curl "$src"
cmake_build "$src" \
    -DCURL_USE_SCHANNEL=ON \
    -DHTTP_ONLY=ON \
    -DCURL_DISABLE_LDAP=ON \
    -DCURL_DISABLE_LDAPS=ON \
    -DCURL_USE_OPENSSL=OFF \
    -DBUILD_CURL_EXE=OFF \
    -DCURL_ZLIB=ON \
    -DUSE_LIBIDN2=OFF \
    -DCURL_USE_LIBSSH2=OFF \
    -DCURL_USE_LIBSSH=OFF \
    -DCURL_BROTLI=OFF \
    -DCURL_ZSTD=OFF \
    -DUSE_NGHTTP2=OFF \
    -DENABLE_UNICODE=ON \
    -DCURL_CA_BUNDLE=none \
    -DCURL_CA_PATH=none \
    -DPICKY_COMPILER=OFF

#pragma once

// libcrypto's digests and AES as plain routines over a context record. Its
// EVP interface would do the same through OpenSSL's library context, which
// links the default provider and with it every algorithm libcrypto has:
// about three megabytes of the shipped program for a few hashes and one
// cipher. OpenSSL 3 marks these routines deprecated, not removed; this
// header must come before any other OpenSSL header in its file.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/md5.h>
#include <openssl/sha.h>

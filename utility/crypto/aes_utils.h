#pragma once

#include <cstddef>
#include <string>

namespace utility {

// AES-128-CBC with PKCS#7 padding under the product's fixed key and
// initialisation vector. The device id shares its encrypted copy with the
// emulator's own programs, so both constants are part of that contract:
// text written under other values cannot be read back.
class AESUtils {
public:
    // 1 on success: out becomes the cipher text, count rounded up to whole
    // blocks plus a whole block of padding when count is already a multiple of
    // 16 (so 0 bytes give 16). 0 on failure, out untouched.
    static int aes_encrypt(const char* plain, std::size_t count, std::string& out);

    // 0 on success: out becomes the plain bytes. -1 on failure with one log
    // line: for a null input or a count that is zero or not whole blocks out
    // is untouched; after a padding fault out holds the decrypted bytes,
    // padding included.
    static int aes_decrypt(const char* cipher, std::size_t count, std::string& out);
};

}  // namespace utility

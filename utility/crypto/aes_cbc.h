#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace utility {

// AES in CBC mode over whole 16-byte blocks, without padding: libcrypto's
// cipher behind the narrow interface the string encryption needs. Callers
// that pad do so themselves.
class AesCbc {
public:
    static constexpr std::size_t kBlockBytes = 16;
    using Iv = unsigned char[kBlockBytes];

    enum class Direction { Encrypt, Decrypt };

    AesCbc();
    ~AesCbc();
    AesCbc(const AesCbc&) = delete;
    AesCbc& operator=(const AesCbc&) = delete;

    // Builds the key schedule for one direction; the key length picks the
    // variant (16, 24 or 32 bytes: AES-128, -192 or -256). False for any
    // other length or when libcrypto refuses; no key is set afterwards.
    bool setKey(Direction direction, const void* key, std::size_t keyBytes);

    // Runs the cipher over count bytes starting from iv; out becomes exactly
    // count bytes. False (out untouched) without a key or when count is not a
    // whole number of blocks. in must not overlap out.
    bool transform(const Iv& iv, const void* in, std::size_t count, std::string& out);

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

}  // namespace utility

/*
 * Keeps an AES key schedule together with the direction it was built for and runs libcrypto's CBC
 * routine with both. setKey has to succeed before transform will run. transform only reads the
 * stored schedule, so one key serves several calls, each starting from the vector its caller
 * passes.
 */
#include "utility/crypto/openssl_primitives.h"

#include "utility/crypto/aes_cbc.h"

#include <cstring>

namespace utility {

struct AesCbc::Context {
    AES_KEY schedule;
    int mode = AES_ENCRYPT;
    bool keyed = false;
};

AesCbc::AesCbc() : context_(std::make_unique<Context>()) {}

AesCbc::~AesCbc() = default;

bool AesCbc::setKey(Direction direction, const void* key, std::size_t keyBytes)
{
    // Cleared before any check, so a failed re-key also withdraws the key set earlier.
    context_->keyed = false;
    if (key == nullptr || (keyBytes != 16 && keyBytes != 24 && keyBytes != 32))
        return false;
    const auto* keyData = static_cast<const unsigned char*>(key);
    const int bits = static_cast<int>(keyBytes * 8);
    const bool encrypt = direction == Direction::Encrypt;
    const int result = encrypt ? AES_set_encrypt_key(keyData, bits, &context_->schedule)
                               : AES_set_decrypt_key(keyData, bits, &context_->schedule);
    if (result != 0)
        return false;
    context_->mode = encrypt ? AES_ENCRYPT : AES_DECRYPT;
    context_->keyed = true;
    return true;
}

bool AesCbc::transform(const Iv& iv, const void* in, std::size_t count, std::string& out)
{
    // A count of 0 passes even with a null input and gives an empty out.
    if (!context_->keyed || count % kBlockBytes != 0 || (in == nullptr && count != 0))
        return false;
    std::string result(count, '\0');
    if (count != 0) {
        // The routine advances the vector it is given; the caller's stays as it was.
        unsigned char chain[kBlockBytes];
        std::memcpy(chain, iv, kBlockBytes);
        AES_cbc_encrypt(static_cast<const unsigned char*>(in), reinterpret_cast<unsigned char*>(result.data()), count,
                        &context_->schedule, chain, context_->mode);
    }
    // Swapped in last, so the refusals above leave out untouched.
    out.swap(result);
    return true;
}

}  // namespace utility

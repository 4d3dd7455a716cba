#include "utility/crypto/aes_cbc.h"

#include "utility/scoped_resource.h"

#include <openssl/evp.h>

#include <climits>

namespace utility {
namespace {

struct CipherContextTraits {
    using pointer = EVP_CIPHER_CTX*;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer context) noexcept { EVP_CIPHER_CTX_free(context); }
};
using ScopedCipherContext = ScopedResource<CipherContextTraits>;

const EVP_CIPHER* cbcCipherForKey(std::size_t keyBytes)
{
    switch (keyBytes) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: return nullptr;
    }
}

}  // namespace

struct AesCbc::Context {
    ScopedCipherContext cipher;
    bool keyed = false;
};

AesCbc::AesCbc() : context_(std::make_unique<Context>()) {}

AesCbc::~AesCbc() = default;

bool AesCbc::setKey(Direction direction, const void* key, std::size_t keyBytes)
{
    context_->keyed = false;
    const EVP_CIPHER* cipher = cbcCipherForKey(keyBytes);
    if (cipher == nullptr || key == nullptr)
        return false;
    context_->cipher.reset(EVP_CIPHER_CTX_new());
    if (!context_->cipher)
        return false;
    const int encrypt = direction == Direction::Encrypt ? 1 : 0;
    if (EVP_CipherInit_ex(context_->cipher.get(), cipher, nullptr, static_cast<const unsigned char*>(key),
                          nullptr, encrypt) != 1)
        return false;
    // Whole blocks in, whole blocks out: padding belongs to the caller.
    EVP_CIPHER_CTX_set_padding(context_->cipher.get(), 0);
    context_->keyed = true;
    return true;
}

bool AesCbc::transform(const Iv& iv, const void* in, std::size_t count, std::string& out)
{
    if (!context_->keyed || count % kBlockBytes != 0 || count > INT_MAX || (in == nullptr && count != 0))
        return false;
    EVP_CIPHER_CTX* cipher = context_->cipher.get();
    // Re-arming with a null key keeps the schedule and restarts the chain at iv.
    if (EVP_CipherInit_ex(cipher, nullptr, nullptr, nullptr, iv, -1) != 1)
        return false;
    std::string result(count, '\0');
    auto* target = reinterpret_cast<unsigned char*>(result.data());
    int written = 0;
    if (count != 0 &&
        EVP_CipherUpdate(cipher, target, &written, static_cast<const unsigned char*>(in),
                         static_cast<int>(count)) != 1)
        return false;
    int tail = 0;
    if (EVP_CipherFinal_ex(cipher, target + written, &tail) != 1 ||
        static_cast<std::size_t>(written + tail) != count)
        return false;
    out.swap(result);
    return true;
}

}  // namespace utility

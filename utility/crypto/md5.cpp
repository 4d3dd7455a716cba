#include "utility/crypto/md5.h"

#include <openssl/evp.h>

#include <cstdio>

namespace utility {

struct Md5Hasher::Context {
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> digest{EVP_MD_CTX_new()};
};

Md5Hasher::Md5Hasher() : context_(std::make_unique<Context>())
{
    // A context that cannot be set up leaves the hasher finished with no
    // digest: toHexString then answers an empty string, never a wrong one.
    if (!context_->digest || EVP_DigestInit_ex(context_->digest.get(), EVP_md5(), nullptr) != 1)
        context_->digest.reset();
}

Md5Hasher::~Md5Hasher() = default;

void Md5Hasher::append(const void* bytes, std::size_t count)
{
    if (finished_ || !context_->digest || count == 0)
        return;
    if (EVP_DigestUpdate(context_->digest.get(), bytes, count) != 1)
        context_->digest.reset();
}

void Md5Hasher::finish()
{
    if (finished_)
        return;
    finished_ = true;
    unsigned int size = 0;
    if (!context_->digest || EVP_DigestFinal_ex(context_->digest.get(), digest_, &size) != 1 ||
        size != sizeof(digest_))
        context_->digest.reset();
}

char* Md5Hasher::toHexString(char (&buffer)[33]) const
{
    buffer[0] = '\0';
    if (!finished_ || !context_->digest)
        return buffer;
    for (int i = 0; i < 16; ++i)
        std::snprintf(buffer + 2 * i, 3, "%02x", digest_[i]);
    return buffer;
}

int computeMd5Hex(const void* data, long long length, std::string& out)
{
    if (data == nullptr || length <= 0)
        return 0;
    Md5Hasher hasher;
    hasher.append(data, static_cast<std::size_t>(length));
    hasher.finish();
    char hex[33];
    out = hasher.toHexString(hex);
    return 1;
}

}  // namespace utility

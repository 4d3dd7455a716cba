/*
 * Feeds bytes into a libcrypto MD5 state and renders the result as hex text. Calls run in the
 * order append, finish, toHexString; computeMd5Hex does all three for one block of memory.
 */
#include "utility/crypto/openssl_primitives.h"

#include "utility/crypto/md5.h"

#include <cstdio>

namespace utility {

struct Md5Hasher::Context {
    MD5_CTX state;
};

Md5Hasher::Md5Hasher() : context_(std::make_unique<Context>())
{
    MD5_Init(&context_->state);
}

Md5Hasher::~Md5Hasher() = default;

void Md5Hasher::append(const void* bytes, std::size_t count)
{
    if (finished_ || count == 0)
        return;
    MD5_Update(&context_->state, bytes, count);
}

void Md5Hasher::finish()
{
    if (finished_)
        return;
    // From here on append and a second finish return early, so the finalised state is not used
    // again.
    finished_ = true;
    MD5_Final(digest_, &context_->state);
}

char* Md5Hasher::toHexString(char (&buffer)[33]) const
{
    buffer[0] = '\0';
    if (!finished_)
        return buffer;
    // Each step writes two digits and a terminator that the next step overwrites; the last
    // terminator lands at index 32, the end of the buffer.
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

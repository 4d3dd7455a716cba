/*
 * Computes SHA-1 and SHA-2 digests through one interface over libcrypto's separate routines. The
 * algorithm is fixed at construction and stored, and append and finish switch on it to reach the
 * matching state. Finishing is final: later appends are ignored and a further finish returns an
 * empty vector.
 */
#include "utility/crypto/openssl_primitives.h"

#include "utility/crypto/sha_digest.h"

namespace utility {

// The union does not record which member is live, so algorithm must be set before a state is
// touched and stay unchanged afterwards.
struct ShaDigest::Context {
    ShaAlgorithm algorithm;
    bool finished = false;
    // SHA-224 runs on the SHA-256 state and SHA-384 on the SHA-512 one.
    union {
        SHA_CTX sha1;
        SHA256_CTX sha256;
        SHA512_CTX sha512;
    };
};

ShaDigest::ShaDigest(ShaAlgorithm algorithm) : context_(std::make_unique<Context>())
{
    Context& c = *context_;
    c.algorithm = algorithm;
    // Algorithms that share a state type still need their own start: SHA-224 and SHA-256 begin
    // from different initial values, as do SHA-384 and SHA-512.
    switch (algorithm) {
    case ShaAlgorithm::kSha1: SHA1_Init(&c.sha1); break;
    case ShaAlgorithm::kSha224: SHA224_Init(&c.sha256); break;
    case ShaAlgorithm::kSha256: SHA256_Init(&c.sha256); break;
    case ShaAlgorithm::kSha384: SHA384_Init(&c.sha512); break;
    case ShaAlgorithm::kSha512: SHA512_Init(&c.sha512); break;
    }
}

ShaDigest::~ShaDigest() = default;

void ShaDigest::append(const void* bytes, std::size_t count)
{
    Context& c = *context_;
    // An empty piece leaves the digest as it is, so a null pointer with count 0 never reaches
    // libcrypto.
    if (c.finished || count == 0)
        return;
    switch (c.algorithm) {
    case ShaAlgorithm::kSha1: SHA1_Update(&c.sha1, bytes, count); break;
    case ShaAlgorithm::kSha224:
    case ShaAlgorithm::kSha256: SHA256_Update(&c.sha256, bytes, count); break;
    case ShaAlgorithm::kSha384:
    case ShaAlgorithm::kSha512: SHA512_Update(&c.sha512, bytes, count); break;
    }
}

std::vector<std::uint8_t> ShaDigest::finish()
{
    Context& c = *context_;
    if (c.finished)
        return {};
    c.finished = true;
    std::vector<std::uint8_t> digest;
    // The vector is sized before the final call because that call writes straight into it: 20, 28,
    // 32, 48 or 64 bytes in the order of the cases.
    switch (c.algorithm) {
    case ShaAlgorithm::kSha1:
        digest.resize(SHA_DIGEST_LENGTH);
        SHA1_Final(digest.data(), &c.sha1);
        break;
    case ShaAlgorithm::kSha224:
        digest.resize(SHA224_DIGEST_LENGTH);
        SHA224_Final(digest.data(), &c.sha256);
        break;
    case ShaAlgorithm::kSha256:
        digest.resize(SHA256_DIGEST_LENGTH);
        SHA256_Final(digest.data(), &c.sha256);
        break;
    case ShaAlgorithm::kSha384:
        digest.resize(SHA384_DIGEST_LENGTH);
        SHA384_Final(digest.data(), &c.sha512);
        break;
    case ShaAlgorithm::kSha512:
        digest.resize(SHA512_DIGEST_LENGTH);
        SHA512_Final(digest.data(), &c.sha512);
        break;
    }
    return digest;
}

// One-shot form for data held in a single block; a count of 0 gives the digest of the empty
// message.
std::vector<std::uint8_t> ShaDigest::of(ShaAlgorithm algorithm, const void* bytes, std::size_t count)
{
    ShaDigest digest(algorithm);
    digest.append(bytes, count);
    return digest.finish();
}

}  // namespace utility

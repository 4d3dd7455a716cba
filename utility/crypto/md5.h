#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace utility {

// An MD5 digest (RFC 1321) fed piecewise. The compression itself is
// libcrypto's; this type only keeps the incremental interface the callers use.
class Md5Hasher {
public:
    Md5Hasher();
    ~Md5Hasher();
    Md5Hasher(const Md5Hasher&) = delete;
    Md5Hasher& operator=(const Md5Hasher&) = delete;

    // Ignored once finished.
    void append(const void* bytes, std::size_t count);
    // Pads, stores the digest and marks the hasher finished.
    void finish();
    bool finished() const { return finished_; }

    // The digest as 32 lower-case hexadecimal digits into buffer (33 bytes,
    // zero-terminated); an empty string while not finished. Returns buffer.
    char* toHexString(char (&buffer)[33]) const;

private:
    struct Context;
    std::unique_ptr<Context> context_;
    unsigned char digest_[16] = {};
    bool finished_ = false;
};

// 0 when data is null or length <= 0 (out untouched); else out becomes the
// 32-digit lower-case digest of the bytes and the result is 1.
int computeMd5Hex(const void* data, long long length, std::string& out);

}  // namespace utility

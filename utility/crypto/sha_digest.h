#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace utility {

enum class ShaAlgorithm { kSha1, kSha224, kSha256, kSha384, kSha512 };

// A SHA-1 or SHA-2 digest (FIPS 180-4) fed piecewise.
class ShaDigest {
public:
    explicit ShaDigest(ShaAlgorithm algorithm);
    ~ShaDigest();
    ShaDigest(const ShaDigest&) = delete;
    ShaDigest& operator=(const ShaDigest&) = delete;

    // Ignored once finished.
    void append(const void* bytes, std::size_t count);
    // Pads and returns the digest (20 to 64 bytes); empty when called again.
    std::vector<std::uint8_t> finish();

    static std::vector<std::uint8_t> of(ShaAlgorithm algorithm, const void* bytes, std::size_t count);

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

}  // namespace utility

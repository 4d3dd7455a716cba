#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

constexpr std::uint8_t kDerInteger = 0x02;
constexpr std::uint8_t kDerOctetString = 0x04;
constexpr std::uint8_t kDerObjectId = 0x06;
constexpr std::uint8_t kDerGeneralizedTime = 0x18;
constexpr std::uint8_t kDerSequence = 0x30;

// One DER element's contents at a time; never reads past its input.
class DerReader {
public:
    DerReader() = default;
    DerReader(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}
    explicit DerReader(const std::vector<std::uint8_t>& der) : DerReader(der.data(), der.size()) {}

    // Takes the next element when it has the tag; its contents go to inner.
    bool take(std::uint8_t tag, DerReader& inner);
    // Takes the next element whatever its tag.
    bool skip();

    bool peek(std::uint8_t tag) const { return left_ > 0 && data_[0] == tag; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return left_; }
    std::vector<std::uint8_t> bytes() const { return {data_, data_ + left_}; }

private:
    // The next element's header and contents length, when both fit.
    bool element(std::size_t& header, std::size_t& length) const;

    const std::uint8_t* data_ = nullptr;
    std::size_t left_ = 0;
};

// The contents of the one OCTET STRING that makes up all of der; false when
// der is anything else.
bool derOctetStringContents(const std::uint8_t* der, std::size_t size, std::vector<std::uint8_t>& contents);

}  // namespace engine

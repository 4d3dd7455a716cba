#include "downloader/engine/download/der_reader.h"

namespace engine {

bool DerReader::element(std::size_t& header, std::size_t& length) const
{
    if (left_ < 2) {
        return false;
    }
    length = data_[1];
    header = 2;
    if (length & 0x80) {
        const std::size_t count = length & 0x7f;
        // Indefinite lengths are BER, not DER; four bytes cover anything a
        // file under 4 GiB can hold.
        if (count == 0 || count > 4 || left_ < 2 + count) {
            return false;
        }
        length = 0;
        for (std::size_t i = 0; i < count; ++i) {
            length = (length << 8) | data_[2 + i];
        }
        header += count;
    }
    return left_ - header >= length;
}

bool DerReader::take(std::uint8_t tag, DerReader& inner)
{
    std::size_t header = 0;
    std::size_t length = 0;
    if (!peek(tag) || !element(header, length)) {
        return false;
    }
    inner = DerReader(data_ + header, length);
    data_ += header + length;
    left_ -= header + length;
    return true;
}

bool DerReader::skip()
{
    // Tag numbers of 31 and up take further bytes; none of the structures
    // read here uses them.
    constexpr std::uint8_t kHighTagNumber = 0x1f;
    DerReader ignored;
    return left_ > 0 && (data_[0] & kHighTagNumber) != kHighTagNumber && take(data_[0], ignored);
}

bool derOctetStringContents(const std::uint8_t* der, std::size_t size, std::vector<std::uint8_t>& contents)
{
    DerReader whole(der, size);
    DerReader text;
    if (!whole.take(kDerOctetString, text) || whole.size() != 0) {
        return false;
    }
    contents = text.bytes();
    return true;
}

}  // namespace engine

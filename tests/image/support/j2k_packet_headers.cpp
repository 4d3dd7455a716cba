#include "support/j2k_packet_headers.h"

#include <algorithm>
#include <vector>

#include "support/j2k_segments.h"
#include "support/png_fixtures.h"

namespace image_test {
namespace {

const std::string kStartOfTilePart("\xFF\x90", 2);
const std::string kStartOfData("\xFF\x93", 2);
const std::string kStartOfPacket("\xFF\x91", 2);
const std::string kEndOfPacketHeader("\xFF\x92", 2);
const std::string kEndOfCodeStream("\xFF\xD9", 2);
constexpr size_t kSotBytes = 12;
constexpr size_t kSopBytes = 6;
// A segment's length field counts itself and its index byte (Zppt, Zppm).
constexpr size_t kMostBytesASegmentCarries = 65535 - 3;
// Scod bits of SOP and EPH markers.
constexpr uint8_t kPacketMarkerBits = 0x06;

uint32_t readBe32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

// The bytes in segments of the marker, each with its index byte.
std::string indexedSegments(const char* marker, const std::string& carried)
{
    std::string segments;
    uint8_t index = 0;
    for (size_t at = 0; at < carried.size(); at += kMostBytesASegmentCarries) {
        const std::string part = carried.substr(at, kMostBytesASegmentCarries);
        segments += std::string(marker, 2) + be16(static_cast<uint16_t>(part.size() + 3)) +
                    static_cast<char>(index++) + part;
    }
    return segments;
}

// The packets' headers (EPH dropped) and their data (SOP dropped), in order.
bool splitPackets(const std::string& data, std::string& headers, std::string& bodies)
{
    size_t at = 0;
    while (at < data.size()) {
        if (data.compare(at, 2, kStartOfPacket) != 0) {
            return false;
        }
        const size_t headerStart = at + kSopBytes;
        const size_t headerEnd = data.find(kEndOfPacketHeader, headerStart);
        if (headerEnd == std::string::npos) {
            return false;
        }
        const size_t bodyStart = headerEnd + kEndOfPacketHeader.size();
        const size_t next = std::min(data.find(kStartOfPacket, bodyStart), data.size());
        headers += data.substr(headerStart, headerEnd - headerStart);
        bodies += data.substr(bodyStart, next - bodyStart);
        at = next;
    }
    return true;
}

// Writes bits high first, a zero bit stuffed after every 0xFF byte, as packet headers are.
class PacketHeaderBits {
public:
    void put(uint32_t value, int count)
    {
        for (int bit = count - 1; bit >= 0; --bit) {
            if (free_ == 0) {
                flush();
            }
            current_ = static_cast<uint8_t>(current_ | ((value >> bit) & 1) << (free_ - 1));
            --free_;
        }
    }
    std::string finish()
    {
        flush();
        return std::move(bytes_);
    }

private:
    void flush()
    {
        if (free_ == width_) {
            return;
        }
        bytes_ += static_cast<char>(current_);
        width_ = current_ == 0xFF ? 7 : 8;
        free_ = width_;
        current_ = 0;
    }

    std::string bytes_;
    uint8_t current_ = 0;
    int width_ = 8;
    int free_ = 8;
};

}  // namespace

std::string withPacketHeadersApart(const std::string& codeStream, J2kPacketHeaders where)
{
    const size_t tilePart = markerSegmentAt(codeStream, 2, kStartOfTilePart.c_str());
    if (tilePart + kSotBytes > codeStream.size()) {
        return {};
    }
    const size_t psot = readBe32(codeStream, tilePart + 6);
    const size_t sod = markerSegmentAt(codeStream, tilePart, kStartOfData.c_str());
    const size_t dataStart = sod + kStartOfData.size();
    const size_t tilePartEnd = tilePart + psot;
    if (psot == 0 || tilePartEnd > codeStream.size() || dataStart > tilePartEnd ||
        codeStream.compare(tilePartEnd, 2, kEndOfCodeStream) != 0) {
        return {};
    }
    std::string headers;
    std::string bodies;
    if (!splitPackets(codeStream.substr(dataStart, tilePartEnd - dataStart), headers, bodies)) {
        return {};
    }
    std::string mainHeader = codeStream.substr(0, tilePart);
    mainHeader[mainHeaderCodingStyleAt(codeStream) + 4] &= static_cast<char>(~kPacketMarkerBits);
    std::string tilePartSegments = codeStream.substr(tilePart + kSotBytes, sod - tilePart - kSotBytes);
    if (where == J2kPacketHeaders::MainHeader) {
        mainHeader += indexedSegments("\xFF\x60", be32(static_cast<uint32_t>(headers.size())) + headers);
    } else {
        tilePartSegments += indexedSegments("\xFF\x61", headers);
    }
    const uint32_t newPsot =
        static_cast<uint32_t>(kSotBytes + tilePartSegments.size() + kStartOfData.size() + bodies.size());
    return mainHeader + codeStream.substr(tilePart, 6) + be32(newPsot) + codeStream.substr(tilePart + 10, 2) +
           tilePartSegments + kStartOfData + bodies + kEndOfCodeStream;
}

std::string oneEmptyPassInEveryLayer(uint32_t width, uint32_t height, uint16_t layers)
{
    constexpr uint32_t kBlockSide = 64;
    // Scod 1: precinct sizes follow; LRCP, no colour transform; no
    // decomposition; code-blocks of 2^(4 + 2); every pass terminated; the
    // 5-3 wavelet; precincts of 2^6.
    const std::string codingStyle = std::string("\xFF\x52", 2) + be16(13) + '\x01' + '\x00' + be16(layers) +
                                    std::string("\x00\x00\x04\x04\x04\x01\x66", 7);
    // One guard bit, no quantization, exponent 8: 8 bit-planes, 22 passes a code-block at most.
    const std::string quantization = std::string("\xFF\x5C", 2) + be16(4) + '\x20' + '\x40';
    const uint32_t blocks = ((width + kBlockSide - 1) / kBlockSide) * ((height + kBlockSide - 1) / kBlockSide);
    std::string packets;
    for (uint16_t layer = 0; layer < layers; ++layer) {
        const std::string header = [layer] {
            PacketHeaderBits bits;
            bits.put(1, 1);  // not empty
            // Included: the inclusion tree's one node (then one bit a layer),
            // and at the first, no bit-plane left out (the other tree's node).
            bits.put(layer == 0 ? 0x3 : 0x1, layer == 0 ? 2 : 1);
            bits.put(0, 1);  // one pass
            bits.put(0, 1);  // the length's bits grow by none
            bits.put(0, 3);  // of no bytes
            return bits.finish();
        }();
        for (uint32_t block = 0; block < blocks; ++block) {
            packets += header;
        }
    }
    const std::string tilePart = std::string("\xFF\x90", 2) + be16(10) + be16(0) +
                                 be32(static_cast<uint32_t>(kSotBytes + 2 + packets.size())) + std::string(2, '\0') +
                                 kStartOfData + packets;
    return tiledCodeStreamStart(width, height, std::max(width, height), 1) + codingStyle + quantization + tilePart +
           kEndOfCodeStream;
}

}  // namespace image_test

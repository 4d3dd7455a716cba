#include "image/metafile/metafile_framing.h"

namespace {

// Standard WMF header: 9 words; each record: size in words (32 bits), then
// the function (16 bits). The end-of-file record is 3 words of function 0.
constexpr size_t kWmfHeaderBytes = 18;
constexpr uint32_t kWmfSmallestRecordWords = 3;
constexpr uint16_t kWmfEndFunction = 0x0000;
// EMF records: type, size in bytes (a multiple of 4, at least 8).
constexpr uint32_t kEmfSmallestRecord = 8;
constexpr uint32_t kEmfEndOfFile = 14;

uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool wmfRecordsFit(const uint8_t* bytes, size_t size)
{
    if (size < kWmfHeaderBytes) {
        return false;
    }
    const size_t headerBytes = static_cast<size_t>(le16(bytes + 2)) * 2;
    if (headerBytes != kWmfHeaderBytes) {
        return false;
    }
    size_t at = headerBytes;
    while (size - at >= 6) {
        const uint64_t recordBytes = static_cast<uint64_t>(le32(bytes + at)) * 2;
        const uint16_t function = le16(bytes + at + 4);
        if (recordBytes < kWmfSmallestRecordWords * 2 || recordBytes > size - at) {
            return false;
        }
        at += static_cast<size_t>(recordBytes);
        if (function == kWmfEndFunction) {
            return true;
        }
    }
    return false;
}

bool emfRecordsFit(const uint8_t* bytes, size_t size)
{
    size_t at = 0;
    while (size - at >= kEmfSmallestRecord) {
        const uint32_t type = le32(bytes + at);
        const uint32_t recordBytes = le32(bytes + at + 4);
        if (recordBytes < kEmfSmallestRecord || recordBytes % 4 != 0 || recordBytes > size - at) {
            return false;
        }
        at += recordBytes;
        if (type == kEmfEndOfFile) {
            return true;
        }
    }
    return false;
}

// Sun raster: a 32-byte big-endian header, an optional colour map (all red
// values, then all green, then all blue) and rows padded to 16 bits, raw or
// byte-encoded (0x80 n v = n + 1 copies of v; 0x80 0 = one 0x80). 1-bit and
// 8-bit pictures without a map are one grey component (1 meaning black in a
// 1-bit one); with a map, and at 24 and 32 bits, three colour components.
#include <algorithm>
#include <cstring>
#include <vector>

#include "image/jpeg2000/jas_big_endian.h"
#include "image/jpeg2000/jas_format_readers.h"
#include "image/jpeg2000/jas_raster.h"
#include "image/stream/pix_stream_reader.h"

namespace {

constexpr uint32_t kMagic = 0x59A66A95;
constexpr uint32_t kTypeByteEncoded = 2;
constexpr uint32_t kTypeRgb = 3;
constexpr uint32_t kMapNone = 0;
constexpr uint32_t kMapEqualRgb = 1;
constexpr uint32_t kMapRaw = 2;
constexpr uint8_t kEscape = 0x80;
// A byte-encoded run (three bytes) gives at most 256 bytes.
constexpr uint64_t kMostBytesPerFileByte = 86;

// The seven fields after the magic number, in file order; each takes four bytes, which makes up
// the 32-byte header.
struct SunHeader {
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    uint32_t length;
    uint32_t type;
    uint32_t mapType;
    uint32_t mapLength;
};

bool readHeader(PixStreamReader& reader, SunHeader& header)
{
    if (jasReadBigEndian32(reader) != kMagic) {
        return false;
    }
    header.width = jasReadBigEndian32(reader);
    header.height = jasReadBigEndian32(reader);
    header.depth = jasReadBigEndian32(reader);
    header.length = jasReadBigEndian32(reader);
    header.type = jasReadBigEndian32(reader);
    header.mapType = jasReadBigEndian32(reader);
    header.mapLength = jasReadBigEndian32(reader);
    const bool knownDepth = header.depth == 1 || header.depth == 8 || header.depth == 24 || header.depth == 32;
    const bool knownType = header.type <= kTypeRgb;
    // One Failed() test after all the reads covers a header that is cut short. The side limits
    // keep width and height within int32_t, which AddComponent takes.
    return !reader.Failed() && knownDepth && knownType && header.mapType <= kMapRaw && header.width > 0 &&
           header.height > 0 && header.width <= kJasLargestSide && header.height <= kJasLargestSide;
}

// Fills out completely or fails. 80 02 07 gives three bytes of 7, 80 00 gives a single 80, and
// other bytes stand for themselves. Runs may cross from one row to the next, because out holds the
// whole picture.
bool expandRuns(PixStreamReader& reader, std::vector<uint8_t>& out)
{
    size_t filled = 0;
    while (filled < out.size()) {
        if (reader.Remaining() == 0) {
            return false;
        }
        const uint8_t value = reader.ReadU8();
        if (value != kEscape) {
            out[filled++] = value;
            continue;
        }
        const uint8_t count = reader.ReadU8();
        if (count == 0) {
            out[filled++] = kEscape;
            continue;
        }
        const uint8_t repeated = reader.ReadU8();
        if (reader.Failed()) {
            return false;
        }
        // A run longer than the space left is cut there, so memset stays within out; the loop then
        // ends with success.
        const size_t copies = std::min<size_t>(count + 1u, out.size() - filled);
        std::memset(out.data() + filled, repeated, copies);
        filled += copies;
    }
    return true;
}

}  // namespace

bool jasReadSunRaster(PixStreamReader& reader, bool headerOnly, JasRaster& raster)
{
    SunHeader header{};
    if (!readHeader(reader, header)) {
        return false;
    }
    std::vector<uint8_t> map;
    // Only an equal-RGB map with at least one full entry is kept. Other maps are skipped by their
    // length, which brings the reader to the pixel data, and the picture is then read as having no
    // map.
    if (header.mapType == kMapEqualRgb && header.mapLength >= 3) {
        if (!reader.Fits(header.mapLength)) {
            return false;
        }
        map.resize(header.mapLength);
        reader.ReadBytes(map.data(), map.size());
    } else if (!reader.Skip(header.mapLength)) {
        return false;
    }
    // Three equal parts: a map of 768 bytes has 256 entries, with green starting at 256 and blue
    // at 512.
    const uint32_t mapEntries = static_cast<uint32_t>(map.size() / 3);
    const bool colour = header.depth >= 24 || mapEntries > 0;
    const uint32_t components = colour ? 3 : 1;
    // Map entries are bytes, so even a 1-bit picture has 8-bit components once it has a map.
    const uint32_t precision = colour || header.depth == 8 ? 8 : 1;

    const uint64_t width = header.width;
    // Rounds each row up to 16 bits: 3 pixels at 24 bits are 72 bits, or 9 bytes, and take 10.
    // With sides below 2^31, this and the product with the height fit 64 bits.
    const uint64_t rowBytes = (width * header.depth + 15) / 16 * 2;
    const uint64_t dataBytes = rowBytes * header.height;
    if (!headerOnly) {
        const uint64_t available = static_cast<uint64_t>(reader.Remaining());
        // The most the rest of the file could expand to. A run gives at most 256 bytes for 3, or
        // 85.33 for each, rounded up to 86, so a picture larger than this can't be complete and is
        // refused before its planes are allocated.
        const uint64_t reachable = header.type == kTypeByteEncoded ? available * kMostBytesPerFileByte : available;
        if (width * header.height * components > kJasMostSamples || dataBytes > reachable) {
            return false;
        }
    }
    std::vector<int32_t*> planes;
    for (uint32_t c = 0; c < components; ++c) {
        planes.push_back(raster.AddComponent(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height),
                                             precision, headerOnly));
    }
    if (headerOnly) {
        return true;
    }

    // The rows are unpacked only once all the data is in memory, so raw and byte-encoded files
    // share the loop below.
    std::vector<uint8_t> data(static_cast<size_t>(dataBytes));
    if (header.type == kTypeByteEncoded ? !expandRuns(reader, data) : !reader.ReadBytes(data.data(), data.size())) {
        return false;
    }
    // Standard files keep blue-green-red order; the RGB type red-green-blue.
    const bool rgbOrder = header.type == kTypeRgb;
    for (size_t y = 0; y < header.height; ++y) {
        const uint8_t* row = data.data() + y * rowBytes;
        for (size_t x = 0; x < width; ++x) {
            const size_t at = y * width + x;
            if (header.depth >= 24) {
                // A 32-bit pixel starts with a byte that isn't colour, which is stepped over:
                // pixel 2 has its colours at bytes 9 to 11 of the row.
                const uint8_t* p = row + x * (header.depth / 8) + (header.depth == 32 ? 1 : 0);
                planes[0][at] = rgbOrder ? p[0] : p[2];
                planes[1][at] = p[1];
                planes[2][at] = rgbOrder ? p[2] : p[0];
                continue;
            }
            // At 1 bit the leftmost pixel is the highest bit, so x = 10 reads byte 1 shifted right
            // by 5.
            const uint32_t value = header.depth == 8 ? row[x] : (row[x >> 3] >> (7 - (x & 7))) & 1;
            if (mapEntries > 0) {
                // A value past the end of the map is drawn black, which also keeps the three
                // lookups within the map. With 256 entries, value 5 reads bytes 5, 261 and 517.
                const bool known = value < mapEntries;
                planes[0][at] = known ? map[value] : 0;
                planes[1][at] = known ? map[mapEntries + value] : 0;
                planes[2][at] = known ? map[2 * mapEntries + value] : 0;
            } else {
                // Without a map, a 1-bit value of 1 means black and is turned to 0; 8-bit values
                // are grey levels already.
                planes[0][at] = header.depth == 1 ? static_cast<int32_t>(1 - value) : static_cast<int32_t>(value);
            }
        }
    }
    return true;
}

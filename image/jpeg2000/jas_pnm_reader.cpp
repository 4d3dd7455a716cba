// PNM (P1 to P6): one grey component or three colour components whose
// precision is the bits of the file's maximum value. PBM's 1 means black, so
// its samples are inverted to read as grey levels like the others.
#include "image/jpeg2000/jas_pnm_reader.h"

#include <vector>

#include "image/jpeg2000/jas_format_readers.h"
#include "image/jpeg2000/jas_raster.h"
#include "image/jpeg2000/jas_text_scanner.h"
#include "image/stream/pix_stream_reader.h"

namespace {

constexpr uint32_t kLargestMaxValue = 65535;
// The most samples a PNM may hold here: as many as the largest bitmap has bytes.

// Bytes (binary) or characters (text, at least one per sample) the samples need.
uint64_t leastDataBytes(const JasPnmHeader& header)
{
    // The largest sides with three components stay just under 3 x 2^62, which 64 bits can hold.
    const uint64_t samples = static_cast<uint64_t>(header.width) * header.height * header.components;
    if (header.kind == 4) {
        // Each P4 row is padded to a whole byte: 10 x 3 pixels take 2 bytes a row, 6 in all.
        return (static_cast<uint64_t>(header.width) + 7) / 8 * header.height;
    }
    if (header.IsBinary()) {
        return samples * (header.maxValue > 255 ? 2 : 1);
    }
    return samples;
}

// Reads a row at a time and spreads its interleaved samples over one plane per component. The
// caller must have checked the size and allocated the planes.
bool readBinaryRows(PixStreamReader& reader, const JasPnmHeader& header, std::vector<int32_t*>& planes)
{
    const size_t width = header.width;
    // P4 packs eight samples into a byte, so it has no whole-byte sample size; its rows are
    // measured and unpacked by their own branches.
    const size_t sampleBytes = header.kind == 4 ? 0 : (header.maxValue > 255 ? 2 : 1);
    const size_t rowBytes = header.kind == 4 ? (width + 7) / 8 : width * header.components * sampleBytes;
    std::vector<uint8_t> row(rowBytes);
    for (size_t y = 0; y < header.height; ++y) {
        if (!reader.ReadBytes(row.data(), rowBytes)) {
            return false;
        }
        const size_t base = y * width;
        if (header.kind == 4) {
            for (size_t x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5. A
                // set bit is black and becomes 0.
                planes[0][base + x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0 ? 0 : 1;
            }
            continue;
        }
        const uint8_t* p = row.data();
        for (size_t x = 0; x < width; ++x) {
            for (uint32_t c = 0; c < header.components; ++c) {
                // Two-byte samples have the high byte first, so 01 02 reads as 258.
                planes[c][base + x] = sampleBytes == 2 ? (p[0] << 8) | p[1] : p[0];
                p += sampleBytes;
            }
        }
    }
    return true;
}

bool readTextSamples(JasTextScanner& scanner, const JasPnmHeader& header, std::vector<int32_t*>& planes)
{
    const size_t pixels = static_cast<size_t>(header.width) * header.height;
    for (size_t i = 0; i < pixels; ++i) {
        for (uint32_t c = 0; c < header.components; ++c) {
            uint32_t value = 0;
            // P1 digits may stand together without spaces, so they are read one by one; as
            // numbers, "101" would become a single sample.
            if (header.kind == 1 ? !scanner.ReadBit(value) : !scanner.ReadNumber(value, kLargestMaxValue)) {
                return false;
            }
            planes[c][i] = header.kind == 1 ? static_cast<int32_t>(1 - value) : static_cast<int32_t>(value);
        }
    }
    return true;
}

}  // namespace

// Expects a freshly made header: for a bitmap the file gives no maximum value, and maxValue keeps
// its default of 1, which then passes the last test.
bool jasReadPnmHeader(PixStreamReader& reader, JasPnmHeader& header)
{
    JasTextScanner scanner(reader, true);
    if (reader.ReadU8() != 'P') {
        return false;
    }
    header.kind = reader.ReadU8() - '0';
    // Failed() catches a stream that ended within the first two characters, before the kind is
    // used to choose what follows.
    if (reader.Failed() || header.kind < 1 || header.kind > 6) {
        return false;
    }
    if (!scanner.ReadNumber(header.width, kJasLargestSide) || !scanner.ReadNumber(header.height, kJasLargestSide)) {
        return false;
    }
    if (!header.IsBitmap() && !scanner.ReadNumber(header.maxValue, kLargestMaxValue)) {
        return false;
    }
    header.components = (header.kind == 3 || header.kind == 6) ? 3 : 1;
    return header.width > 0 && header.height > 0 && header.maxValue > 0;
}

bool jasPnmDataFits(const PixStreamReader& reader, const JasPnmHeader& header)
{
    const uint64_t samples = static_cast<uint64_t>(header.width) * header.height * header.components;
    // The sample limit is tested first, so leastDataBytes doubles the count for two-byte samples
    // only when it is already small enough not to overflow.
    return samples <= kJasMostSamples && reader.Fits(leastDataBytes(header));
}

bool jasReadPnmSamples(PixStreamReader& reader, const JasPnmHeader& header, bool headerOnly, JasRaster& raster)
{
    // The precision follows the maximum value rather than the storage size: 255 gives 8 bits, 100
    // gives 7.
    const uint32_t precision = header.IsBitmap() ? 1 : jasPrecisionFor(header.maxValue);
    if (!headerOnly && !jasPnmDataFits(reader, header)) {
        return false;
    }
    std::vector<int32_t*> planes;
    for (uint32_t c = 0; c < header.components; ++c) {
        // The pointers stay valid while further components are added, since the raster holds each
        // plane as a separate heap array. In a header-only read they are null and go unused.
        planes.push_back(raster.AddComponent(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height),
                                             precision, headerOnly));
    }
    if (headerOnly) {
        return true;
    }
    if (header.IsBinary()) {
        return readBinaryRows(reader, header, planes);
    }
    // Text samples start where the header ended, so a new scanner on the same reader carries on
    // from there.
    JasTextScanner scanner(reader, true);
    return readTextSamples(scanner, header, planes);
}

bool jasReadPnm(PixStreamReader& reader, bool headerOnly, JasRaster& raster)
{
    JasPnmHeader header;
    return jasReadPnmHeader(reader, header) && jasReadPnmSamples(reader, header, headerOnly, raster);
}

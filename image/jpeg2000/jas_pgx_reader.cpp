// PGX: "PG", the byte order ("ML" big-endian, "LM" little-endian), an
// optional sign ('+' unsigned, '-' signed), precision, width and height,
// then one component of 1, 2 or 4-byte samples.
#include <vector>

#include "image/jpeg2000/jas_format_readers.h"
#include "image/jpeg2000/jas_raster.h"
#include "image/jpeg2000/jas_text_scanner.h"
#include "image/stream/pix_stream_reader.h"

namespace {

// Bounds the shifts in sampleFrom and means that a sample takes one or two bytes.
constexpr uint32_t kLargestPrecision = 16;

struct PgxHeader {
    bool bigEndian = true;
    bool isSigned = false;
    uint32_t precision = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The scanner and the direct reads work on the same stream position, so their order here is the
// order of the fields in the file.
bool readHeader(PixStreamReader& reader, PgxHeader& header)
{
    JasTextScanner scanner(reader, false);
    if (reader.ReadU8() != 'P' || reader.ReadU8() != 'G') {
        return false;
    }
    const int first = scanner.NextToken();
    // Read directly, so the second letter must follow the first without a gap. At the end of the
    // stream -1 matches neither letter.
    const int second = reader.Remaining() > 0 ? reader.ReadU8() : -1;
    if (first == 'M' && second == 'L') {
        header.bigEndian = true;
    } else if (first == 'L' && second == 'M') {
        header.bigEndian = false;
    } else {
        return false;
    }
    // The sign is optional; when it is there it comes before the precision.
    const int64_t afterOrder = reader.Position();
    const int sign = scanner.NextToken();
    if (sign == '-' || sign == '+') {
        header.isSigned = sign == '-';
    } else if (!reader.SeekTo(afterOrder)) {
        return false;
    }
    return scanner.ReadNumber(header.precision, kLargestPrecision) && header.precision > 0 &&
           scanner.ReadNumber(header.width, kJasLargestSide) && scanner.ReadNumber(header.height, kJasLargestSide) &&
           header.width > 0 && header.height > 0;
}

// Joins the bytes with the most significant first, keeps the low precision bits and extends the
// sign. At signed 12 bits, big-endian 0F FF gives 4095; its top bit is set, so the result is 4095
// - 4096 = -1. Little-endian FF 0F is walked from the back and gives the same.
int32_t sampleFrom(const uint8_t* bytes, size_t count, const PgxHeader& header)
{
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = header.bigEndian ? i : count - 1 - i;
        value = (value << 8) | bytes[at];
    }
    value &= (1u << header.precision) - 1;
    if (header.isSigned && (value >> (header.precision - 1)) != 0) {
        return static_cast<int32_t>(value) - (1 << header.precision);
    }
    return static_cast<int32_t>(value);
}

}  // namespace

bool jasReadPgx(PixStreamReader& reader, bool headerOnly, JasRaster& raster)
{
    PgxHeader header;
    if (!readHeader(reader, header)) {
        return false;
    }
    const size_t sampleBytes = header.precision <= 8 ? 1 : 2;
    const uint64_t samples = static_cast<uint64_t>(header.width) * header.height;
    // Both sides are below 2^31, so their product fits 64 bits. The check comes before
    // AddComponent allocates, and a header-only read skips it because it allocates no samples.
    if (!headerOnly && (samples > kJasMostSamples || !reader.Fits(samples * sampleBytes))) {
        return false;
    }
    int32_t* plane = raster.AddComponent(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height),
                                         header.precision, headerOnly);
    raster.components.back().isSigned = header.isSigned;
    if (headerOnly) {
        return true;
    }
    // Rows follow each other without padding, so one buffer of exactly a row serves them all, and
    // a short file fails at the row it lacks.
    std::vector<uint8_t> row(header.width * sampleBytes);
    for (size_t y = 0; y < header.height; ++y) {
        if (!reader.ReadBytes(row.data(), row.size())) {
            return false;
        }
        for (size_t x = 0; x < header.width; ++x) {
            plane[y * header.width + x] = sampleFrom(row.data() + x * sampleBytes, sampleBytes, header);
        }
    }
    return true;
}

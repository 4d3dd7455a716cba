/*
 * Matches the first few bytes of a stream against the signatures of the formats handled here. The
 * position is restored before the tests, so whichever reader comes next starts at the same byte.
 */
#include <cstring>

#include "image/jpeg2000/jas_format_readers.h"
#include "image/stream/pix_file.h"

namespace {

constexpr unsigned char kJp2Signature[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
// SOC then SIZ: every code stream starts so.
constexpr unsigned char kCodeStreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr unsigned char kSunRasterMagic[4] = {0x59, 0xA6, 0x6A, 0x95};

bool isSignatureBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

JasFormat jasProbeFormat(PixFile& stream)
{
    const int32_t start = stream.Position();
    unsigned char head[12] = {};
    // A short file may give fewer bytes than asked; each test checks the count first, so the zero
    // filling is not taken for file data.
    const size_t got = stream.ReadBlock(head, 1, sizeof(head));
    stream.SeekTo(start, PixFile::kFromStart);
    if (got >= sizeof(kJp2Signature) && std::memcmp(head, kJp2Signature, sizeof(kJp2Signature)) == 0) {
        return JasFormat::Jp2;
    }
    if (got >= 4 && std::memcmp(head, kCodeStreamStart, 4) == 0) {
        return JasFormat::CodeStream;
    }
    if (got >= 4 && std::memcmp(head, kSunRasterMagic, 4) == 0) {
        return JasFormat::SunRaster;
    }
    if (got >= 3 && head[0] == 'P' && head[1] == 'G' && isSignatureBlank(head[2])) {
        return JasFormat::Pgx;
    }
    // The blank is required so that text merely starting with P and a digit, such as "P25", does
    // not match.
    if (got >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' && isSignatureBlank(head[2])) {
        return JasFormat::Pnm;
    }
    return JasFormat::Unknown;
}

#include "image/jpeg2000/jas_tile_bound.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "image/core/pix_data_bound.h"
#include "image/jpeg2000/jas_big_endian.h"
#include "image/stream/pix_file.h"
#include "image/stream/pix_stream_reader.h"

namespace {

constexpr uint32_t kJp2CodeStreamBox = 0x6A703263;  // "jp2c"
constexpr uint32_t kJp2HeaderBox = 0x6A703268;      // "jp2h"
constexpr uint32_t kJp2PaletteBox = 0x70636C72;     // "pclr"
constexpr uint32_t kJp2BoxHeaderBytes = 8;
// A box length of 1 announces a 64-bit length after the type; 0 a box that
// runs to the end of the file.
constexpr uint32_t kJp2LongBoxLength = 1;
constexpr uint32_t kJp2BoxToEnd = 0;

constexpr uint16_t kStartOfCodeStream = 0xFF4F;
constexpr uint16_t kImageAndTileSize = 0xFF51;
// Lsiz up to and including Csiz; three bytes per component follow.
constexpr uint16_t kSizFixedBytes = 38;
constexpr uint32_t kSizComponentBytes = 3;

// Every tile has at least one tile-part, whose header is at least an SOT
// marker segment (12 bytes) and the SOD marker (2 bytes).
constexpr uint64_t kLeastTileBytes = 14;
// OpenJPEG 2.5 keeps each tile's coding parameters and marker index to the end of the decode (measured 8.8-8.9 KB).
constexpr uint64_t kTileStateBytes = 8800;
// And each of its components' coding parameters (measured 1.1 KB).
constexpr uint64_t kTileComponentStateBytes = 1100;
// Taken at any file size, since a real tile can be 20 bytes for 10 KB of state: 13,557 tiles of one component.
constexpr uint64_t kAlwaysAdmittedTileStateBytes = 128u << 20;
// Past that, every 128 bytes of tile state need one stored byte, as 1 MiB pays for the 128 MiB above.
constexpr uint64_t kMostTileStateBytesPerStoredByte = 128;

struct JasCodeStreamSpan {
    int64_t start = 0;
    int64_t end = 0;
};

struct JasJp2Box {
    uint32_t type = 0;
    int64_t contentStart = 0;
    // Where the box ends, at most at the end of what holds it.
    int64_t end = 0;
    // Whether the box stated a length past the end of what holds it.
    bool cut = false;
};

// Reads the header of the box at the reader's position, within a box or file
// ending at `limit`, and leaves the reader at its contents; false when it
// cannot be a box.
bool readJp2Box(PixStreamReader& reader, int64_t limit, JasJp2Box& box)
{
    const int64_t boxStart = reader.Position();
    uint64_t length = jasReadBigEndian32(reader);
    box.type = jasReadBigEndian32(reader);
    if (length == kJp2LongBoxLength) {
        length = static_cast<uint64_t>(jasReadBigEndian32(reader)) << 32;
        length |= jasReadBigEndian32(reader);
    } else if (length == kJp2BoxToEnd) {
        length = static_cast<uint64_t>(limit - boxStart);
    }
    box.contentStart = reader.Position();
    const uint64_t available = static_cast<uint64_t>(limit - boxStart);
    box.cut = length > available;
    box.end = boxStart + static_cast<int64_t>(box.cut ? available : length);
    return !reader.Failed() && length >= static_cast<uint64_t>(box.contentStart - boxStart);
}

// The colour channels of the palette in the JP2 header box whose contents
// the reader is at, which OpenJPEG spreads every index over; 0 without one.
uint32_t paletteChannels(PixStreamReader& reader, const JasJp2Box& header)
{
    JasJp2Box box;
    while (reader.Position() + kJp2BoxHeaderBytes <= header.end && readJp2Box(reader, header.end, box)) {
        if (box.type == kJp2PaletteBox) {
            jasReadBigEndian16(reader);  // entries
            const uint8_t channels = reader.ReadU8();
            return reader.Failed() ? 0 : channels;
        }
        if (box.cut || !reader.SeekTo(box.end)) {
            break;
        }
    }
    return 0;
}

// The contents of the JP2 file's code stream box, and the channels of the
// palette its header box holds; false when there is no code stream box.
bool findJp2CodeStream(PixStreamReader& reader, JasCodeStreamSpan& span, JasDeclaredStream& declared)
{
    const int64_t fileEnd = reader.Position() + reader.Remaining();
    JasJp2Box box;
    while (reader.Remaining() >= kJp2BoxHeaderBytes && readJp2Box(reader, fileEnd, box)) {
        if (box.type == kJp2CodeStreamBox) {
            span.start = box.contentStart;
            span.end = box.end;
            return true;
        }
        if (box.type == kJp2HeaderBox) {
            declared.paletteChannels = paletteChannels(reader, box);
        }
        if (box.cut || !reader.SeekTo(box.end)) {
            return false;
        }
    }
    return false;
}

struct JasComponentSteps {
    uint8_t across = 0;
    uint8_t down = 0;
};

struct JasTileGrid {
    uint64_t tiles = 0;
    uint32_t components = 0;
    uint32_t imageLeft = 0;
    uint32_t imageTop = 0;
    uint32_t imageRight = 0;
    uint32_t imageBottom = 0;
    uint32_t tileWidth = 0;
    uint32_t tileHeight = 0;
    uint32_t tilesLeft = 0;
    uint32_t tilesTop = 0;
    // Empty when the SIZ segment is too short to hold every component's.
    std::vector<JasComponentSteps> steps;
};

// Reads SOC and the SIZ segment and leaves the reader right after it.
bool readTileGrid(PixStreamReader& reader, JasTileGrid& grid)
{
    if (jasReadBigEndian16(reader) != kStartOfCodeStream || jasReadBigEndian16(reader) != kImageAndTileSize) {
        return false;
    }
    const uint16_t segmentBytes = jasReadBigEndian16(reader);
    jasReadBigEndian16(reader);  // capabilities
    grid.imageRight = jasReadBigEndian32(reader);
    grid.imageBottom = jasReadBigEndian32(reader);
    grid.imageLeft = jasReadBigEndian32(reader);
    grid.imageTop = jasReadBigEndian32(reader);
    grid.tileWidth = jasReadBigEndian32(reader);
    grid.tileHeight = jasReadBigEndian32(reader);
    grid.tilesLeft = jasReadBigEndian32(reader);
    grid.tilesTop = jasReadBigEndian32(reader);
    grid.components = jasReadBigEndian16(reader);
    if (reader.Failed() || segmentBytes < kSizFixedBytes || grid.tileWidth == 0 || grid.tileHeight == 0 ||
        grid.tilesLeft >= grid.imageRight || grid.tilesTop >= grid.imageBottom) {
        return false;
    }
    const uint64_t tilesAcross =
        (static_cast<uint64_t>(grid.imageRight - grid.tilesLeft) + grid.tileWidth - 1) / grid.tileWidth;
    const uint64_t tilesDown =
        (static_cast<uint64_t>(grid.imageBottom - grid.tilesTop) + grid.tileHeight - 1) / grid.tileHeight;
    grid.tiles = tilesAcross * tilesDown;
    uint32_t rest = segmentBytes - kSizFixedBytes;
    if (rest / kSizComponentBytes >= grid.components) {
        grid.steps.resize(grid.components);
        for (JasComponentSteps& steps : grid.steps) {
            reader.ReadU8();  // precision and sign
            steps.across = reader.ReadU8();
            steps.down = reader.ReadU8();
        }
        rest -= grid.components * kSizComponentBytes;
    }
    return reader.Skip(rest);
}

uint64_t ceilDivide(uint64_t value, uint64_t divisor)
{
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

bool stepsUsable(const JasTileGrid& grid)
{
    return !grid.steps.empty() && std::none_of(grid.steps.begin(), grid.steps.end(), [](JasComponentSteps steps) {
        return steps.across == 0 || steps.down == 0;
    });
}

// Every component's samples, as OpenJPEG sizes a component: the image's
// extent divided by the component's steps, rounding up at both ends; 0 when
// the steps or the extent make no sense, which OpenJPEG refuses.
uint64_t declaredSamples(const JasTileGrid& grid)
{
    if (!stepsUsable(grid) || grid.imageLeft >= grid.imageRight || grid.imageTop >= grid.imageBottom) {
        return 0;
    }
    uint64_t samples = 0;
    for (const JasComponentSteps& steps : grid.steps) {
        const uint64_t across = ceilDivide(grid.imageRight, steps.across) - ceilDivide(grid.imageLeft, steps.across);
        const uint64_t down = ceilDivide(grid.imageBottom, steps.down) - ceilDivide(grid.imageTop, steps.down);
        // Each side is below 2^32, so the product fits; the sum is kept from wrapping.
        samples += std::min(across * down, UINT64_MAX - samples);
    }
    return samples;
}

JasStreamVerdict weigh(PixStreamReader& reader, JasFormat format, JasDeclaredStream& declared)
{
    if (format == JasFormat::Jp2) {
        JasCodeStreamSpan span;
        if (!findJp2CodeStream(reader, span, declared) || !reader.SeekTo(span.start)) {
            return JasStreamVerdict::Fits;
        }
        reader.LimitTo(span.end);
    }
    declared.codeStreamBytes = static_cast<uint64_t>(reader.Remaining());
    JasTileGrid grid;
    if (!readTileGrid(reader, grid)) {
        return JasStreamVerdict::Fits;
    }
    declared.samples = declaredSamples(grid);
    const uint64_t stored = static_cast<uint64_t>(reader.Remaining());
    if (grid.tiles > stored / kLeastTileBytes) {
        return JasStreamVerdict::TooManyTiles;
    }
    // Bounded now: at most 2^31 / 14 tiles of at most 65535 components.
    const uint64_t state = grid.tiles * (kTileStateBytes + grid.components * kTileComponentStateBytes);
    declared.tileStateBytes = state;
    if (state > kAlwaysAdmittedTileStateBytes &&
        !pixStoredDataCanYield(state, static_cast<int64_t>(stored), kMostTileStateBytesPerStoredByte)) {
        return JasStreamVerdict::TooManyTiles;
    }
    return JasStreamVerdict::Fits;
}

}  // namespace

JasStreamVerdict jasWeighCodeStream(PixFile& stream, JasFormat format, JasDeclaredStream& declared)
{
    declared = JasDeclaredStream();
    const int32_t start = stream.Position();
    PixStreamReader reader(stream);
    const JasStreamVerdict verdict = weigh(reader, format, declared);
    stream.SeekTo(start, PixFile::kFromStart);
    return verdict;
}

JasStreamVerdict jasWeighCodeStream(PixFile& stream, JasFormat format)
{
    JasDeclaredStream declared;
    return jasWeighCodeStream(stream, format, declared);
}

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
constexpr uint32_t kJp2BoxHeaderBytes = 8;
// A box length of 1 announces a 64-bit length after the type; 0 a box that
// runs to the end of the file.
constexpr uint32_t kJp2LongBoxLength = 1;
constexpr uint32_t kJp2BoxToEnd = 0;

constexpr uint16_t kStartOfCodeStream = 0xFF4F;
constexpr uint16_t kImageAndTileSize = 0xFF51;
constexpr uint16_t kCodingStyleDefault = 0xFF52;
constexpr uint16_t kCodingStyleComponent = 0xFF53;
constexpr uint16_t kStartOfTile = 0xFF90;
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
// Every packet takes at least a byte (an empty one is a one-byte header), so
// a stream holds fewer packets than bytes; OpenJPEG walks every packet of
// every layer, stored or not. The count below is the fewest packets the
// tiles can have, and the margin leaves room for any stream that decodes.
constexpr uint64_t kMostPacketsPerStoredByte = 8;

struct JasCodeStreamSpan {
    int64_t start = 0;
    int64_t end = 0;
};

// The contents of the JP2 file's code stream box; false when there is none.
bool findJp2CodeStream(PixStreamReader& reader, JasCodeStreamSpan& span)
{
    const int64_t fileEnd = reader.Position() + reader.Remaining();
    while (reader.Remaining() >= kJp2BoxHeaderBytes) {
        const int64_t boxStart = reader.Position();
        uint64_t length = jasReadBigEndian32(reader);
        const uint32_t type = jasReadBigEndian32(reader);
        if (length == kJp2LongBoxLength) {
            length = static_cast<uint64_t>(jasReadBigEndian32(reader)) << 32;
            length |= jasReadBigEndian32(reader);
        } else if (length == kJp2BoxToEnd) {
            length = static_cast<uint64_t>(fileEnd - boxStart);
        }
        const uint64_t headerBytes = static_cast<uint64_t>(reader.Position() - boxStart);
        if (reader.Failed() || length < headerBytes) {
            return false;
        }
        const uint64_t available = static_cast<uint64_t>(fileEnd - boxStart);
        if (type == kJp2CodeStreamBox) {
            span.start = reader.Position();
            span.end = boxStart + static_cast<int64_t>(length < available ? length : available);
            return true;
        }
        if (length > available || !reader.SeekTo(boxStart + static_cast<int64_t>(length))) {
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
    uint64_t tilesAcross = 0;
    uint64_t tilesDown = 0;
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
    grid.tilesAcross = (static_cast<uint64_t>(grid.imageRight - grid.tilesLeft) + grid.tileWidth - 1) / grid.tileWidth;
    grid.tilesDown = (static_cast<uint64_t>(grid.imageBottom - grid.tilesTop) + grid.tileHeight - 1) / grid.tileHeight;
    grid.tiles = grid.tilesAcross * grid.tilesDown;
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

// The main header's coding style: its layers, and the decomposition levels
// of each component (COD's, or the component's own COC).
struct JasCodingStyle {
    uint32_t layers = 0;
    uint32_t levels = 0;
    std::vector<int32_t> componentLevels;
};

// Reads the marker segments after SIZ up to the first tile-part; false when
// they end otherwise or hold no COD.
bool readMainCodingStyle(PixStreamReader& reader, const JasTileGrid& grid, JasCodingStyle& style)
{
    style.componentLevels.assign(grid.components, -1);
    for (;;) {
        const uint16_t marker = jasReadBigEndian16(reader);
        if (reader.Failed() || (marker >> 8) != 0xFF) {
            return false;
        }
        if (marker == kStartOfTile) {
            return style.layers != 0;
        }
        const int64_t segmentStart = reader.Position();
        const uint16_t segmentBytes = jasReadBigEndian16(reader);
        if (marker == kCodingStyleDefault) {
            reader.ReadU8();  // Scod
            reader.ReadU8();  // progression order
            style.layers = jasReadBigEndian16(reader);
            reader.ReadU8();  // multiple component transform
            style.levels = reader.ReadU8();
        } else if (marker == kCodingStyleComponent) {
            const uint32_t component = grid.components < 257 ? reader.ReadU8() : jasReadBigEndian16(reader);
            reader.ReadU8();  // Scoc
            const uint8_t levels = reader.ReadU8();
            if (component < grid.components) {
                style.componentLevels[component] = levels;
            }
        }
        if (reader.Failed() || segmentBytes < 2 || !reader.SeekTo(segmentStart + segmentBytes)) {
            return false;
        }
    }
}

uint32_t floorLog2(uint64_t value)
{
    uint32_t bits = 0;
    while (value > 1) {
        value >>= 1;
        ++bits;
    }
    return bits;
}

// Resolution levels of one tile-component that cannot be empty: level r of
// N has at least floor(side / 2^(N - r)) samples along each side.
uint64_t certainResolutions(uint64_t tileWidth, uint64_t tileHeight, JasComponentSteps steps, uint32_t levels)
{
    const uint64_t width = tileWidth / steps.across;
    const uint64_t height = tileHeight / steps.down;
    if (width == 0 || height == 0) {
        return 0;
    }
    return std::min(levels, floorLog2(std::min(width, height))) + 1;
}

struct JasTileSpan {
    uint64_t side;
    uint64_t count;
};

// The tiles' sides along one axis: the first and last may be cut by the
// image's edges, the ones between are whole.
std::vector<JasTileSpan> tileSpans(uint32_t imageStart, uint32_t imageEnd, uint32_t tilesStart, uint32_t tileSide,
                                   uint64_t count)
{
    const auto side = [](uint64_t start, uint64_t end) { return end > start ? end - start : 0; };
    const uint64_t firstEnd = std::min<uint64_t>(static_cast<uint64_t>(tilesStart) + tileSide, imageEnd);
    std::vector<JasTileSpan> spans = {{side(std::max(tilesStart, imageStart), firstEnd), 1}};
    if (count >= 2) {
        spans.push_back({side(static_cast<uint64_t>(tilesStart) + (count - 1) * tileSide, imageEnd), 1});
    }
    if (count >= 3) {
        spans.push_back({tileSide, count - 2});
    }
    return spans;
}

// Whether the fewest packets the tiles can hold stay within `most`.
bool packetsWithin(const JasTileGrid& grid, const JasCodingStyle& style, uint64_t most)
{
    uint64_t packets = 0;
    for (const JasTileSpan& column :
         tileSpans(grid.imageLeft, grid.imageRight, grid.tilesLeft, grid.tileWidth, grid.tilesAcross)) {
        for (const JasTileSpan& row :
             tileSpans(grid.imageTop, grid.imageBottom, grid.tilesTop, grid.tileHeight, grid.tilesDown)) {
            uint64_t resolutions = 0;
            for (uint32_t c = 0; c < grid.components; ++c) {
                const int32_t own = style.componentLevels[c];
                const uint32_t levels = own >= 0 ? static_cast<uint32_t>(own) : style.levels;
                resolutions += certainResolutions(column.side, row.side, grid.steps[c], levels);
            }
            // The tile state above bounds tiles x components to some 2^28; with 32 levels and 65535 layers, far below 2^64.
            packets += column.count * row.count * resolutions * style.layers;
            if (packets > most) {
                return false;
            }
        }
    }
    return true;
}

bool stepsUsable(const JasTileGrid& grid)
{
    return !grid.steps.empty() && std::none_of(grid.steps.begin(), grid.steps.end(), [](JasComponentSteps steps) {
        return steps.across == 0 || steps.down == 0;
    });
}

JasStreamVerdict weigh(PixStreamReader& reader, JasFormat format)
{
    if (format == JasFormat::Jp2) {
        JasCodeStreamSpan span;
        if (!findJp2CodeStream(reader, span) || !reader.SeekTo(span.start)) {
            return JasStreamVerdict::Fits;
        }
        reader.LimitTo(span.end);
    }
    JasTileGrid grid;
    if (!readTileGrid(reader, grid)) {
        return JasStreamVerdict::Fits;
    }
    const uint64_t stored = static_cast<uint64_t>(reader.Remaining());
    if (grid.tiles > stored / kLeastTileBytes) {
        return JasStreamVerdict::TooManyTiles;
    }
    // Bounded now: at most 2^31 / 14 tiles of at most 65535 components.
    const uint64_t state = grid.tiles * (kTileStateBytes + grid.components * kTileComponentStateBytes);
    if (state > kAlwaysAdmittedTileStateBytes &&
        !pixStoredDataCanYield(state, static_cast<int64_t>(stored), kMostTileStateBytesPerStoredByte)) {
        return JasStreamVerdict::TooManyTiles;
    }
    JasCodingStyle style;
    if (!stepsUsable(grid) || !readMainCodingStyle(reader, grid, style)) {
        return JasStreamVerdict::Fits;
    }
    return packetsWithin(grid, style, stored * kMostPacketsPerStoredByte) ? JasStreamVerdict::Fits
                                                                         : JasStreamVerdict::TooManyPackets;
}

}  // namespace

JasStreamVerdict jasWeighCodeStream(PixFile& stream, JasFormat format)
{
    const int32_t start = stream.Position();
    PixStreamReader reader(stream);
    const JasStreamVerdict verdict = weigh(reader, format);
    stream.SeekTo(start, PixFile::kFromStart);
    return verdict;
}

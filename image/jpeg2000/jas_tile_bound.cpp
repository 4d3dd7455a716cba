#include "image/jpeg2000/jas_tile_bound.h"

#include <cstdint>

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
// Lsiz up to and including Csiz; three bytes per component follow.
constexpr uint16_t kSizFixedBytes = 38;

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

struct JasTileGrid {
    uint64_t tiles = 0;
    uint32_t components = 0;
};

// Reads SOC and the SIZ segment and leaves the reader right after it.
bool readTileGrid(PixStreamReader& reader, JasTileGrid& grid)
{
    if (jasReadBigEndian16(reader) != kStartOfCodeStream || jasReadBigEndian16(reader) != kImageAndTileSize) {
        return false;
    }
    const uint16_t segmentBytes = jasReadBigEndian16(reader);
    jasReadBigEndian16(reader);  // capabilities
    const uint32_t imageRight = jasReadBigEndian32(reader);
    const uint32_t imageBottom = jasReadBigEndian32(reader);
    jasReadBigEndian32(reader);  // image left
    jasReadBigEndian32(reader);  // image top
    const uint32_t tileWidth = jasReadBigEndian32(reader);
    const uint32_t tileHeight = jasReadBigEndian32(reader);
    const uint32_t tilesLeft = jasReadBigEndian32(reader);
    const uint32_t tilesTop = jasReadBigEndian32(reader);
    grid.components = jasReadBigEndian16(reader);
    if (reader.Failed() || segmentBytes < kSizFixedBytes || tileWidth == 0 || tileHeight == 0 ||
        tilesLeft >= imageRight || tilesTop >= imageBottom) {
        return false;
    }
    const uint64_t across = (static_cast<uint64_t>(imageRight - tilesLeft) + tileWidth - 1) / tileWidth;
    const uint64_t down = (static_cast<uint64_t>(imageBottom - tilesTop) + tileHeight - 1) / tileHeight;
    grid.tiles = across * down;
    return reader.Skip(segmentBytes - kSizFixedBytes);
}

bool tilesFit(PixStreamReader& reader, JasFormat format)
{
    if (format == JasFormat::Jp2) {
        JasCodeStreamSpan span;
        if (!findJp2CodeStream(reader, span) || !reader.SeekTo(span.start)) {
            return true;
        }
        reader.LimitTo(span.end);
    }
    JasTileGrid grid;
    if (!readTileGrid(reader, grid)) {
        return true;
    }
    const uint64_t stored = static_cast<uint64_t>(reader.Remaining());
    if (grid.tiles > stored / kLeastTileBytes) {
        return false;
    }
    // Bounded now: at most 2^31 / 14 tiles of at most 65535 components.
    const uint64_t state = grid.tiles * (kTileStateBytes + grid.components * kTileComponentStateBytes);
    return state <= kAlwaysAdmittedTileStateBytes ||
           pixStoredDataCanYield(state, static_cast<int64_t>(stored), kMostTileStateBytesPerStoredByte);
}

}  // namespace

bool jasTilesFitStream(PixFile& stream, JasFormat format)
{
    const int32_t start = stream.Position();
    PixStreamReader reader(stream);
    const bool fits = tilesFit(reader, format);
    stream.SeekTo(start, PixFile::kFromStart);
    return fits;
}

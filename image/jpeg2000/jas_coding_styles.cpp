/*
 * Collects layer counts and decomposition levels from a JPEG 2000 code stream by reading its
 * headers without decoding any data. readMainHeader comes first and leaves the reader at the first
 * tile-part, where readTilePartHeaders takes over. Both pass through readHeaderSegments, which
 * gives the coding style segments to applySegment to store in the main style or a tile's own. The
 * layers and levels queries then look in the tile's style and fall back to the main one.
 */
#include "image/jpeg2000/jas_coding_styles.h"

#include "image/jpeg2000/jas_big_endian.h"
#include "image/stream/pix_stream_reader.h"

namespace {

constexpr uint16_t kCodingStyleDefault = 0xFF52;
constexpr uint16_t kCodingStyleComponent = 0xFF53;
constexpr uint16_t kStartOfTile = 0xFF90;
constexpr uint16_t kStartOfData = 0xFF93;
// Lsot is always 10: Isot, Psot, TPsot and TNsot.
constexpr uint16_t kTilePartSegmentBytes = 10;
// A COC names its component in one byte when there are fewer than 257.
constexpr uint32_t kMostComponentsNamedInOneByte = 256;

}  // namespace

JasCodingStyles::JasCodingStyles(uint32_t components) : components_(components)
{
}

void JasCodingStyles::applySegment(PixStreamReader& reader, uint16_t marker, Style& style) const
{
    if (marker == kCodingStyleDefault) {
        reader.ReadU8();  // Scod
        reader.ReadU8();  // progression order
        const uint16_t layers = jasReadBigEndian16(reader);
        reader.ReadU8();  // multiple component transform
        const uint8_t levels = reader.ReadU8();
        // The values are stored only once the whole segment has been read, so a truncated one
        // leaves the style unchanged. Clearing the component levels makes this COD override the
        // COCs before it.
        if (!reader.Failed()) {
            style.codingStyleSet = true;
            style.layers = layers;
            style.levels = levels;
            style.componentLevels.clear();
        }
        return;
    }
    // The width of the index depends on the component count: with 256 components it is one byte,
    // with 257 it is two. A wrong width would shift the levels byte that follows.
    const uint32_t component =
        components_ > kMostComponentsNamedInOneByte ? jasReadBigEndian16(reader) : reader.ReadU8();
    reader.ReadU8();  // Scoc
    const uint8_t levels = reader.ReadU8();
    if (reader.Failed() || component >= components_) {
        return;
    }
    if (style.componentLevels.empty()) {
        // The list is made at the first COC, with -1 for components that still follow the COD.
        style.componentLevels.assign(components_, -1);
    }
    style.componentLevels[component] = levels;
}

template <typename Apply>
bool JasCodingStyles::readHeaderSegments(PixStreamReader& reader, uint16_t last, const Apply& apply) const
{
    for (;;) {
        const uint16_t marker = jasReadBigEndian16(reader);
        if (reader.Failed() || (marker >> 8) != 0xFF) {
            return false;
        }
        if (marker == last) {
            return true;
        }
        // A segment's length counts its own two bytes but not the marker, so the end is measured
        // from here. A length of 12 leaves a body of 10, and less than 2 is invalid.
        const int64_t segmentStart = reader.Position();
        const uint16_t segmentBytes = jasReadBigEndian16(reader);
        if (reader.Failed() || segmentBytes < 2 || !reader.Fits(segmentBytes - 2u)) {
            return false;
        }
        if (marker == kCodingStyleDefault || marker == kCodingStyleComponent) {
            // The segment is read only within its stated length.
            PixStreamReader segment(reader.Stream());
            segment.SeekTo(reader.Position());
            segment.LimitTo(segmentStart + segmentBytes);
            apply(segment, marker);
        }
        // Moves to the stated end whatever was read of the segment, which also steps over the
        // kinds not used here.
        if (!reader.SeekTo(segmentStart + segmentBytes)) {
            return false;
        }
    }
}

bool JasCodingStyles::readMainHeader(PixStreamReader& reader)
{
    const bool read = readHeaderSegments(
        reader, kStartOfTile, [this](PixStreamReader& segment, uint16_t marker) { applySegment(segment, marker, main_); });
    // The SOT marker has been consumed by now; going back its two bytes lets readTilePart check it
    // again as the start of the first tile-part.
    return read && main_.codingStyleSet && reader.SeekTo(reader.Position() - 2);
}

bool JasCodingStyles::readTilePart(PixStreamReader& reader, uint64_t tiles, int64_t& next)
{
    const int64_t start = reader.Position();
    if (jasReadBigEndian16(reader) != kStartOfTile || jasReadBigEndian16(reader) != kTilePartSegmentBytes) {
        return false;
    }
    const uint16_t tile = jasReadBigEndian16(reader);
    const uint32_t tilePartBytes = jasReadBigEndian32(reader);
    reader.ReadU8();  // TPsot
    reader.ReadU8();  // TNsot
    if (reader.Failed() || tile >= tiles) {
        return false;
    }
    const bool read = readHeaderSegments(reader, kStartOfData, [this, tile](PixStreamReader& segment, uint16_t marker) {
        // The tile's entry is created here, on its first COD or COC, so tiles without one take no
        // memory.
        applySegment(segment, marker, tiles_[tile]);
    });
    if (!read) {
        return false;
    }
    // A Psot of 0 marks the last tile-part, which runs to the EOC.
    if (tilePartBytes == 0) {
        next = 0;
        return true;
    }
    // Psot counts from the first byte of the SOT marker: a tile-part at 1000 with Psot 500 is
    // followed by one at 1500. An end inside the header just read is refused, as the walk could
    // otherwise turn back.
    next = start + tilePartBytes;
    return next >= reader.Position();
}

void JasCodingStyles::readTilePartHeaders(PixStreamReader& reader, uint64_t tiles)
{
    // Each tile-part ends past its own header, so the walk only goes forward.
    int64_t next = reader.Position();
    // The order matters: the seek uses the old offset, readTilePart replaces it, and only then is
    // it tested for the 0 that marks the last tile-part. At the EOC the SOT check fails and ends
    // the walk.
    while (reader.SeekTo(next) && readTilePart(reader, tiles, next) && next != 0) {
    }
}

const JasCodingStyles::Style* JasCodingStyles::tileStyle(uint64_t tile) const
{
    const auto found = tiles_.find(tile);
    return found == tiles_.end() ? nullptr : &found->second;
}

uint32_t JasCodingStyles::layers(uint64_t tile) const
{
    const Style* own = tileStyle(tile);
    // A tile that has only COC segments has a style but no layer count, so codingStyleSet decides
    // whether the main header's count applies.
    return own != nullptr && own->codingStyleSet ? own->layers : main_.layers;
}

// The most specific setting wins: the tile's COC, the tile's COD, the main header's COC, then its
// COD. A tile's COD therefore overrides a main COC. The component must be below the count given to
// the constructor, as it indexes the lists directly.
uint32_t JasCodingStyles::levels(uint64_t tile, uint32_t component) const
{
    const Style* own = tileStyle(tile);
    if (own != nullptr) {
        if (!own->componentLevels.empty() && own->componentLevels[component] >= 0) {
            return static_cast<uint32_t>(own->componentLevels[component]);
        }
        if (own->codingStyleSet) {
            return own->levels;
        }
    }
    if (!main_.componentLevels.empty() && main_.componentLevels[component] >= 0) {
        return static_cast<uint32_t>(main_.componentLevels[component]);
    }
    return main_.levels;
}

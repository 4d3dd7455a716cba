/*
 * Reads patterns from the document into a growing list owned by the reader. For each pattern the
 * header, name and optional palette come first, then the channel list, whose written channels are
 * decoded one after another into the reader's shared decode buffer, and last the conversion of
 * those planes into the pattern's own pixels. The conversion has to follow directly, because the
 * next pattern decodes into the same buffer. A pattern counts as part of the list only once all of
 * this has succeeded.
 */
#include "image/psd/psd_patterns.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/psd/psd_channel_data.h"
#include "image/psd/psd_colour.h"
#include "image/psd/psd_descriptor.h"

namespace {

constexpr int32_t kPatternVersion = 1;
// What readChannelList takes between a record's length field and its samples: a 4-byte value, 18
// skipped bytes and 1 compression byte. The stored length includes them, so a length of 123 means
// 100 bytes of data.
constexpr int32_t kChannelHeaderBytes = 23;
// A channel record needs at least this much of the pattern to follow.
constexpr int64_t kSmallestChannelRecord = 13;
constexpr int32_t kPaletteEntries = 256;

// Gives the number of planes the decode buffer is sized for, which is also the most that
// convertPattern passes on as available. Bitmap and indexed patterns take the default of 1.
int32_t planesOf(int32_t mode)
{
    switch (mode) {
    case psd_mode_greyscale:
    case psd_mode_duotone:
        return 2;
    case psd_mode_rgb:
    case psd_mode_multichannel:
    case psd_mode_lab:
        return 4;
    case psd_mode_cmyk:
        return 5;
    default:
        return 1;
    }
}

// Makes room for one more record, with capacities of 4, 8, 16 and so on. When the allocation
// fails, the old list is left untouched. Growing moves the records, so a pointer to one must not
// be kept across this call.
bool growPatternList(psd_reader* reader)
{
    if (reader->pattern_count < reader->pattern_capacity) {
        return true;
    }
    const int32_t capacity = std::max(4, 2 * reader->pattern_capacity);
    void* grown = psd_calloc(static_cast<size_t>(capacity), sizeof(psd_pattern));
    if (grown == nullptr) {
        return false;
    }
    if (reader->patterns != nullptr) {
        std::memcpy(grown, reader->patterns, static_cast<size_t>(reader->pattern_count) * sizeof(psd_pattern));
    }
    // Only the old array goes. The names and pixels its records point to now belong to the copies.
    std::free(reader->patterns);
    reader->patterns = static_cast<psd_pattern*>(grown);
    reader->pattern_capacity = capacity;
    return true;
}

// The state of one pattern while it is read, passed from step to step. It starts zero-filled, and
// a planeSize of 0 means that the decode buffer has not been sized for this pattern yet.
struct PatternRead {
    psd_reader* reader;
    psd_pattern* pattern;
    int32_t start;
    int32_t length;
    psd_argb palette[kPaletteEntries];
    bool hasPalette;
    int32_t pixelDepth;
    int64_t planeSize;
    int32_t planes;

    // Bytes of the pattern still unread, summed in 64 bits so that a large length cannot overflow.
    // With start 1000, length 500 and 1490 bytes consumed, 10 are left, too few for another
    // channel record.
    int64_t Left() const { return static_cast<int64_t>(start) + length - reader->consumed; }
};

psd_status decodeWrittenChannel(PatternRead& read, int32_t dataLength, uint8_t compression)
{
    psd_reader* reader = read.reader;
    psd_pattern* pattern = read.pattern;
    if (read.planeSize == 0) {
        read.planeSize = psd_plane_bytes(pattern->width, pattern->height, reader->depth);
        read.planes = planesOf(pattern->image_mode);
        // The total is held within int32_t, which also lets convertPattern narrow the plane size
        // without loss.
        if (read.planeSize * read.planes > INT32_MAX ||
            !psd_grow_decode_buffer(reader, read.planeSize * read.planes,
                                    2 * static_cast<int64_t>(reader->decode_capacity))) {
            return psd_status_malloc_failed;
        }
    }
    // Tested before the buffer grows, so a damaged length cannot ask for more memory than the
    // document has bytes left.
    if (dataLength > psd_bytes_left(reader)) {
        return psd_status_short_data;
    }
    if (!psd_grow_compressed_buffer(reader, dataLength, 2 * static_cast<int64_t>(reader->compressed_capacity))) {
        return psd_status_malloc_failed;
    }
    if (dataLength > 0 && psd_read_bytes(reader, reader->compressed_buffer, dataLength) != dataLength) {
        return psd_status_short_data;
    }
    if (compression > psd_compression_zip_predicted) {
        return psd_status_unknown_compression;
    }
    // Channels beyond the planes the buffer was sized for are read and dropped.
    if (pattern->decoded_channels < read.planes && read.planeSize > 0 && dataLength > 0) {
        // Planes lie end to end: with a plane size of 100, the third decoded channel starts at
        // byte 200.
        uint8_t* slot = reader->decode_buffer + pattern->decoded_channels * read.planeSize;
        const int32_t sampleBytes = reader->depth == 16 ? 2 : 1;
        const int64_t zipSize = static_cast<int64_t>(pattern->width) * pattern->height * sampleBytes;
        // The zip kinds are held to the bytes of width times height samples, 200 for a 10 by 10
        // pattern at 16 bits, or to the plane if that is smaller. The other kinds may fill the
        // whole plane.
        const int64_t outLength =
            compression >= psd_compression_zip ? std::min(zipSize, read.planeSize) : read.planeSize;
        const psd_status status =
            psd_decode_channel(compression, reader->compressed_buffer, static_cast<size_t>(dataLength), pattern->height,
                               psd_row_samples(pattern->width, reader->depth), reader->depth, slot,
                               static_cast<size_t>(std::max<int64_t>(outLength, 0)));
        if (status != psd_status_done) {
            return status;
        }
    }
    // Dropped channels are counted too, so the count can exceed read.planes; convertPattern caps
    // it before using the planes.
    ++pattern->decoded_channels;
    return psd_status_done;
}

psd_status readChannelList(PatternRead& read)
{
    psd_reader* reader = read.reader;
    psd_pattern* pattern = read.pattern;
    pattern->vma_version = psd_read_i32(reader);
    psd_read_i32(reader);
    pattern->rect_top = static_cast<uint16_t>(psd_read_i32(reader));
    pattern->rect_left = static_cast<uint16_t>(psd_read_i32(reader));
    pattern->rect_bottom = static_cast<uint16_t>(psd_read_i32(reader));
    pattern->rect_right = static_cast<uint16_t>(psd_read_i32(reader));
    const int32_t count = psd_read_i32(reader);
    read.pixelDepth = count;
    bool firstWritten = true;
    for (int32_t i = 0; psd_more_items(reader, i, count); ++i) {
        const bool written = (psd_read_i32(reader) & 0xFF) == 1;
        const int32_t dataLength = static_cast<int32_t>(
            std::max<int64_t>(static_cast<int64_t>(psd_read_i32(reader)) - kChannelHeaderBytes, INT32_MIN));
        // A record with a stored length of 0 gives -23 here: it has no header or samples, so the
        // next record follows its length field directly.
        if (dataLength < 0) {
            if (read.Left() < kSmallestChannelRecord) {
                break;
            }
            continue;
        }
        const int32_t value = psd_read_i32(reader);
        // The value of the first written channel replaces the count set above, and later channels
        // do not change it. convertPattern tests it for bitmap patterns.
        if (written && firstWritten) {
            read.pixelDepth = value;
            firstWritten = false;
        }
        psd_skip_bytes(reader, 18);
        const uint8_t compression = psd_read_u8(reader);
        if (written) {
            const psd_status status = decodeWrittenChannel(read, dataLength, compression);
            if (status != psd_status_done) {
                return status;
            }
        } else {
            psd_skip_bytes(reader, dataLength);
        }
        // Too few bytes for another record end the list, even when the count promises more.
        if (read.Left() < kSmallestChannelRecord) {
            break;
        }
    }
    return psd_status_done;
}

psd_status convertPattern(PatternRead& read)
{
    psd_reader* reader = read.reader;
    psd_pattern* pattern = read.pattern;
    // A pattern without area is kept in the list with null pixels and is not an error.
    if (pattern->width <= 0 || pattern->height <= 0) {
        return psd_status_done;
    }
    const size_t pixels = static_cast<size_t>(pattern->width) * static_cast<size_t>(pattern->height);
    pattern->pixels = static_cast<psd_argb*>(psd_calloc(pixels, sizeof(psd_argb)));
    if (pattern->pixels == nullptr) {
        return psd_status_malloc_failed;
    }
    // With no written channel read.planes is still 0, so nothing left in the buffer by an earlier
    // pattern is offered as available.
    const int32_t available = std::min(pattern->decoded_channels, read.planes);
    const int32_t mode = pattern->image_mode;
    int32_t depth = reader->depth;
    // A bitmap pattern is converted at depth 1 whatever the document's depth. Here and in the two
    // tests below, a combination that cannot be converted still answers done, so that the rest of
    // the document can be read.
    if (mode == psd_mode_bitmap) {
        if (read.pixelDepth != 1) {
            return psd_status_done;
        }
        depth = 1;
    }
    if (mode == psd_mode_indexed && depth != 8) {
        return psd_status_done;
    }
    if (!psd_has_converter(mode, depth)) {
        return psd_status_done;
    }
    const psd_planes planes =
        psd_consecutive_planes(mode, reader->decode_buffer, static_cast<int32_t>(read.planeSize), available,
                               pattern->decoded_channels, pattern->width, pattern->height, depth);
    psd_palette palette{};
    // Points into the PatternRead, which lives on the stack of psd_read_pattern, so this palette
    // serves only for the call below.
    palette.colours = read.palette;
    palette.count = read.hasPalette ? kPaletteEntries : 0;
    palette.in_use = -1;
    palette.transparent = -1;
    return psd_convert_planes(planes, mode, palette, pattern->pixels);
}

psd_status readPatternBody(PatternRead& read)
{
    psd_reader* reader = read.reader;
    psd_pattern* pattern = read.pattern;
    pattern->image_mode = psd_read_i32(reader);
    if (pattern->image_mode < 0 || pattern->image_mode == 5 || pattern->image_mode == 6 || pattern->image_mode > 9) {
        return psd_status_unsupported_colour_mode;
    }
    // Height comes before width. The cast makes a stored size above 32767 negative: 40000 becomes
    // -25536.
    pattern->height = static_cast<int16_t>(psd_read_u16(reader));
    pattern->width = static_cast<int16_t>(psd_read_u16(reader));
    if (!psd_read_unicode_units(reader, &pattern->name_length, &pattern->name)) {
        return psd_status_malloc_failed;
    }
    const uint8_t identifierLength = psd_read_u8(reader);
    psd_read_bytes(reader, pattern->identifier, identifierLength);
    if (pattern->image_mode == psd_mode_indexed) {
        uint8_t triples[kPaletteEntries * 3] = {};
        psd_read_bytes(reader, triples, sizeof triples);
        for (int32_t i = 0; i < kPaletteEntries; ++i) {
            // Here the three components of an entry lie side by side, unlike in the document's
            // colour table: entry 2 takes bytes 6, 7 and 8.
            read.palette[i] = psd_make_argb(255, triples[3 * i], triples[3 * i + 1], triples[3 * i + 2]);
        }
        read.hasPalette = true;
    }
    const psd_status status = readChannelList(read);
    if (status != psd_status_done) {
        return status;
    }
    return convertPattern(read);
}

// Frees what a record points to but not the record, which is part of the list's array.
void releasePattern(psd_pattern* pattern)
{
    std::free(pattern->name);
    std::free(pattern->pixels);
    pattern->name = nullptr;
    pattern->pixels = nullptr;
}

}  // namespace

psd_status psd_read_pattern(psd_reader* reader)
{
    int32_t length = psd_read_i32(reader);
    // Rounds up to a multiple of four, so 101 becomes 104 and 100 stays. The upper bound keeps the
    // addition from overflowing.
    if (length > 0 && length <= INT32_MAX - 3) {
        length = (length + 3) & ~3;
    }
    // Taken after the length field and before the version, since the length counts from here.
    const int32_t start = reader->consumed;
    if (psd_read_i32(reader) != kPatternVersion) {
        return psd_status_pattern_version;
    }
    if (!growPatternList(reader)) {
        return psd_status_malloc_failed;
    }
    // The slot lies just past the counted records and is cleared because a failed pattern may have
    // used it before.
    psd_pattern* pattern = &reader->patterns[reader->pattern_count];
    std::memset(pattern, 0, sizeof *pattern);
    PatternRead read{};
    read.reader = reader;
    read.pattern = pattern;
    read.start = start;
    read.length = length;
    const psd_status status = readPatternBody(read);
    if (status != psd_status_done) {
        // The count has not gone up yet, so psd_pattern_list_release would not reach this record;
        // its buffers have to be freed here.
        releasePattern(pattern);
        return status;
    }
    ++reader->pattern_count;
    // The channel list can stop early, so the position is set from the stored length, not from
    // what was read.
    psd_skip_to(reader, start, length);
    return psd_status_done;
}

void psd_pattern_list_release(psd_reader* reader)
{
    if (reader->patterns != nullptr) {
        for (int32_t i = 0; i < reader->pattern_count; ++i) {
            releasePattern(&reader->patterns[i]);
        }
    }
    std::free(reader->patterns);
    reader->patterns = nullptr;
    reader->pattern_count = 0;
    reader->pattern_capacity = 0;
}

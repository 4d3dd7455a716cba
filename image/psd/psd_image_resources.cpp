/*
 * Reads the image resources section of a PSD into the fields of the reader.
 * psd_read_image_resources walks the "8BIM" blocks and passes each one that has data to
 * readResource, which picks a handler by number. A handler may stop short of the block's end,
 * because the walk then moves to the end by itself. The three resources on alpha channels fill one
 * shared table, sized by whichever comes first. Buffers for names, groups and thumbnails stay with
 * the reader, while the temporary ones are freed here.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_reader.h"

namespace {

// Stands for both the angle and the altitude until resource 1037 or 1049 brings the document's own
// value.
constexpr int32_t kDefaultGlobalLight = 30;
// Six 32-bit fields and two 16-bit ones: 6 * 4 + 2 * 2 = 28.
constexpr int32_t kThumbnailHeaderBytes = 28;

enum ResourceId : uint16_t {
    kResolution = 1005,
    kAlphaNames = 1006,
    kDisplayInfo = 1007,
    kCaption = 1008,
    kTargetLayer = 1024,
    kLayerGroups = 1026,
    kThumbnailOld = 1033,
    kRightsMarked = 1034,
    kThumbnail = 1036,
    kGlobalAngle = 1037,
    kEffectsVisible = 1042,
    kUnicodeAlphaNames = 1045,
    kIndexedColourCount = 1046,
    kTransparentIndex = 1047,
    kGlobalAltitude = 1049,
    kAlphaIdentifiers = 1053,
    kVersionInfo = 1057,
};

uint32_t bigEndian32(const uint8_t* bytes)
{
    // Each byte is widened to unsigned before its shift: a plain byte would be promoted to int,
    // and 128 or more shifted by 24 would run into the sign bit.
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

// Each name: a length byte and that many bytes.
int32_t countPascalNames(const uint8_t* data, int32_t size)
{
    int32_t count = 0;
    int64_t position = 0;
    // A single byte at the end is taken for padding, not a name. With the bytes 2, 'a', 'b', 0 the
    // position goes from 0 to 3, the test 3 + 1 < 4 fails, and the count is 1. An empty name
    // elsewhere still counts and moves on by one byte.
    while (position + 1 < size) {
        ++count;
        position += data[position] + 1;
    }
    return count;
}

// Each name: a 32-bit count of UTF-16 units, then the units.
int32_t countUnicodeNames(const uint8_t* data, int32_t size)
{
    int32_t count = 0;
    int64_t position = 0;
    while (position < size) {
        ++count;
        if (position + 4 > size) {
            break;
        }
        // The sum is done in 64 bits, so even the largest stated count carries the position past
        // size and ends the loop instead of wrapping round.
        position += 4 + 2 * static_cast<int64_t>(bigEndian32(data + position));
    }
    return count;
}

// The first of resources 1006, 1045 and 1053 to arrive sizes the table.
psd_status ensureAlphaTable(psd_reader* reader, int32_t count)
{
    // A table already made keeps its size; later resources only fill in its entries.
    if (reader->alpha_channel_count != 0) {
        return psd_status_done;
    }
    // The count is kept in an int16_t, so it is capped at 32767 before the cast below.
    count = std::min<int32_t>(count, INT16_MAX);
    // Without names no table is made, which leaves a later resource free to size it.
    if (count <= 0) {
        return psd_status_done;
    }
    reader->alpha_channels = static_cast<psd_alpha_channel*>(psd_calloc(count, sizeof(psd_alpha_channel)));
    if (reader->alpha_channels == nullptr) {
        return psd_status_malloc_failed;
    }
    reader->alpha_channel_count = static_cast<int16_t>(count);
    // What the alpha channels do not take is colour: 4 channels with 1 alpha name leave 3.
    reader->colour_channels = static_cast<int16_t>(reader->channels - count);
    return psd_status_done;
}

// Reads a whole resource of names into a temporary buffer.
uint8_t* readWhole(psd_reader* reader, int32_t size)
{
    // The caller frees the buffer. Null means the allocation failed.
    auto* data = static_cast<uint8_t*>(psd_calloc_from_file(reader, size, 1));
    if (data != nullptr) {
        psd_read_bytes(reader, data, size);
    }
    return data;
}

// Goes over the data twice: once to count the names for the table, once to copy them into it.
psd_status readAlphaNames(psd_reader* reader, int32_t size)
{
    uint8_t* data = readWhole(reader, size);
    if (data == nullptr) {
        return psd_status_malloc_failed;
    }
    psd_status status = ensureAlphaTable(reader, countPascalNames(data, size));
    int64_t position = 0;
    // Both limits matter: another resource may have sized the table, so it can hold more or fewer
    // entries than there are names here.
    for (int32_t i = 0; status == psd_status_done && i < reader->alpha_channel_count && position < size; ++i) {
        // A name that claims more than is left is cut. With size 6, position 4 and a length byte
        // of 9, only 6 - 4 - 1 = 1 byte is copied. The position still advances by the stated
        // length, which ends the loop.
        const int32_t length = std::min<int64_t>(data[position], size - position - 1);
        std::memcpy(reader->alpha_channels[i].name, data + position + 1, static_cast<size_t>(length));
        position += data[position] + 1;
    }
    std::free(data);
    reader->has_alpha_channels = reader->alpha_channel_count > 0;
    return status;
}

psd_status readUnicodeAlphaNames(psd_reader* reader, int32_t size)
{
    uint8_t* data = readWhole(reader, size);
    if (data == nullptr) {
        return psd_status_malloc_failed;
    }
    psd_status status = ensureAlphaTable(reader, countUnicodeNames(data, size));
    int64_t position = 0;
    for (int32_t i = 0; status == psd_status_done && i < reader->alpha_channel_count && position + 4 <= size; ++i) {
        const int64_t units = bigEndian32(data + position);
        position += 4;
        // Only whole units that are really in the buffer are taken: with 16 bytes left and 10
        // units stated, 8 are kept.
        const int64_t fitting = std::min<int64_t>(units, (size - position) / 2);
        psd_alpha_channel& channel = reader->alpha_channels[i];
        // A repeated resource replaces the earlier name, so the old buffer is freed first. Pointer
        // and length are cleared together, and an empty name stays null with length 0.
        std::free(channel.unicode_name);
        channel.unicode_name = nullptr;
        channel.unicode_name_length = 0;
        if (fitting > 0) {
            channel.unicode_name = static_cast<uint16_t*>(psd_calloc(static_cast<size_t>(fitting), sizeof(uint16_t)));
            if (channel.unicode_name == nullptr) {
                status = psd_status_malloc_failed;
                break;
            }
            // A plain copy: the units keep the byte order they have in the buffer, unlike the
            // count before them, which bigEndian32 converts.
            std::memcpy(channel.unicode_name, data + position, static_cast<size_t>(fitting) * 2);
            channel.unicode_name_length = static_cast<int32_t>(fitting);
        }
        // Moves by the stated count, not the copied one, so a name that was cut is also the last.
        position += 2 * units;
    }
    std::free(data);
    reader->has_alpha_channels = reader->alpha_channel_count > 0;
    return status;
}

psd_status readAlphaIdentifiers(psd_reader* reader, int32_t size)
{
    // Each identifier takes four bytes, so 12 bytes ask for three entries if no table exists yet.
    psd_status status = ensureAlphaTable(reader, size / 4);
    for (int32_t i = 0; status == psd_status_done && i < reader->alpha_channel_count; ++i) {
        reader->alpha_channels[i].identifier = psd_read_i32(reader);
    }
    reader->has_alpha_channels = reader->alpha_channel_count > 0;
    return status;
}

float fixedPoint(psd_reader* reader)
{
    // The value is 16.16 fixed point: a stored 4718592 is 4718592 / 65536 = 72.
    return static_cast<float>(psd_read_i32(reader)) / 65536.0f;
}

psd_status readResolution(psd_reader* reader)
{
    reader->h_res = fixedPoint(reader);
    reader->h_res_unit = psd_read_u16(reader);
    reader->width_unit = psd_read_u16(reader);
    reader->v_res = fixedPoint(reader);
    reader->v_res_unit = psd_read_u16(reader);
    reader->height_unit = psd_read_u16(reader);
    reader->has_resolution = true;
    return psd_status_done;
}

psd_status readLayerGroups(psd_reader* reader, int32_t size)
{
    // Each group id takes two bytes. The count is stored only once the array exists, so it never
    // describes a missing one.
    const int32_t count = size / 2;
    reader->layer_group_ids = static_cast<uint16_t*>(psd_calloc_from_file(reader, count, sizeof(uint16_t)));
    if (reader->layer_group_ids == nullptr) {
        return psd_status_malloc_failed;
    }
    reader->layer_group_count = count;
    for (int32_t i = 0; i < count; ++i) {
        reader->layer_group_ids[i] = psd_read_u16(reader);
    }
    reader->has_layer_groups = true;
    return psd_status_done;
}

psd_status readThumbnail(psd_reader* reader, int32_t size)
{
    reader->thumbnail_format = psd_read_i32(reader);
    reader->thumbnail_width = psd_read_i32(reader);
    reader->thumbnail_height = psd_read_i32(reader);
    reader->thumbnail_width_bytes = psd_read_i32(reader);
    reader->thumbnail_total_size = psd_read_i32(reader);
    reader->thumbnail_compressed_size = psd_read_i32(reader);
    reader->thumbnail_bits_per_pixel = psd_read_u16(reader);
    reader->thumbnail_planes = psd_read_u16(reader);
    // The picture takes whatever follows the header, by the resource's size and not by the
    // compressed size just read: a resource of 5028 bytes leaves 5000.
    const int32_t dataSize = size - kThumbnailHeaderBytes;
    // Resources 1033 and 1036 both end up here, and the later one replaces the data of the
    // earlier.
    std::free(reader->thumbnail_data);
    reader->thumbnail_data = static_cast<uint8_t*>(psd_calloc_from_file(reader, dataSize, 1));
    if (reader->thumbnail_data == nullptr) {
        return psd_status_malloc_failed;
    }
    psd_read_bytes(reader, reader->thumbnail_data, dataSize);
    reader->has_thumbnail = true;
    return psd_status_done;
}

// Reads a 32-bit unit count and then the units. Both results go out by reference, so one function
// serves the writer's and the reader's name. The old buffer is dropped first, which leaves null
// behind a count of zero or less.
psd_status readUnits(psd_reader* reader, int32_t& length, uint16_t*& units)
{
    length = psd_read_i32(reader);
    std::free(units);
    units = nullptr;
    if (length <= 0) {
        return psd_status_done;
    }
    units = static_cast<uint16_t*>(psd_calloc_from_file(reader, length, sizeof(uint16_t)));
    if (units == nullptr) {
        return psd_status_malloc_failed;
    }
    psd_read_bytes(reader, units, length * 2);
    return psd_status_done;
}

psd_status readVersionInfo(psd_reader* reader)
{
    reader->version = psd_read_i32(reader);
    reader->has_real_merged_data = psd_read_flag(reader) != 0;
    psd_status status = readUnits(reader, reader->writer_name_length, reader->writer_name);
    if (status == psd_status_done) {
        status = readUnits(reader, reader->reader_name_length, reader->reader_name);
    }
    if (status != psd_status_done) {
        return status;
    }
    reader->file_version = psd_read_i32(reader);
    // Set last, so the flag stands only when both names were read without an error.
    reader->has_version_info = true;
    return psd_status_done;
}

// Handlers read from the start of the data and need not use all of it. A number without a case is
// no error: nothing is read, and the caller passes over the block.
psd_status readResource(psd_reader* reader, uint16_t id, int32_t size)
{
    switch (id) {
    case kResolution:
        return readResolution(reader);
    case kAlphaNames:
        return readAlphaNames(reader, size);
    case kDisplayInfo:
        reader->display_colour = psd_read_colour(reader);
        reader->display_opacity = psd_read_u16(reader);
        reader->display_kind = psd_read_u8(reader);
        // Consumes the byte after the kind and drops its value.
        psd_read_u8(reader);
        reader->has_display_info = true;
        return psd_status_done;
    case kCaption: {
        // The length is a single byte, so at most 255 bytes go into the caption.
        const uint8_t length = psd_read_u8(reader);
        psd_read_bytes(reader, reader->caption, length);
        return psd_status_done;
    }
    case kTargetLayer:
        reader->target_layer = psd_read_u16(reader);
        return psd_status_done;
    case kLayerGroups:
        return readLayerGroups(reader, size);
    case kThumbnailOld:
    case kThumbnail:
        return readThumbnail(reader, size);
    case kRightsMarked:
        reader->rights_marked = psd_read_u8(reader);
        return psd_status_done;
    case kGlobalAngle:
        reader->global_angle = psd_read_i32(reader);
        return psd_status_done;
    case kEffectsVisible:
        reader->effects_visible = psd_read_u8(reader);
        return psd_status_done;
    case kUnicodeAlphaNames:
        return readUnicodeAlphaNames(reader, size);
    case kIndexedColourCount:
        reader->indexed_colour_count = static_cast<int16_t>(psd_read_u16(reader));
        reader->has_indexed_colour_count = true;
        return psd_status_done;
    case kTransparentIndex:
        reader->transparent_index = static_cast<int16_t>(psd_read_u16(reader));
        reader->has_transparent_index = true;
        return psd_status_done;
    case kGlobalAltitude:
        reader->global_altitude = psd_read_i32(reader);
        return psd_status_done;
    case kAlphaIdentifiers:
        return readAlphaIdentifiers(reader, size);
    case kVersionInfo:
        return readVersionInfo(reader);
    default:
        return psd_status_done;
    }
}

}  // namespace

psd_status psd_read_image_resources(psd_reader* reader)
{
    const int32_t length = psd_read_i32(reader);
    if (length <= 0) {
        return psd_status_done;
    }
    // Set before the first block, so that a resource in the section can overwrite them.
    reader->global_angle = kDefaultGlobalLight;
    reader->global_altitude = kDefaultGlobalLight;
    int64_t remaining = length;
    do {
        if (psd_read_key(reader) != psd_key("8BIM")) {
            return psd_status_resource_signature;
        }
        const uint16_t id = psd_read_u16(reader);
        const uint8_t nameLength = psd_read_u8(reader);
        // Length byte and name together take an even number of bytes. An empty name skips 1 byte
        // (2 in all), a name of 3 skips 3 (4 in all), a name of 4 skips 5 (6 in all).
        const int32_t nameSkip = (nameLength % 2 != 0) ? nameLength : nameLength + 1;
        psd_skip_bytes(reader, nameSkip);
        int32_t size = psd_read_i32(reader);
        // Data is padded to an even size as well. INT32_MAX is itself odd, and adding to it would
        // overflow, so it is left alone.
        if (size % 2 != 0 && size < INT32_MAX) {
            ++size;
        }
        // Counts the whole block: signature, number, name length, name, size field and data. A
        // nameless block with 16 bytes of data takes 4 + 2 + 1 + 1 + 4 + 16 = 28.
        remaining -= 4 + 2 + 1 + nameSkip + 4 + static_cast<int64_t>(size);
        if (size >= 1) {
            const int32_t start = reader->consumed;
            const psd_status status = readResource(reader, id, size);
            if (status != psd_status_done) {
                return status;
            }
            // Puts the position at the end of the data however much the handler read, so the next
            // signature is looked for in the right place.
            psd_skip_to(reader, start, size);
        }
    } while (remaining > 0);
    return psd_status_done;
}

/*
 * Reads a document as a fixed sequence of stages over one shared reader: the loop picks the stage
 * by the reader's state and moves on only when that stage answers done. The header stage stores
 * size, depth and colour mode in the reader, and the colour table stage follows it. Each stage
 * takes up the stream where the one before it stopped, so their order cannot change. The release
 * function frees the buffers and lists the reader holds.
 */
#include <cstdlib>
#include <cstring>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_layers.h"
#include "image/psd/psd_patterns.h"
#include "image/psd/psd_reader.h"

namespace {

constexpr int32_t kFileHeaderBytes = 26;

// The values run in the order the sections are read, because psd_main_loop goes on by adding one:
// after kLayerAndMask (3) comes kImageData (4). A new stage belongs at its place in that order,
// before kFinished.
enum ReaderState : int32_t {
    kFileHeader = 0,
    kColourModeData,
    kImageResources,
    kLayerAndMask,
    kImageData,
    kFinished,
};

uint16_t bigEndian16(const uint8_t* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// The upper bytes are widened to uint32_t before the shift, since a byte of 128 or more moved up
// by 24 does not fit a signed int. FF FF FF FF gives -1.
int32_t signedBigEndian32(const uint8_t* bytes)
{
    return static_cast<int32_t>((static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
                                (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3]);
}

// Leaves null behind, so a repeated release frees nothing twice; free itself accepts null.
template <class T> void freeAndClear(T*& pointer)
{
    std::free(pointer);
    pointer = nullptr;
}

}  // namespace

psd_status psd_read_file_header(psd_reader* reader)
{
    uint8_t header[kFileHeaderBytes];
    if (psd_read_bytes(reader, header, kFileHeaderBytes) != kFileHeaderBytes) {
        return psd_status_short_data;
    }
    if (std::memcmp(header, "8BPS", 4) != 0) {
        return psd_status_bad_signature;
    }
    if (bigEndian16(header + 4) != 1) {
        return psd_status_bad_version;
    }
    reader->channels = bigEndian16(header + 12);
    reader->colour_channels = static_cast<int16_t>(reader->channels);
    // Height is stored before width. A field with its top bit set comes out negative and fails the
    // range test below, while zero passes it.
    reader->height = signedBigEndian32(header + 14);
    reader->width = signedBigEndian32(header + 18);
    // Beyond the format's limit the header is damaged, and a size taken
    // from it would only allocate a picture that is not there.
    const auto outOfRange = [](int32_t size) { return size < 0 || size > psd_max_dimension; };
    if (outOfRange(reader->height) || outOfRange(reader->width)) {
        return psd_status_bad_dimensions;
    }
    reader->depth = bigEndian16(header + 22);
    if (reader->depth != 1 && reader->depth != 8 && reader->depth != 16) {
        return psd_status_unsupported_depth;
    }
    const uint16_t mode = bigEndian16(header + 24);
    reader->colour_mode = mode;
    if (mode == 5 || mode == 6 || mode > 9) {
        return psd_status_unsupported_colour_mode;
    }
    return psd_status_done;
}

psd_status psd_read_colour_mode_data(psd_reader* reader)
{
    const int32_t length = psd_read_i32(reader);
    if (length <= 0) {
        return psd_status_done;
    }
    const int32_t count = length / 3;
    if (count > 0) {
        // Refused when the document is too short to hold the table it claims.
        auto* bytes = static_cast<uint8_t*>(psd_calloc_from_file(reader, count, 3));
        auto* map = static_cast<psd_argb*>(psd_calloc(static_cast<size_t>(count), sizeof(psd_argb)));
        if (map == nullptr || bytes == nullptr) {
            std::free(map);
            std::free(bytes);
            return psd_status_malloc_failed;
        }
        psd_read_bytes(reader, bytes, count * 3);
        for (int32_t i = 0; i < count; ++i) {
            // The table holds one whole component after another: 768 bytes give a count of 256,
            // and entry 5 takes bytes 5, 261 and 517.
            map[i] = psd_make_argb(255, bytes[i], bytes[count + i], bytes[2 * count + i]);
        }
        std::free(bytes);
        // The reader owns the map from here on; psd_reader_release frees it.
        reader->colour_map = map;
        reader->colour_map_count = count;
    }
    // A length of 770 leaves 2 bytes after 256 entries, which must be passed over for the next
    // section to start at its first byte.
    psd_skip_bytes(reader, length % 3);
    return psd_status_done;
}

psd_status psd_main_loop(psd_reader* reader)
{
    if (reader->file_length <= 0) {
        return psd_status_short_data;
    }
    while (reader->state != kFinished) {
        psd_status status = psd_status_done;
        switch (reader->state) {
        case kFileHeader:
            status = psd_read_file_header(reader);
            break;
        case kColourModeData:
            status = psd_read_colour_mode_data(reader);
            break;
        case kImageResources:
            status = psd_read_image_resources(reader);
            break;
        case kLayerAndMask:
            status = psd_read_layer_and_mask(reader);
            break;
        case kImageData:
            status = psd_read_image_data(reader);
            break;
        default:
            return psd_status_done;
        }
        // A failed stage leaves the state as it was, so reader->state still names the stage that
        // stopped the reading.
        if (status != psd_status_done) {
            return status;
        }
        ++reader->state;
    }
    return psd_status_done;
}

// Frees what the reader holds but not the reader itself, and answers -1 for a null reader. Buffers
// hanging from an array's elements go before the array, as they can be reached only through it.
// Pointers and counts are cleared together, so a second call finds nothing to free.
int psd_reader_release(psd_reader* reader)
{
    if (reader == nullptr) {
        return -1;
    }
    freeAndClear(reader->colour_map);
    reader->colour_map_count = 0;
    if (reader->alpha_channels != nullptr) {
        for (int32_t i = 0; i < reader->alpha_channel_count; ++i) {
            freeAndClear(reader->alpha_channels[i].channel_data);
            freeAndClear(reader->alpha_channels[i].unicode_name);
        }
    }
    freeAndClear(reader->alpha_channels);
    reader->alpha_channel_count = 0;
    freeAndClear(reader->layer_group_ids);
    freeAndClear(reader->thumbnail_data);
    freeAndClear(reader->writer_name);
    freeAndClear(reader->reader_name);
    if (reader->layers != nullptr) {
        for (int32_t i = 0; i < reader->layer_count; ++i) {
            psd_layer_release(&reader->layers[i]);
        }
    }
    freeAndClear(reader->layers);
    reader->layer_count = 0;
    freeAndClear(reader->compressed_buffer);
    reader->compressed_capacity = 0;
    psd_pattern_list_release(reader);
    freeAndClear(reader->merged);
    freeAndClear(reader->decode_buffer);
    reader->decode_capacity = 0;
    freeAndClear(reader->read_buffer);
    reader->buffer_fill = 0;
    reader->buffer_pos = 0;
    return 0;
}

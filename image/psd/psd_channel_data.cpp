/*
 * Turns the stored channel blocks of layers and of the merged image data into ARGB pixels, masks
 * and alpha planes. Blocks are decoded into the reader's decode buffer, one plane or slot per
 * channel, and the conversions then find their samples there through plane_size or slot_stride.
 * Layers and merged data share that buffer, so a layer has to be converted before the next decode
 * replaces its planes. The merged data passes through psd_read_merged_data, which settles the
 * channel split and fills the planes, and then psd_finish_image_data, which builds the picture,
 * the extra channels and, without layers, a layer.
 */
#include "image/psd/psd_channel_data.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/psd/psd_colour.h"
#include "image/psd/psd_white_matte.h"

namespace {

// Smallest sizes requested when the buffers grow for layer channels; the merged data passes its
// own exact size as the floor instead.
constexpr int64_t kDecodeBufferFloor = 12288;
constexpr int64_t kCompressedBufferFloor = 4096;
// The most a compressed byte can stand for: a two-byte run gives 128 bytes,
// deflate at most about 1032 bytes per stored byte. Data claiming more than
// that of the bytes the document has left cannot be real.
constexpr int64_t kMostPackBitsExpansion = 64;
constexpr int64_t kMostDeflateExpansion = 1040;

// Makes room without keeping the contents: the old block is freed before the new one is requested,
// so callers must refill the buffer and drop pointers into it. With a floor of 12288, a first need
// of 5000 bytes allocates 12288, and a later need of 13000 doubles that to 24576. A buffer that is
// already large enough is left untouched.
bool grow(uint8_t*& buffer, int32_t& capacity, int64_t needed, int64_t floor)
{
    if (needed <= capacity) {
        return true;
    }
    int64_t size = std::max({needed, 2 * static_cast<int64_t>(capacity), floor});
    std::free(buffer);
    buffer = nullptr;
    capacity = 0;
    void* memory = psd_calloc(static_cast<size_t>(size), 1);
    // The doubling is only a convenience, so when it cannot be had the bare need is tried before
    // giving up.
    if (memory == nullptr && size > needed) {
        size = needed;
        memory = psd_calloc(static_cast<size_t>(size), 1);
    }
    if (memory == nullptr) {
        return false;
    }
    buffer = static_cast<uint8_t*>(memory);
    capacity = static_cast<int32_t>(size);
    return true;
}

// Rejects a claimed output size before memory is allocated for it. Ten stored PackBits bytes may
// claim up to 11 * 64 = 704 bytes, ten deflate bytes up to 11 * 1040 = 11440; the added one is
// slack for tiny inputs. Raw data and unknown codes pass here and are dealt with when decoding.
bool fitsExpansion(int64_t output, int64_t input, uint16_t compression)
{
    if (compression == psd_compression_packbits) {
        return output <= (input + 1) * kMostPackBitsExpansion;
    }
    if (compression == psd_compression_zip || compression == psd_compression_zip_predicted) {
        return output <= (input + 1) * kMostDeflateExpansion;
    }
    return true;
}

// Samples of depth 16 are stored high byte first, so byte 2 * i is the 8-bit value of sample i:
// 0x12 0x34 becomes 0x12.
void copyHighBytes(const uint8_t* plane, int32_t depth, size_t count, uint8_t* out)
{
    if (depth == 16) {
        for (size_t i = 0; i < count; ++i) {
            out[i] = plane[2 * i];
        }
    } else {
        std::memcpy(out, plane, count);
    }
}

// Rows are padded to whole bytes, so each row starts at a byte boundary: at width 10 a row takes 2
// bytes, and pixel 9 is bit 0x40 of the second. A set bit becomes 255 here, whereas in a bitmap
// picture it means black.
void expandBits(const uint8_t* plane, int32_t width, int32_t height, uint8_t* out)
{
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool set = (plane[y * rowBytes + x / 8] & (0x80 >> (x % 8))) != 0;
            *out++ = set ? 255 : 0;
        }
    }
}

// The extra channels of the merged data: plane i for every alpha-channel
// entry i - colour_channels.
psd_status extractAlphaChannels(psd_reader* reader)
{
    const size_t pixels = static_cast<size_t>(reader->width) * static_cast<size_t>(reader->height);
    // Relies on colour_channels as settled before decoding. With five planes and four of them
    // counted as colour (RGB plus transparency), plane 4 goes to entry 0. Planes without a
    // matching entry are dropped.
    for (int32_t i = std::max<int32_t>(reader->colour_channels, 0); i < reader->channels; ++i) {
        const int32_t entry = i - reader->colour_channels;
        if (reader->alpha_channels == nullptr || entry >= reader->alpha_channel_count) {
            break;
        }
        auto* data = static_cast<uint8_t*>(psd_calloc(pixels, 1));
        if (data == nullptr) {
            return psd_status_malloc_failed;
        }
        // Attached to its entry before it is filled, so the reader holds the memory even if a
        // later channel fails to allocate.
        reader->alpha_channels[entry].channel_data = data;
        const uint8_t* plane = reader->decode_buffer + static_cast<size_t>(i) * static_cast<size_t>(reader->plane_size);
        if (reader->depth == 1) {
            expandBits(plane, reader->width, reader->height, data);
        } else {
            copyHighBytes(plane, reader->depth, pixels, data);
        }
    }
    return psd_status_done;
}

// The merged picture from the decoded planes; where the caller keeps the
// planes instead, only the check that their mode and depth convert.
psd_status makeMerged(psd_reader* reader)
{
    if (reader->merged_planes_kept) {
        return psd_has_converter(reader->colour_mode, reader->depth) ? psd_status_done
                                                                      : psd_status_unsupported_colour_mode;
    }
    const size_t pixels = static_cast<size_t>(reader->width) * static_cast<size_t>(reader->height);
    // The reader owns the picture from here on, also when the conversion below reports an
    // unsupported mode.
    reader->merged = static_cast<psd_argb*>(psd_calloc(pixels, sizeof(psd_argb)));
    if (reader->merged == nullptr) {
        return psd_status_malloc_failed;
    }
    return psd_convert_merged(reader);
}

psd_status layerFromMerged(psd_reader* reader)
{
    auto* layer = static_cast<psd_layer*>(psd_calloc(1, sizeof(psd_layer)));
    if (layer == nullptr) {
        return psd_status_malloc_failed;
    }
    // Hooked into the reader before the allocations that can fail, so a partly built layer stays
    // reachable through the reader.
    reader->layers = layer;
    reader->layer_count = 1;
    layer->bottom = reader->height;
    layer->right = reader->width;
    layer->width = reader->width;
    layer->height = reader->height;
    layer->opacity = 255;
    layer->visible = true;
    layer->fill_opacity = 255;
    layer->blend_clipped = true;
    layer->transparency_shapes = true;
    layer->section_blend_mode = 23;
    layer->mask_default_colour = 255;
    layer->mask_disabled = true;
    layer->grey_ranges[1] = 65535;
    layer->grey_ranges[3] = 65535;
    // Only a negative layer count marks a merged transparency plane, so a
    // document without layers has none: every channel of this one is colour.
    const int32_t count = std::max<int32_t>(reader->colour_channels, 0);
    if (count > 0) {
        layer->layer_channels = static_cast<psd_layer_channel*>(psd_calloc(count, sizeof(psd_layer_channel)));
        layer->source_black = static_cast<uint16_t*>(psd_calloc(count, sizeof(uint16_t)));
        layer->source_white = static_cast<uint16_t*>(psd_calloc(count, sizeof(uint16_t)));
        layer->dest_black = static_cast<uint16_t*>(psd_calloc(count, sizeof(uint16_t)));
        layer->dest_white = static_cast<uint16_t*>(psd_calloc(count, sizeof(uint16_t)));
        if (layer->layer_channels == nullptr || layer->source_black == nullptr || layer->source_white == nullptr ||
            layer->dest_black == nullptr || layer->dest_white == nullptr) {
            return psd_status_malloc_failed;
        }
        // Set only once all five arrays exist, so a loop bounded by channel_count cannot meet a
        // null array here after a failed allocation.
        layer->channel_count = static_cast<int16_t>(count);
        layer->channel_range_count = count;
        // Ids count up from 0, the numbering psd_convert_layer uses for colour planes, and the
        // white ends at 65535 span the whole 16-bit range.
        for (int32_t i = 0; i < count; ++i) {
            layer->layer_channels[i].id = static_cast<int16_t>(i);
            layer->source_white[i] = 65535;
            layer->dest_white[i] = 65535;
        }
    }
    // There is no picture when the caller keeps the planes or the image data was empty; the layer
    // then has its size but no pixels.
    if (reader->merged != nullptr) {
        const size_t pixels = static_cast<size_t>(reader->width) * static_cast<size_t>(reader->height);
        layer->pixels = static_cast<psd_argb*>(psd_calloc(pixels, sizeof(psd_argb)));
        if (layer->pixels == nullptr) {
            return psd_status_malloc_failed;
        }
        std::memcpy(layer->pixels, reader->merged, pixels * sizeof(psd_argb));
    }
    return psd_status_done;
}

// PackBits over the rest of the document, read as it is decoded instead of
// copied whole first; the same rules as psd_unpack_bits, which sees the rest
// of the document as its stored data.
void unpackBitsFromStream(psd_reader* reader, size_t rows, uint8_t* out, size_t out_length)
{
    std::vector<uint8_t> table(rows * 2);
    if (!table.empty()) {
        const int32_t got = psd_read_bytes(reader, table.data(), static_cast<int32_t>(table.size()));
        // A table cut short by the end of the document still serves the rows whose two-byte counts
        // arrived whole.
        rows = static_cast<size_t>(std::max(got, 0)) / 2;
    }
    size_t written = 0;
    for (size_t row = 0; row < rows && !reader->stream_ended; ++row) {
        // Big-endian and signed: a count of 0x8000 or more turns negative and its row is passed
        // over, as in psd_unpack_bits.
        const auto count = static_cast<int16_t>((table[row * 2] << 8) | table[row * 2 + 1]);
        int32_t used = 0;
        while (used < count) {
            uint8_t header = 0;
            if (psd_read_bytes(reader, &header, 1) != 1) {
                return;
            }
            ++used;
            if (header < 128) {
                const int32_t literal = header + 1;
                // Once the output is full, literals are no longer stored but still skipped in
                // full, which keeps the stream at the next packet header.
                const auto room = static_cast<int32_t>(std::min<size_t>(literal, out_length - written));
                const int32_t got = room > 0 ? psd_read_bytes(reader, out + written, room) : 0;
                written += static_cast<size_t>(std::max(got, 0));
                if (got < room) {
                    return;
                }
                psd_skip_bytes(reader, literal - room);
                used += literal;
            } else if (header > 128) {
                // A header of 254 repeats the next byte 257 - 254 = 3 times. Header 128 matches
                // neither branch and consumes only itself.
                const size_t repeat = 257u - header;
                uint8_t value = 0;
                if (psd_read_bytes(reader, &value, 1) != 1) {
                    return;
                }
                ++used;
                const size_t room = std::min(repeat, out_length - written);
                std::memset(out + written, value, room);
                written += room;
            }
        }
    }
}

psd_status decodeMerged(psd_reader* reader, uint16_t compression, int64_t total)
{
    if (compression == psd_compression_packbits) {
        // The table has one entry per scanline of each channel: a height of 100 with 3 channels
        // gives 300 rows and a 600-byte table ahead of all packed data.
        const auto rows = static_cast<size_t>(std::max(reader->height, 0)) * reader->channels;
        if (!psd_file_holds(reader, static_cast<int64_t>(rows), 2)) {
            // A table longer than the document: the rows it can hold.
            unpackBitsFromStream(reader, static_cast<size_t>(psd_bytes_left(reader) / 2), reader->decode_buffer,
                                 static_cast<size_t>(total));
        } else {
            unpackBitsFromStream(reader, rows, reader->decode_buffer, static_cast<size_t>(total));
        }
        return psd_status_done;
    }
    if (compression == psd_compression_raw) {
        uint8_t* out = reader->decode_buffer;
        int64_t rest = total;
        while (rest > 0 && !psd_exhausted(reader)) {
            const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(rest, 1 << 24));
            const int32_t got = psd_read_bytes(reader, out, chunk);
            out += got;
            rest -= got;
            // A short read ends the loop but still reports success, so a document cut off inside
            // raw merged data yields the part of the picture it has. A raw layer channel that is
            // cut off fails with short data instead.
            if (got < chunk) {
                break;
            }
        }
        return psd_status_done;
    }
    if (compression > psd_compression_zip_predicted) {
        return psd_status_unknown_compression;
    }
    // The merged section states no compressed length, so everything left in the document is handed
    // to inflate, which stops at the end of its own stream or when the output is full.
    const int64_t stored = psd_bytes_left(reader);
    // At least one byte is requested, so a null result means failure and not an empty rest.
    auto* temporary = static_cast<uint8_t*>(psd_calloc(static_cast<size_t>(std::max<int64_t>(stored, 1)), 1));
    if (temporary == nullptr) {
        return psd_status_malloc_failed;
    }
    const int32_t got = psd_read_bytes(reader, temporary, static_cast<int32_t>(stored));
    // All channels are inflated as one block. The row width is what restarts the prediction at
    // every scanline.
    const psd_status status = psd_decode_channel(compression, temporary, static_cast<size_t>(std::max(got, 0)),
                                                 reader->height * static_cast<int32_t>(reader->channels),
                                                 psd_row_samples(reader->width, reader->depth), reader->depth,
                                                 reader->decode_buffer, static_cast<size_t>(total));
    std::free(temporary);
    return status;
}

}  // namespace

int64_t psd_plane_bytes(int32_t width, int32_t height, int32_t depth)
{
    if (width <= 0 || height <= 0) {
        return 0;
    }
    // Width 10 and height 4 at depth 1 give 4 * 2 = 8 bytes, since every row is rounded up by
    // itself.
    if (depth == 1) {
        return static_cast<int64_t>(height) * ((static_cast<int64_t>(width) + 7) / 8);
    }
    // Multiplied in 64 bits, so large dimensions reach the callers' INT32_MAX checks unwrapped.
    // Any depth other than 1 and 16 counts as one byte a sample.
    return static_cast<int64_t>(width) * height * (depth == 16 ? 2 : 1);
}

int32_t psd_row_samples(int32_t width, int32_t depth)
{
    return depth == 1 ? static_cast<int32_t>(psd_plane_bytes(width, 1, 1)) : width;
}

// With the table 00 06 and the packed bytes 02 0A 0B 0C FE 07, the literal packet copies 0A 0B 0C
// and the run adds 07 three times, which uses exactly the six counted bytes.
void psd_unpack_bits(const uint8_t* stored, size_t stored_length, size_t rows, uint8_t* out, size_t out_length)
{
    size_t in = 0;
    size_t written = 0;
    const size_t tableBytes = rows * 2;
    if (tableBytes > stored_length) {
        rows = stored_length / 2;
    }
    // Packed data starts right behind the table, or behind the whole entries that fit when the
    // table is longer than the input.
    size_t packed = rows * 2;
    for (size_t row = 0; row < rows; ++row) {
        const auto count = static_cast<int16_t>((stored[row * 2] << 8) | stored[row * 2 + 1]);
        if (count <= 0) {
            continue;
        }
        in = packed;
        int32_t used = 0;
        while (used < count && in < stored_length) {
            const uint8_t header = stored[in++];
            ++used;
            if (header < 128) {
                const size_t literal = std::min<size_t>(header + 1u, stored_length - in);
                // Limited by the output separately from the input: when out is full nothing is
                // written, yet the input position still moves past the literal.
                const size_t room = std::min(literal, out_length - written);
                std::memcpy(out + written, stored + in, room);
                written += room;
                in += literal;
                used += header + 1;
            } else if (header > 128) {
                const size_t repeat = 257u - header;
                const uint8_t value = stored[in++];
                ++used;
                const size_t room = std::min(repeat, out_length - written);
                std::memset(out + written, value, room);
                written += room;
            }
        }
        // The next row starts where decoding stopped, not where the counts say. A count of 3 with
        // a five-byte literal consumes six bytes, and the following row begins after them.
        packed = in;
    }
}

// Fills out from one zlib stream. A stream that ends early counts as success and leaves the rest
// of out as it was; input that runs dry before the end of the stream is an error. A zero
// out_length succeeds without reading anything.
psd_status psd_inflate(const uint8_t* stored, size_t stored_length, uint8_t* out, size_t out_length)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return psd_status_invalid_deflate;
    }
    stream.next_in = const_cast<Bytef*>(stored);
    stream.avail_in = static_cast<uInt>(std::min<size_t>(stored_length, UINT32_MAX));
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(std::min<size_t>(out_length, UINT32_MAX));
    psd_status status = psd_status_done;
    while (stream.avail_out > 0) {
        const uInt before = stream.avail_out;
        const uInt inputBefore = stream.avail_in;
        const int result = inflate(&stream, Z_PARTIAL_FLUSH);
        if (result == Z_STREAM_END) {
            break;
        }
        // A call that neither consumes nor produces anything would repeat forever, so a lack of
        // progress is treated as damaged data.
        if (result != Z_OK || (stream.avail_out == before && stream.avail_in == inputBefore)) {
            status = psd_status_invalid_deflate;
            break;
        }
    }
    inflateEnd(&stream);
    return status;
}

psd_status psd_inflate_predicted(const uint8_t* stored, size_t stored_length, uint8_t* out, size_t out_length,
                                 int32_t row_width, int32_t depth)
{
    const psd_status status = psd_inflate(stored, stored_length, out, out_length);
    if (status != psd_status_done || row_width <= 0) {
        return status;
    }
    const size_t sampleBytes = depth == 16 ? 2 : 1;
    const size_t rowBytes = static_cast<size_t>(row_width) * sampleBytes;
    // Each sample is stored as the difference from its left neighbour, and the first of a row is
    // stored as is, so the sums restart at every row and must run from left to right.
    for (size_t start = 0; start < out_length; start += rowBytes) {
        const size_t end = std::min(out_length, start + rowBytes);
        if (sampleBytes == 2) {
            for (size_t i = start + 2; i + 1 < end; i += 2) {
                // The sum is taken over whole 16-bit samples so that carries reach the high byte:
                // 00 FF followed by 00 02 gives 0x0101. Overflow wraps because only the low 16
                // bits are stored.
                const unsigned sum = ((out[i] << 8) | out[i + 1]) + ((out[i - 2] << 8) | out[i - 1]);
                out[i] = static_cast<uint8_t>(sum >> 8);
                out[i + 1] = static_cast<uint8_t>(sum);
            }
        } else {
            for (size_t i = start + 1; i < end; ++i) {
                out[i] = static_cast<uint8_t>(out[i] + out[i - 1]);
            }
        }
    }
    return status;
}

psd_status psd_decode_channel(uint16_t compression, const uint8_t* stored, size_t stored_length, int32_t rows,
                              int32_t row_width, int32_t depth, uint8_t* out, size_t out_length)
{
    switch (compression) {
    case psd_compression_raw:
        // Input shorter than the plane is accepted, and the remaining bytes of out are not
        // written.
        std::memcpy(out, stored, std::min(stored_length, out_length));
        return psd_status_done;
    case psd_compression_packbits:
        psd_unpack_bits(stored, stored_length, static_cast<size_t>(std::max(rows, 0)), out, out_length);
        return psd_status_done;
    case psd_compression_zip:
        return psd_inflate(stored, stored_length, out, out_length);
    case psd_compression_zip_predicted:
        return psd_inflate_predicted(stored, stored_length, out, out_length, row_width, depth);
    default:
        return psd_status_unknown_compression;
    }
}

bool psd_grow_decode_buffer(psd_reader* reader, int64_t needed, int64_t floor)
{
    return grow(reader->decode_buffer, reader->decode_capacity, needed, floor);
}

bool psd_grow_compressed_buffer(psd_reader* reader, int64_t needed, int64_t floor)
{
    return grow(reader->compressed_buffer, reader->compressed_capacity, needed, floor);
}

// Leaves the stream behind the layer's channel data on success. Decoding all channels comes before
// converting any, because the pixels need every colour plane at once.
psd_status psd_read_layer_pixels(psd_reader* reader, psd_layer* layer)
{
    const int32_t depth = reader->depth;
    const int64_t plane = psd_plane_bytes(layer->width, layer->height, depth);
    // Masks are not decoded at depth 1: a size of 0 lets their stored bytes be consumed without
    // producing output.
    const int64_t maskPlane = depth == 1 ? 0 : psd_plane_bytes(layer->mask_width, layer->mask_height, depth);
    // Every channel gets a slot big enough for either kind of plane. A layer plane of 5000 bytes
    // with a mask of 7200 gives slots of 7200, so channel 2 starts at 14400.
    const int64_t stride = std::max(plane, maskPlane);
    // Without any area there is nothing to decode, but the stored lengths must still be skipped to
    // reach the next layer.
    if (stride <= 0) {
        for (int32_t i = 0; i < layer->channel_count; ++i) {
            psd_skip_bytes(reader, layer->layer_channels[i].length);
        }
        return psd_status_done;
    }
    const int64_t needed = stride * layer->channel_count;
    // Bounding the total also makes the 32-bit casts of plane and stride below lossless.
    if (needed > INT32_MAX || !psd_grow_decode_buffer(reader, needed, kDecodeBufferFloor)) {
        return psd_status_malloc_failed;
    }
    reader->plane_size = static_cast<int32_t>(plane);
    reader->slot_stride = static_cast<int32_t>(stride);
    for (int32_t i = 0; i < layer->channel_count; ++i) {
        const psd_layer_channel& channel = layer->layer_channels[i];
        // The stored length includes the two-byte compression code read next.
        const int64_t storedLength = static_cast<int64_t>(channel.length) - 2;
        const uint16_t compression = psd_read_u16(reader);
        if (storedLength <= 0) {
            continue;
        }
        const bool mask = channel.id == -2;
        const int64_t outLength = mask ? maskPlane : plane;
        // Both checks come before the compressed buffer grows, so an invented length cannot cause
        // a large allocation.
        if (storedLength > psd_bytes_left(reader) || !fitsExpansion(outLength, storedLength, compression)) {
            return psd_status_short_data;
        }
        // Raw and PackBits data cannot fail to decode: a caller that shows
        // only the merged picture passes over them once their length is
        // known to lie inside the document.
        const bool canFail = compression != psd_compression_raw && compression != psd_compression_packbits;
        if (reader->merged_picture_only && !canFail) {
            if (psd_skip_bytes(reader, static_cast<int32_t>(storedLength)) != storedLength) {
                return psd_status_short_data;
            }
            continue;
        }
        if (!psd_grow_compressed_buffer(reader, storedLength, kCompressedBufferFloor)) {
            return psd_status_malloc_failed;
        }
        if (psd_read_bytes(reader, reader->compressed_buffer, static_cast<int32_t>(storedLength)) != storedLength) {
            return psd_status_short_data;
        }
        const int32_t rows = mask ? layer->mask_height : layer->height;
        const int32_t rowWidth = psd_row_samples(mask ? layer->mask_width : layer->width, depth);
        const psd_status status = psd_decode_channel(
            compression, reader->compressed_buffer, static_cast<size_t>(storedLength), rows, rowWidth, depth,
            reader->decode_buffer + static_cast<size_t>(i) * static_cast<size_t>(stride),
            static_cast<size_t>(outLength));
        if (status != psd_status_done) {
            return status;
        }
    }
    // Deflate channels were decoded only to find out whether they are damaged; the planes
    // themselves are not used.
    if (reader->merged_picture_only) {
        return psd_status_done;
    }
    if (plane > 0) {
        const size_t pixels = static_cast<size_t>(layer->width) * static_cast<size_t>(layer->height);
        layer->pixels = static_cast<psd_argb*>(psd_calloc(pixels, sizeof(psd_argb)));
        if (layer->pixels == nullptr) {
            return psd_status_malloc_failed;
        }
        // A layer in a mode without a converter keeps empty pixels: its
        // document's merged picture may still be readable.
        psd_convert_layer(reader, layer);
    }
    if (maskPlane > 0) {
        for (int32_t i = 0; i < layer->channel_count; ++i) {
            if (layer->layer_channels[i].id != -2) {
                continue;
            }
            const size_t pixels = static_cast<size_t>(layer->mask_width) * static_cast<size_t>(layer->mask_height);
            // If more than one channel has id -2, the same array is reused and the last one wins.
            if (layer->mask_data == nullptr) {
                layer->mask_data = static_cast<uint8_t*>(psd_calloc(pixels, 1));
                if (layer->mask_data == nullptr) {
                    return psd_status_malloc_failed;
                }
            }
            copyHighBytes(reader->decode_buffer + static_cast<size_t>(i) * static_cast<size_t>(stride), depth, pixels,
                          layer->mask_data);
        }
    }
    return psd_status_done;
}

psd_status psd_read_merged_data(psd_reader* reader)
{
    // Has to come first: the split it settles decides later which planes are colour, transparency
    // or extra channels.
    psd_settle_merged_channels(reader);
    const int64_t plane = psd_plane_bytes(reader->width, reader->height, reader->depth);
    const int64_t total = plane * reader->channels;
    // A document that ends before its image data has no picture at all.
    if (!psd_file_holds(reader, 2, 1)) {
        return psd_status_short_data;
    }
    const uint16_t compression = psd_read_u16(reader);
    if (!fitsExpansion(total, psd_bytes_left(reader), compression)) {
        return psd_status_short_data;
    }
    if (total > INT32_MAX) {
        return psd_status_malloc_failed;
    }
    reader->plane_size = static_cast<int32_t>(plane);
    // Drops the buffer left from the layers. With the capacity at 0 and the floor equal to the
    // need, the allocation below is exactly total bytes, and an empty picture leaves a null buffer
    // that psd_finish_image_data recognises.
    std::free(reader->decode_buffer);
    reader->decode_buffer = nullptr;
    reader->decode_capacity = 0;
    if (total <= 0) {
        return compression > psd_compression_zip_predicted ? psd_status_unknown_compression : psd_status_done;
    }
    if (!psd_grow_decode_buffer(reader, total, total)) {
        return psd_status_malloc_failed;
    }
    return decodeMerged(reader, compression, total);
}

psd_status psd_finish_image_data(psd_reader* reader)
{
    if (reader->decode_buffer != nullptr) {
        // The matte question is settled before conversion, since psd_merged_planes passes
        // merged_over_white on to it.
        psd_settle_merged_matte(reader);
        const psd_status status = makeMerged(reader);
        if (status != psd_status_done) {
            return status;
        }
        const psd_status alpha = extractAlphaChannels(reader);
        if (alpha != psd_status_done) {
            return alpha;
        }
    }
    // Runs after the alpha channels were copied out, as they read from the same planes.
    if (!reader->merged_planes_kept) {
        std::free(reader->decode_buffer);
        reader->decode_buffer = nullptr;
        reader->decode_capacity = 0;
    }
    if (reader->layer_count == 0) {
        return layerFromMerged(reader);
    }
    return psd_status_done;
}

psd_status psd_read_image_data(psd_reader* reader)
{
    const psd_status status = psd_read_merged_data(reader);
    return status != psd_status_done ? status : psd_finish_image_data(reader);
}

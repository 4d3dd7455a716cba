/*
 * Turns uncompressed thumbnails into PPM or PGM pictures. Each writer derives thumb_size from the
 * thumbnail's dimensions, gets a checked buffer, and only then writes a header and the samples.
 * The stream must already stand at the thumbnail data, and thumb_size in the context is
 * overwritten.
 */
#include "image/raw/output/thumbnail_writers.h"

#include <cstdlib>
#include <memory>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/bits/lossless_jpeg.h"

namespace raw {

namespace {

struct FreeDeleter {
    void operator()(void* block) const { free(block); }
};

// The buffer of a thumbnail of `bytes` bytes, or null (reported) when the
// rest of the file cannot hold it.
template <typename T>
std::unique_ptr<T[], FreeDeleter> thumbnailBuffer(raw_context* p, uint64_t count, const char* routine)
{
    // The check comes before the allocation, so a damaged size cannot ask for more memory than the
    // file could fill. A position past the end counts as zero bytes left.
    const int64_t left = stream_size(p) - raw_tell(p);
    if (count * sizeof(T) > static_cast<uint64_t>(left > 0 ? left : 0)) {
        report_corrupt_data(p);
        return nullptr;
    }
    return std::unique_ptr<T[], FreeDeleter>(static_cast<T*>(raw_calloc(p, count, sizeof(T), routine)));
}

}  // namespace

void ppm_thumb(raw_context* p, FILE* output)
{
    p->thumb_size = static_cast<unsigned>(p->thumb_width * p->thumb_height * 3u);
    const auto buffer = thumbnailBuffer<uint8_t>(p, p->thumb_size, "ppm_thumb()");
    if (!buffer) {
        return;
    }
    fprintf(output, "P6\n%d %d\n255\n", p->thumb_width, p->thumb_height);
    raw_read(p, buffer.get(), 1, p->thumb_size);
    fwrite(buffer.get(), 1, p->thumb_size, output);
}

void layer_thumb(raw_context* p, FILE* output)
{
    // Three bits give 0 to 7 colours, which is why plane[8] is large enough; the context's
    // color_count is replaced.
    p->color_count = static_cast<int>((p->thumb_format >> 5) & 7);
    p->thumb_size = static_cast<unsigned>(p->thumb_width * p->thumb_height);
    const uint64_t planeSize = p->thumb_size;
    const int colours = p->color_count;
    const auto planes = thumbnailBuffer<uint8_t>(p, planeSize * colours, "layer_thumb()");
    if (!planes) {
        return;
    }
    raw_read(p, planes.get(), planeSize, static_cast<size_t>(colours));
    // The two known plane orders; a colour without one keeps its own plane.
    const char* order = (p->thumb_format >> 8) == 1 ? "102" : "012";
    int plane[8];
    for (int c = 0; c < colours; ++c) {
        plane[c] = c;
        // With one colour and order "102" the first entry would name plane 1, which does not
        // exist, so plane 0 stays.
        if (c < 3 && order[c] - '0' < colours) {
            plane[c] = order[c] - '0';
        }
    }
    // One colour gives P5 (grey), three give P6 (RGB).
    fprintf(output, "P%d\n%d %d\n255\n", 5 + (colours >> 1), p->thumb_width, p->thumb_height);
    for (uint64_t i = 0; i < planeSize; ++i) {
        for (int c = 0; c < colours; ++c) {
            putc(planes[i + planeSize * plane[c]], output);
        }
    }
}

void rollei_thumb(raw_context* p, FILE* output)
{
    // Counts 16-bit samples here, one per pixel, not bytes.
    p->thumb_size = static_cast<unsigned>(p->thumb_width * p->thumb_height);
    const auto values = thumbnailBuffer<uint16_t>(p, p->thumb_size, "rollei_thumb()");
    if (!values) {
        return;
    }
    fprintf(output, "P6\n%d %d\n255\n", p->thumb_width, p->thumb_height);
    read_u16_block(p, values.get(), static_cast<int>(p->thumb_size));
    for (unsigned i = 0; i < p->thumb_size; ++i) {
        const unsigned v = values[i];
        // The lowest five bits are written first, then six, then five, each moved to the top of
        // its byte: 0xFFFF gives 0xF8, 0xFC, 0xF8.
        putc(static_cast<uint8_t>(v << 3), output);
        putc(static_cast<uint8_t>(v >> 5 << 2), output);
        putc(static_cast<uint8_t>(v >> 11 << 3), output);
    }
}

}  // namespace raw

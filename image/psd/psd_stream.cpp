/*
 * Serves the document's bytes through a 4096-byte buffer over the caller's stream and builds
 * big-endian values from them. The typed reads all go through psd_read_bytes, which shares the
 * buffer position and the consumed count with psd_skip_bytes. The stream's own position runs ahead
 * of consumed by whatever is still buffered, so block limits and remaining-size checks are worked
 * out from consumed. The allocation helpers compare a claimed count with those remaining bytes
 * before taking memory.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/psd/psd_reader.h"

namespace {

// The image library's PIXIMAGE_MAX_MEMORY: no single buffer of a decode may
// be larger than the largest picture the library creates.
constexpr uint64_t kLargestAllocation = 268435456;

// Only makes sure the buffer exists; no bytes are read here. A new buffer starts with fill and
// position both 0, which counts as empty, so the first read goes on to refill.
bool fillBuffer(psd_reader* reader)
{
    if (reader->read_buffer == nullptr) {
        reader->read_buffer = static_cast<uint8_t*>(std::malloc(psd_read_buffer_size));
        reader->buffer_fill = 0;
        reader->buffer_pos = 0;
    }
    return reader->read_buffer != nullptr;
}

// Overwrites the whole buffer, so it may be called only once the buffered bytes are used up. The
// clamp keeps buffer_fill inside the buffer whatever count the stream answers.
int32_t refill(psd_reader* reader)
{
    const size_t got = reader->ops->read(reader->stream, reader->read_buffer, 1, psd_read_buffer_size);
    reader->buffer_fill = static_cast<int32_t>(std::min<size_t>(got, psd_read_buffer_size));
    reader->buffer_pos = 0;
    return reader->buffer_fill;
}

}  // namespace

int32_t psd_read_bytes(psd_reader* reader, void* destination, int32_t count)
{
    if (destination == nullptr || count <= 0 || !fillBuffer(reader)) {
        return 0;
    }
    auto* out = static_cast<uint8_t*>(destination);
    const int32_t asked = count;
    int32_t delivered = 0;
    const int32_t available = reader->buffer_fill - reader->buffer_pos;
    // When the request covers all that is buffered, the buffer is drained first and the rest comes
    // from the stream. A smaller request skips this and is served whole from the buffer in the
    // last branch below.
    if (available > 0 && available <= count) {
        std::memcpy(out, reader->read_buffer + reader->buffer_pos, static_cast<size_t>(available));
        reader->buffer_pos = reader->buffer_fill;
        out += available;
        count -= available;
        delivered += available;
    }
    // A large remainder goes straight into the destination, without a pass through the buffer.
    // With 100 bytes buffered and 5000 asked, 100 are copied and 4900 read directly; a remainder
    // of exactly 4096 still goes through refill.
    if (count > psd_read_buffer_size) {
        const size_t got = reader->ops->read(reader->stream, out, 1, static_cast<size_t>(count));
        delivered += static_cast<int32_t>(std::min<size_t>(got, static_cast<size_t>(count)));
        reader->buffer_pos = reader->buffer_fill;
    } else if (count > 0) {
        if (reader->buffer_fill - reader->buffer_pos == 0) {
            // One refill is enough, as count is at most the buffer's size here; if it brings less,
            // the stream is taken as ended.
            const int32_t copied = std::min(count, refill(reader));
            std::memcpy(out, reader->read_buffer, static_cast<size_t>(copied));
            reader->buffer_pos = copied;
            delivered += copied;
        } else {
            std::memcpy(out, reader->read_buffer + reader->buffer_pos, static_cast<size_t>(count));
            reader->buffer_pos += count;
            delivered += count;
        }
    }
    if (delivered < asked) {
        reader->stream_ended = true;
    }
    // Only bytes really delivered are counted, so consumed stays true after a short read.
    reader->consumed += delivered;
    return delivered;
}

int32_t psd_skip_bytes(psd_reader* reader, int32_t count)
{
    // A skip as long as a lying length stops where the count of consumed
    // bytes would overflow: far past any document.
    count = std::min(count, INT32_MAX - std::max(reader->consumed, 0));
    if (count <= 0 || !fillBuffer(reader)) {
        return 0;
    }
    int32_t skipped = 0;
    const int32_t available = reader->buffer_fill - reader->buffer_pos;
    if (available > 0) {
        const int32_t used = std::min(available, count);
        reader->buffer_pos += used;
        count -= used;
        skipped += used;
    }
    // More than a buffer's worth can remain only when the buffered bytes are used up, so the
    // stream stands exactly at the logical position and a relative seek by the remainder lands
    // right.
    if (count > psd_read_buffer_size) {
        // Counted in full whatever the seek reports: a skip past the end is
        // no failure of its own, the next read finds the end.
        if (reader->ops->seek(reader->stream, count, 1) == 0) {
            reader->stream_ended = true;
        }
        skipped += count;
        reader->buffer_pos = reader->buffer_fill;
    } else if (count > 0) {
        // Short skips read ahead instead of seeking, which leaves the bytes after the skipped ones
        // buffered for the next read.
        const int32_t taken = std::min(count, refill(reader));
        reader->buffer_pos = taken;
        skipped += taken;
        if (taken < count) {
            reader->stream_ended = true;
        }
    }
    reader->consumed += skipped;
    return skipped;
}

void psd_skip_to(psd_reader* reader, int32_t start, int32_t length)
{
    // Summed in 64 bits, since start plus a length from the file can exceed 32. With start 100,
    // length 50 and 120 consumed, 30 bytes are skipped.
    const int64_t rest = static_cast<int64_t>(start) + length - reader->consumed;
    if (rest > 0) {
        psd_skip_bytes(reader, static_cast<int32_t>(std::min<int64_t>(rest, INT32_MAX)));
    }
}

uint8_t psd_read_u8(psd_reader* reader)
{
    uint8_t value = 0;
    return psd_read_bytes(reader, &value, 1) == 1 ? value : 0;
}

uint8_t psd_read_flag(psd_reader* reader)
{
    return psd_read_u8(reader) != 0 ? 1 : 0;
}

uint16_t psd_read_u16(psd_reader* reader)
{
    uint8_t bytes[2];
    if (psd_read_bytes(reader, bytes, 2) != 2) {
        return 0;
    }
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

uint32_t psd_read_key(psd_reader* reader)
{
    uint8_t bytes[4];
    if (psd_read_bytes(reader, bytes, 4) != 4) {
        return 0;
    }
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

int32_t psd_read_i32(psd_reader* reader)
{
    // The bits are kept as they are, so stored FF FF FF FF reads as -1; callers have to expect
    // negative counts and lengths.
    return static_cast<int32_t>(psd_read_key(reader));
}

double psd_read_f64(psd_reader* reader)
{
    uint8_t bytes[8];
    if (psd_read_bytes(reader, bytes, 8) != 8) {
        return 0.0;
    }
    // The first byte ends up in the highest bits whatever the host's byte order, and the bits are
    // then copied into a double: 3F F0 followed by six zero bytes gives 1.0.
    uint64_t bits = 0;
    for (uint8_t byte : bytes) {
        bits = (bits << 8) | byte;
    }
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool psd_exhausted(const psd_reader* reader)
{
    return reader->stream_ended || reader->consumed >= reader->file_length ||
           (reader->block_end > 0 && reader->consumed >= reader->block_end);
}

int64_t psd_bytes_left(const psd_reader* reader)
{
    // Skips count in full even past the end, so consumed can exceed file_length; the result then
    // stays at 0.
    return std::max<int64_t>(0, static_cast<int64_t>(reader->file_length) - reader->consumed);
}

void* psd_calloc(size_t count, size_t element_size)
{
    // Dividing the limit avoids an overflow in count times element_size. A count of zero also
    // gives null, so a caller that treats null as a failure must deal with empty lists first.
    if (count == 0 || element_size == 0 || count > kLargestAllocation / element_size) {
        return nullptr;
    }
    return std::calloc(count, element_size);
}

bool psd_file_holds(const psd_reader* reader, int64_t count, size_t element_size)
{
    // The division rounds down to whole elements: with 100 bytes left and 17 bytes each, 5 fit and
    // 6 do not. element_size must not be 0.
    return count >= 0 && static_cast<uint64_t>(count) <= static_cast<uint64_t>(psd_bytes_left(reader)) / element_size;
}

void* psd_calloc_from_file(const psd_reader* reader, int64_t count, size_t element_size)
{
    // One element_size serves both the file check and the allocation, so this suits data that is
    // as wide in memory as in the file.
    if (count <= 0 || !psd_file_holds(reader, count, element_size)) {
        return nullptr;
    }
    return psd_calloc(static_cast<size_t>(count), element_size);
}

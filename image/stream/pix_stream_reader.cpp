/*
 * Reads little-endian numbers and byte runs from a PixFile within the bounds taken at
 * construction. The first failure is remembered and makes every later read or seek fail, so
 * callers can read several fields and check once.
 */
#include "image/stream/pix_stream_reader.h"

#include <cstring>

#include "image/stream/pix_file.h"

PixStreamReader::PixStreamReader(PixFile& stream)
    : stream_(stream), position_(stream.Position()), end_(stream.TotalSize())
{
    if (position_ < 0 || end_ < 0) {
        position_ = 0;
        end_ = 0;
        failed_ = true;
    }
}

bool PixStreamReader::ReadBytes(void* destination, size_t count)
{
    // A request past the end is refused before the stream is touched. The zeroed destination makes
    // the number readers return 0 on failure.
    if (failed_ || !Fits(count) || stream_.ReadBlock(destination, 1, count) != count) {
        failed_ = true;
        std::memset(destination, 0, count);
        return false;
    }
    position_ += static_cast<int64_t>(count);
    return true;
}

uint8_t PixStreamReader::ReadU8()
{
    uint8_t value = 0;
    ReadBytes(&value, 1);
    return value;
}

uint16_t PixStreamReader::ReadU16()
{
    uint8_t bytes[2];
    ReadBytes(bytes, sizeof(bytes));
    // Bytes 34 12 give 0x1234.
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t PixStreamReader::ReadU32()
{
    uint8_t bytes[4];
    ReadBytes(bytes, sizeof(bytes));
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

bool PixStreamReader::Skip(uint32_t count)
{
    return SeekTo(position_ + count);
}

bool PixStreamReader::SeekTo(int64_t offset)
{
    // end_ came from a 32-bit size, so an offset that passes the range test survives the cast.
    // Seeking exactly to the end is allowed.
    if (failed_ || offset < 0 || offset > end_ || !stream_.SeekTo(static_cast<int32_t>(offset), PixFile::kFromStart)) {
        failed_ = true;
        return false;
    }
    position_ = offset;
    return true;
}

#pragma once

#include <cstddef>
#include <cstdint>

class PixFile;

// The bounded reader of the decoders: little-endian values from a PixFile
// that cannot run past the end of the stream. A short read latches Failed()
// and yields zeros, so a decoder checks once after a group of reads. Sizes
// taken from a file are checked with Fits() before anything is allocated.
class PixStreamReader {
public:
    explicit PixStreamReader(PixFile& stream);

    bool ReadBytes(void* destination, size_t count);
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    bool Skip(uint32_t count);
    // Absolute offset in the stream.
    bool SeekTo(int64_t offset);

    int64_t Position() const { return position_; }
    // Bytes between the position and the end of the stream.
    int64_t Remaining() const { return position_ < end_ ? end_ - position_ : 0; }
    bool Fits(uint64_t count) const { return count <= static_cast<uint64_t>(Remaining()); }
    bool Failed() const { return failed_; }
    // Latches failure for a reason the reader cannot see (a bad value).
    void Fail() { failed_ = true; }
    // Ends the readable part at `end` (an absolute offset) when that comes
    // before the end of the stream: a record of a given size inside a file
    // is read as if the file stopped after it.
    void LimitTo(int64_t end) { end_ = end < end_ ? end : end_; }
    PixFile& Stream() { return stream_; }

private:
    PixFile& stream_;
    int64_t position_;
    int64_t end_;
    bool failed_ = false;
};

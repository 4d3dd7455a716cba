/*
 * Keeps a byte stream in one heap block with a position, a size and an end flag in the manner of
 * stdio. OpenBuffer comes first, since reads, writes and seeks fail without a buffer. Writes pass
 * through PrepareWrite, which calls EnsureCapacity when the block is too small, so size_ never
 * passes capacity_ while a buffer is open.
 */
#include "image/stream/pix_mem_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Growth step: the capacity is the needed size with its low 16 bits cleared,
// plus 64 KiB, so a stream written byte by byte reallocates rarely.
constexpr size_t kGrowthMask = 0xFFFF;
constexpr size_t kGrowthStep = 0x10000;

// Positions are signed 32-bit; a stream never grows past what they can reach.
constexpr size_t kMaxStreamBytes = INT32_MAX;

}  // namespace

PixMemFile::~PixMemFile()
{
    CloseStream();
}

bool PixMemFile::OpenBuffer()
{
    if (buffer_ != nullptr) {
        return false;
    }
    // A non-null pointer is what marks the stream as open, so one byte is allocated even though
    // capacity_ stays 0. The first write then grows the block.
    buffer_ = static_cast<BYTE*>(std::malloc(1));
    if (buffer_ == nullptr) {
        return false;
    }
    size_ = 0;
    position_ = 0;
    capacity_ = 0;
    freeOnClose_ = true;
    return true;
}

// Growing may move the block, so a pointer taken from Data before a write must be fetched again.
bool PixMemFile::EnsureCapacity(size_t needed)
{
    if (capacity_ >= needed) {
        return buffer_ != nullptr;
    }
    // For 70000 bytes the low 16 bits are cleared to 65536 and 65536 added, giving 131072. The
    // result is always larger than needed.
    const size_t newCapacity = (needed & ~kGrowthMask) + kGrowthStep;
    BYTE* grown = needed <= kMaxStreamBytes ? static_cast<BYTE*>(std::realloc(buffer_, newCapacity)) : nullptr;
    if (grown == nullptr) {
        // A failed realloc leaves the old block allocated, so it is released here before the
        // pointer is dropped.
        if (freeOnClose_) {
            std::free(buffer_);
        }
        buffer_ = nullptr;
        size_ = 0;
        capacity_ = 0;
        return false;
    }
    buffer_ = grown;
    freeOnClose_ = true;
    capacity_ = newCapacity;
    return true;
}

bool PixMemFile::CloseStream()
{
    if (buffer_ != nullptr && freeOnClose_) {
        std::free(buffer_);
        // Cleared so that the destructor's call after an explicit close frees nothing twice.
        buffer_ = nullptr;
        size_ = 0;
    }
    return true;
}

size_t PixMemFile::ReadBlock(void* buffer, size_t itemSize, size_t itemCount)
{
    if (buffer_ == nullptr || buffer == nullptr) {
        return 0;
    }
    if (position_ >= size_) {
        atEnd_ = true;
        return 0;
    }
    // Also keeps the division by itemSize below from dividing by zero.
    if (itemSize == 0 || itemCount == 0) {
        return 0;
    }
    const size_t remaining = static_cast<size_t>(size_ - position_);
    // An overflowing product becomes SIZE_MAX and is then cut to what remains.
    size_t bytes = itemCount > SIZE_MAX / itemSize ? SIZE_MAX : itemSize * itemCount;
    if (bytes > remaining) {
        atEnd_ = true;
        bytes = remaining;
    }
    std::memcpy(buffer, buffer_ + position_, bytes);
    position_ += static_cast<int32_t>(bytes);
    // Only whole items are counted, though the bytes of a partial one are copied and passed over:
    // with 10 bytes left, three items of 4 copy 10 bytes and answer 2.
    return bytes / itemSize;
}

bool PixMemFile::PrepareWrite(size_t bytes)
{
    const size_t end = static_cast<size_t>(position_) + bytes;
    // bytes is tested by itself as well, because the sum could wrap. Refusing here, before
    // EnsureCapacity, keeps the existing data when a write is too large.
    if (bytes > kMaxStreamBytes || end > kMaxStreamBytes) {
        return false;
    }
    if (end > capacity_ && !EnsureCapacity(end)) {
        return false;
    }
    // Fills the gap left by a seek past the end: with size 10 and position 15, bytes 10 to 14
    // become zero.
    if (position_ > size_) {
        std::memset(buffer_ + size_, 0, static_cast<size_t>(position_ - size_));
        size_ = position_;
    }
    return true;
}

size_t PixMemFile::WriteBlock(const void* buffer, size_t itemSize, size_t itemCount)
{
    if (buffer_ == nullptr || buffer == nullptr) {
        return 0;
    }
    atEnd_ = false;
    if (itemSize == 0 || itemCount == 0 || itemCount > SIZE_MAX / itemSize) {
        return 0;
    }
    const size_t bytes = itemSize * itemCount;
    if (!PrepareWrite(bytes)) {
        return 0;
    }
    std::memcpy(buffer_ + position_, buffer, bytes);
    position_ += static_cast<int32_t>(bytes);
    // Overwriting inside the data leaves the size alone; only a write past the end extends it.
    if (size_ < position_) {
        size_ = position_;
    }
    return itemCount;
}

bool PixMemFile::PutByte(BYTE value)
{
    if (buffer_ == nullptr) {
        return false;
    }
    atEnd_ = false;
    if (!PrepareWrite(1)) {
        return false;
    }
    buffer_[position_++] = value;
    if (size_ < position_) {
        size_ = position_;
    }
    return true;
}

bool PixMemFile::SeekTo(int32_t offset, int origin)
{
    atEnd_ = false;
    if (buffer_ == nullptr) {
        return false;
    }
    int64_t base = 0;
    switch (origin) {
    case kFromStart:
        base = 0;
        break;
    case kFromCurrent:
        base = position_;
        break;
    case kFromEnd:
        base = size_;
        break;
    default:
        return false;
    }
    int64_t target = base + offset;
    // A target before the start becomes 0 instead of failing as fseek would. A target past the end
    // is accepted, and the size changes only when something is written there.
    if (target < 0) {
        target = 0;
    }
    if (target > INT32_MAX) {
        return false;
    }
    position_ = static_cast<int32_t>(target);
    return true;
}

int32_t PixMemFile::Position()
{
    return buffer_ != nullptr ? position_ : -1;
}

int32_t PixMemFile::TotalSize()
{
    return buffer_ != nullptr ? size_ : -1;
}

bool PixMemFile::FlushStream()
{
    return buffer_ != nullptr;
}

bool PixMemFile::AtEnd()
{
    return buffer_ == nullptr || atEnd_;
}

int32_t PixMemFile::HasError()
{
    if (buffer_ == nullptr) {
        return -1;
    }
    // Reports an error while a seek has left the position beyond the data; a write there or a seek
    // back ends it.
    return position_ > size_ ? 1 : 0;
}

int PixMemFile::GetByte()
{
    if (buffer_ == nullptr || position_ >= size_) {
        atEnd_ = true;
        return -1;
    }
    return buffer_[position_++];
}

char* PixMemFile::ReadLine(char* buffer, int size)
{
    if (buffer_ == nullptr || buffer == nullptr || size <= 0) {
        return nullptr;
    }
    int stored = 0;
    // One place is kept for the closing zero: size 5 stores at most four bytes, and size 1 gives
    // an empty string without reading.
    while (stored < size - 1) {
        const int byte = GetByte();
        if (byte < 0) {
            return nullptr;
        }
        buffer[stored++] = static_cast<char>(byte);
        if (byte == '\n') {
            break;
        }
    }
    buffer[stored] = '\0';
    return buffer;
}

int PixMemFile::ScanValue(const char*, void*)
{
    return 0;
}

#pragma once

#include "image/stream/pix_file.h"

// A PixFile over a growable buffer on the C heap. The buffer belongs to the
// stream while free-on-close is set; a caller that wants the bytes copies them
// out (Data, TotalSize) before the stream goes.
class PixMemFile : public PixFile {
public:
    PixMemFile() = default;
    ~PixMemFile() override;

    // Only on a stream without a buffer: starts an empty owned one.
    bool OpenBuffer();
    // Grows the buffer to at least `needed` bytes; false leaves the stream
    // without a buffer.
    bool EnsureCapacity(size_t needed);

    const BYTE* Data() const { return buffer_; }
    size_t Capacity() const { return capacity_; }

    bool CloseStream() override;
    size_t ReadBlock(void* buffer, size_t itemSize, size_t itemCount) override;
    size_t WriteBlock(const void* buffer, size_t itemSize, size_t itemCount) override;
    bool SeekTo(int32_t offset, int origin) override;
    int32_t Position() override;
    int32_t TotalSize() override;
    bool FlushStream() override;
    bool AtEnd() override;
    int32_t HasError() override;
    bool PutByte(BYTE value) override;
    int GetByte() override;
    char* ReadLine(char* buffer, int size) override;
    int ScanValue(const char* format, void* output) override;

private:
    // Makes room for a write of `bytes` at the position; the gap between the
    // data and a position beyond it reads as zeros.
    bool PrepareWrite(size_t bytes);

    BYTE* buffer_ = nullptr;
    int32_t size_ = 0;
    bool freeOnClose_ = true;
    int32_t position_ = 0;
    size_t capacity_ = 0;
    bool atEnd_ = false;
};

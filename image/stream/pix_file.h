#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// The byte stream every decoder and encoder reads and writes through. It
// mirrors C stdio with stdio's counting conventions; offsets and sizes are
// signed 32-bit. Nothing here throws or logs.
class PixFile {
public:
    // Seek origins, as stdio's SEEK_SET, SEEK_CUR and SEEK_END.
    static constexpr int kFromStart = 0;
    static constexpr int kFromCurrent = 1;
    static constexpr int kFromEnd = 2;

    PixFile() = default;
    PixFile(const PixFile&) = delete;
    PixFile& operator=(const PixFile&) = delete;
    virtual ~PixFile() = default;

    virtual bool CloseStream() = 0;
    // Answers the number of whole items read.
    virtual size_t ReadBlock(void* buffer, size_t itemSize, size_t itemCount) = 0;
    // Answers the number of items written.
    virtual size_t WriteBlock(const void* buffer, size_t itemSize, size_t itemCount) = 0;
    virtual bool SeekTo(int32_t offset, int origin) = 0;
    virtual int32_t Position() = 0;
    virtual int32_t TotalSize() = 0;
    virtual bool FlushStream() = 0;
    virtual bool AtEnd() = 0;
    virtual int32_t HasError() = 0;
    virtual bool PutByte(BYTE value);
    // 0..255, or -1 at the end.
    virtual int GetByte() = 0;
    // Up to size - 1 bytes up to and including a line feed, then a 0; null at
    // the end.
    virtual char* ReadLine(char* buffer, int size) = 0;
    // One value like fscanf; answers the number of fields converted, or -1.
    virtual int ScanValue(const char* format, void* output) = 0;
};

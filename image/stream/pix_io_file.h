#pragma once

#include <cstdio>

#include "image/stream/pix_file.h"
#include "utility/scoped_resource.h"

struct StdioFileTraits {
    using pointer = FILE*;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer file) noexcept { std::fclose(file); }
};
using ScopedStdioFile = utility::ScopedResource<StdioFileTraits>;

// A PixFile over a C stdio FILE*. It never opens a file; a wrapper built over
// a caller's handle never closes it (the caller owns the handle).
class PixIOFile : public PixFile {
public:
    explicit PixIOFile(FILE* handle = nullptr);
    ~PixIOFile() override;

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
    FILE* handle_;
    bool closeOnDestroy_;
};

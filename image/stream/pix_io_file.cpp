/*
 * Passes each stream call on to a C stdio FILE* and answers with a failure value or a neutral one
 * when there is no handle. Position, end and error state live in the FILE itself, so other users
 * of the same handle share them.
 */
#include "image/stream/pix_io_file.h"

// Only a wrapper built without a handle gets the closing flag, so a caller's handle is never
// closed here.
PixIOFile::PixIOFile(FILE* handle) : handle_(handle), closeOnDestroy_(handle == nullptr)
{
}

PixIOFile::~PixIOFile()
{
    if (handle_ != nullptr && closeOnDestroy_) {
        std::fclose(handle_);
    }
}

bool PixIOFile::CloseStream()
{
    // For a caller's handle this reports success without closing or flushing it.
    if (handle_ == nullptr || !closeOnDestroy_) {
        return true;
    }
    const int result = std::fclose(handle_);
    handle_ = nullptr;
    return result == 0;
}

size_t PixIOFile::ReadBlock(void* buffer, size_t itemSize, size_t itemCount)
{
    if (handle_ == nullptr || buffer == nullptr) {
        return 0;
    }
    return std::fread(buffer, itemSize, itemCount, handle_);
}

size_t PixIOFile::WriteBlock(const void* buffer, size_t itemSize, size_t itemCount)
{
    if (handle_ == nullptr || buffer == nullptr) {
        return 0;
    }
    return std::fwrite(buffer, itemSize, itemCount, handle_);
}

bool PixIOFile::SeekTo(int32_t offset, int origin)
{
    return handle_ != nullptr && std::fseek(handle_, offset, origin) == 0;
}

int32_t PixIOFile::Position()
{
    return handle_ != nullptr ? static_cast<int32_t>(std::ftell(handle_)) : 0;
}

int32_t PixIOFile::TotalSize()
{
    if (handle_ == nullptr) {
        return -1;
    }
    // Measures by seeking to the end and back; the seeks also clear the handle's end-of-file flag.
    const long here = std::ftell(handle_);
    std::fseek(handle_, 0, SEEK_END);
    const long size = std::ftell(handle_);
    std::fseek(handle_, here, SEEK_SET);
    return static_cast<int32_t>(size);
}

bool PixIOFile::FlushStream()
{
    return handle_ != nullptr && std::fflush(handle_) == 0;
}

bool PixIOFile::AtEnd()
{
    // feof turns true only after a read has tried to pass the end, not on reaching it.
    return handle_ == nullptr || std::feof(handle_) != 0;
}

int32_t PixIOFile::HasError()
{
    return handle_ != nullptr ? std::ferror(handle_) : -1;
}

bool PixIOFile::PutByte(BYTE value)
{
    // fputc returns the byte written, or EOF, which no BYTE value equals.
    return handle_ != nullptr && std::fputc(value, handle_) == value;
}

int PixIOFile::GetByte()
{
    return handle_ != nullptr ? std::fgetc(handle_) : -1;
}

char* PixIOFile::ReadLine(char* buffer, int size)
{
    if (handle_ == nullptr || buffer == nullptr || size <= 0) {
        return nullptr;
    }
    return std::fgets(buffer, size, handle_);
}

int PixIOFile::ScanValue(const char* format, void* output)
{
    if (handle_ == nullptr || format == nullptr) {
        return -1;
    }
    return std::fscanf(handle_, format, output);
}

// The PNG format object: its libpng callbacks and its entry for the format
// dispatch. Decoding and encoding live in pix_png_decode.cpp and
// pix_png_encode.cpp.
#include "image/png/pix_image_png.h"

#include <png.h>

#include <cstring>
#include <new>

#include "image/stream/pix_file.h"
#include "image/format/pix_format_registry.h"

namespace {

constexpr char kReadError[] = "Read Error";
constexpr char kWriteError[] = "Write Error";
constexpr char kFlushError[] = "Flush Error";

}  // namespace

PixImagePNG::PixImagePNG() : PixImage(kPngTypeId)
{
}

bool PixImagePNG::Fail(const char* message)
{
    SetLastError(message);
    return false;
}

void PixImagePNG::ReadCallback(png_struct_def* png, unsigned char* data, size_t length)
{
    if (png == nullptr) {
        return;
    }
    auto* stream = static_cast<PixFile*>(png_get_io_ptr(png));
    if (stream == nullptr || stream->ReadBlock(data, 1, length) != length) {
        png_error(png, kReadError);
    }
}

void PixImagePNG::WriteCallback(png_struct_def* png, unsigned char* data, size_t length)
{
    if (png == nullptr) {
        return;
    }
    auto* stream = static_cast<PixFile*>(png_get_io_ptr(png));
    if (stream == nullptr || stream->WriteBlock(data, 1, length) != length) {
        png_error(png, kWriteError);
    }
}

void PixImagePNG::FlushCallback(png_struct_def* png)
{
    if (png == nullptr) {
        return;
    }
    auto* stream = static_cast<PixFile*>(png_get_io_ptr(png));
    if (stream == nullptr || !stream->FlushStream()) {
        png_error(png, kFlushError);
    }
}

void PixImagePNG::ErrorCallback(png_struct_def* png, const char* message)
{
    auto* lastError = static_cast<char*>(png_get_error_ptr(png));
    if (lastError != nullptr) {
        size_t length = message != nullptr ? std::strlen(message) : 0;
        if (length > kPixLastErrorSize - 1) {
            length = kPixLastErrorSize - 1;
        }
        if (length != 0) {
            std::memcpy(lastError, message, length);
        }
        lastError[length] = '\0';
    }
    png_longjmp(png, 1);
}

void PixImagePNG::WarningCallback(png_struct_def*, const char*)
{
}

void PixImagePNG::ExpandRow2To4(BYTE* row, uint32_t width)
{
    // From the last pixel back: pixel n's 4-bit slot (byte n / 2) never lies
    // before the 2-bit source of a pixel still to come (byte m / 4, m < n),
    // and where they share byte 0 they use different bits.
    for (uint32_t n = width; n-- > 0;) {
        const BYTE value = static_cast<BYTE>((row[n / 4] >> (6 - 2 * (n % 4))) & 3);
        BYTE& target = row[n / 2];
        target = (n % 2 == 0) ? static_cast<BYTE>((target & 0x0F) | (value << 4))
                              : static_cast<BYTE>((target & 0xF0) | value);
    }
}

namespace {

PixImage* createPng()
{
    return new (std::nothrow) PixImagePNG();
}

bool decodePng(PixImage& object, PixFile* stream)
{
    return static_cast<PixImagePNG&>(object).Decode(stream);
}

bool encodePng(PixImage& object, PixFile* stream)
{
    return static_cast<PixImagePNG&>(object).Encode(stream);
}

}  // namespace

const PixFormatEntry& pixFormatPng()
{
    static const PixFormatEntry entry{"PNG", kPngTypeId, kPngTypeId, createPng, decodePng, encodePng, false};
    return entry;
}

/*
 * Decodes a WBMP stream into the 1-bit bitmap of the base image. Decode reads four multi-byte
 * integers in file order (type, fixed header, width, height) and checks the type and sides, then
 * either stops with the header fields filled or creates the bitmap and copies the rows. Failures
 * past the null check go through Fail, which records the message and returns false.
 */
#include "image/wbmp/pix_image_wbmp.h"

#include "image/format/pix_decoder_entry.h"
#include "image/stream/pix_file.h"
#include "image/stream/pix_stream_reader.h"

namespace {

constexpr uint32_t kWbmpTypeId = 9;
constexpr uint32_t kLargestSide = 0x7FFFFFFF;

constexpr char kNotWbmp[] = "Not a WBMP";
constexpr char kUnsupportedType[] = "Unsupported WBMP type";
constexpr char kCorruptedWbmp[] = "Corrupted WBMP";
constexpr char kWbmpCreateFailed[] = "WBMP Create failed";

}  // namespace

PixImageWBMP::PixImageWBMP() : PixImage(kWbmpTypeId)
{
}

bool PixImageWBMP::Fail(const char* message)
{
    SetLastError(message);
    return false;
}

bool PixImageWBMP::ReadMultiByte(PixStreamReader& reader, uint32_t& value)
{
    uint64_t total = 0;
    while (reader.Remaining() > 0) {
        const uint8_t byte = reader.ReadU8();
        // The bytes 0x81 0x20 give 1, then 1 * 128 + 32 = 160.
        total = total * 128 + (byte & 0x7F);
        // Checked after each byte, so total fits 32 bits before the next multiplication and cannot
        // overflow 64.
        if (total > UINT32_MAX) {
            return false;
        }
        if ((byte & 0x80) == 0) {
            value = static_cast<uint32_t>(total);
            return true;
        }
    }
    return false;
}

bool PixImageWBMP::Decode(PixFile* stream)
{
    if (stream == nullptr) {
        return false;
    }
    PixStreamReader reader(*stream);
    uint32_t type = 0;
    uint32_t fixedHeader = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!ReadMultiByte(reader, type) || !ReadMultiByte(reader, fixedHeader) || !ReadMultiByte(reader, width) ||
        !ReadMultiByte(reader, height)) {
        return Fail(kNotWbmp);
    }
    if (type != 0) {
        return Fail(kUnsupportedType);
    }
    if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) {
        return Fail(kCorruptedWbmp);
    }
    if (info_.escapeCode == -1) {
        header_.biWidth = static_cast<LONG>(width);
        header_.biHeight = static_cast<LONG>(height);
        info_.typeId = kWbmpTypeId;
        return true;
    }

    // Rows the file does not hold would leave the bitmap's memory unwritten.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) + 7) / 8;
    // With both sides at most 0x7FFFFFFF the product stays below 2^59, so it cannot wrap.
    if (!reader.Fits(rowBytes * height)) {
        return Fail(kCorruptedWbmp);
    }
    ForgetTransparency();
    if (Create(static_cast<int32_t>(width), static_cast<int32_t>(height), 1, kWbmpTypeId) == nullptr) {
        return Fail(kWbmpCreateFailed);
    }
    FillGreyPalette();
    // The file holds the top row first, so its first row goes to the highest index and its last to
    // row 0.
    for (int32_t row = static_cast<int32_t>(height) - 1; row >= 0; --row) {
        reader.ReadBytes(RowAddress(row), static_cast<size_t>(rowBytes));
    }
    return true;
}

const PixFormatEntry& pixFormatWbmp()
{
    static const PixFormatEntry entry = pixDecoderEntry<PixImageWBMP>("WBMP", kWbmpTypeId, kWbmpTypeId);
    return entry;
}

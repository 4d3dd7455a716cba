/*
 * Decodes an SKA picture into an 8-bit palette image. Decode reads the header through a
 * PixStreamReader, stops there if only the facts are wanted, and otherwise creates the image,
 * loads palette and pixels, pads the rows and flips them.
 */
#include "image/ska/pix_image_ska.h"

#include <cstring>

#include "image/format/pix_decoder_entry.h"
#include "image/stream/pix_file.h"
#include "image/stream/pix_stream_reader.h"

namespace {

constexpr uint32_t kSkaTypeId = 18;
constexpr uint16_t kSideLimit = 0x8000;
constexpr uint8_t kEightBitDepthCode = 3;
// The file's bytes 00 00 00 01 as ReadU32 assembles them, lowest byte first.
constexpr uint32_t kSignature = 0x01000000;
constexpr size_t kPaletteBytes = 768;

}  // namespace

PixImageSKA::PixImageSKA() : PixImage(kSkaTypeId)
{
}

bool PixImageSKA::Decode(PixFile* stream)
{
    if (stream == nullptr) {
        return false;
    }
    PixStreamReader reader(*stream);
    const uint16_t width = reader.ReadU16();
    const uint16_t height = reader.ReadU16();
    const uint8_t depthCode = reader.ReadU8();
    const uint32_t signature = reader.ReadU32();
    // One test after all four reads is enough, because the reader remembers a failure.
    if (reader.Failed() || width >= kSideLimit || height >= kSideLimit || depthCode != kEightBitDepthCode ||
        signature != kSignature || width == 0 || height == 0) {
        return false;
    }
    if (info_.escapeCode == -1) {
        header_.biWidth = width;
        header_.biHeight = height;
        info_.typeId = kSkaTypeId;
        return true;
    }

    // Sides stay below 0x8000, so the product is at most 32767 * 32767 and fits even a 32-bit
    // size_t. Checking it against the stream first avoids allocating for a truncated file.
    const size_t packedBytes = static_cast<size_t>(width) * height;
    if (!reader.Fits(kPaletteBytes + packedBytes)) {
        return false;
    }
    ForgetTransparency();
    if (Create(width, height, 8, kSkaTypeId) == nullptr) {
        return false;
    }
    BYTE palette[kPaletteBytes];
    // A failed read needs no test here: the reader stays failed, so the pixel read below returns
    // false.
    reader.ReadBytes(palette, sizeof(palette));
    SetPaletteFromTriples(palette, 256);

    // The packed rows go to the start of the pixels, then each moves to its
    // padded place, last row first so none is overwritten before it moves.
    if (!reader.ReadBytes(info_.pixelData, packedBytes)) {
        return false;
    }
    if (width != info_.rowStride) {
        // With width 5 and stride 8, row 1 moves from byte 5 to byte 8 and overlaps itself, hence
        // memmove.
        for (int32_t k = height - 1; k >= 0; --k) {
            std::memmove(RowAddress(k), info_.pixelData + static_cast<size_t>(k) * width, width);
        }
    }
    return FlipVertical();
}

const PixFormatEntry& pixFormatSka()
{
    static const PixFormatEntry entry = pixDecoderEntry<PixImageSKA>("SKA", kSkaTypeId, kSkaTypeId);
    return entry;
}

/*
 * Turns a TGA stream into a bitmap of 8 or 24 bits, plus an alpha plane where the pixels carry
 * alpha. Decode walks the file in its own order with one PixStreamReader: header, ID field, colour
 * map, then the lines, each step leaving the position where the next begins. LayoutOf reduces
 * depth and type to one pixel layout, which settles both the bitmap depth and the way pixels are
 * read. Run-length lines hand their raw packets to the same ExpandRawLine that uncompressed lines
 * use, and pass an unfinished packet on to the next line. Short data latches in the reader and is
 * looked at before each line, as is escapeCode for cancelling.
 */
#include "image/tga/pix_image_tga.h"

#include <algorithm>
#include <cstring>

#include "image/format/pix_decoder_entry.h"
#include "image/stream/pix_file.h"
#include "image/stream/pix_stream_reader.h"

namespace {

constexpr uint32_t kTgaTypeId = 7;
// The sum of the fields readHeader takes one by one. It is not sizeof(Header), which alignment
// padding can make larger.
constexpr uint32_t kHeaderBytes = 18;
constexpr uint8_t kTopDownBit = 0x20;
constexpr uint8_t kRightToLeftBit = 0x10;
constexpr uint8_t kRunPacketBit = 0x80;
// One packet (a header byte and one pixel) describes at most 128 pixels.
constexpr uint64_t kMostPixelsPerByte = 128;

constexpr char kNotTga[] = "Not a TGA";
constexpr char kUnknownType[] = "Unknown TGA image type";
constexpr char kBadHeader[] = "bad TGA header";
constexpr char kTgaCreateFailed[] = "TGA Create failed";
constexpr char kCorruptedTga[] = "corrupted TGA";

bool isCompressed(uint8_t imageType)
{
    return imageType >= 9 && imageType <= 11;
}

bool isKnownType(uint8_t imageType)
{
    // Types 1 to 3 are the raw forms; adding 8 gives the run-length form of the same kind, so grey
    // is 3 or 11.
    return (imageType >= 1 && imageType <= 3) || isCompressed(imageType);
}

bool isGrey(uint8_t imageType)
{
    return imageType == 3 || imageType == 11;
}

// x1rrrrrgggggbbbbb, each 5-bit value shifted up to the top of its byte.
void expand555(uint16_t value, BYTE* bgr)
{
    // The low three bits of each byte stay 0, so white 0x7FFF becomes 248, 248, 248 and not 255.
    // The masks also drop the top bit of the value, which therefore never reaches a colour.
    bgr[0] = static_cast<BYTE>((value << 3) & 0xFF);
    bgr[1] = static_cast<BYTE>((value >> 2) & 0xF8);
    bgr[2] = static_cast<BYTE>((value >> 7) & 0xF8);
}

// Reads in file order, since the stream position alone decides which field a value belongs to.
// Reading singly also keeps struct padding out of it and puts the 16-bit fields in host order.
PixImageTGA::Header readHeader(PixStreamReader& reader)
{
    PixImageTGA::Header header{};
    header.idLength = reader.ReadU8();
    header.colorMapType = reader.ReadU8();
    header.imageType = reader.ReadU8();
    header.colorMapFirst = reader.ReadU16();
    header.colorMapLength = reader.ReadU16();
    header.colorMapEntryBits = reader.ReadU8();
    header.xOrigin = reader.ReadU16();
    header.yOrigin = reader.ReadU16();
    header.width = reader.ReadU16();
    header.height = reader.ReadU16();
    header.pixelDepth = reader.ReadU8();
    header.descriptor = reader.ReadU8();
    return header;
}

bool isValidDepth(uint8_t depth)
{
    // LayoutOf relies on this check: its default case takes whatever is not 8, 15, 16 or 24 for
    // 32-bit pixels.
    return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

bool hasAlpha(PixImageTGA::PixelLayout layout)
{
    return layout == PixImageTGA::PixelLayout::kColour32 || layout == PixImageTGA::PixelLayout::kGreyAlpha16;
}

// Bytes of one pixel in the bitmap: an index (or grey level), or blue, green, red.
int32_t bitmapPixelBytes(PixImageTGA::PixelLayout layout)
{
    return layout == PixImageTGA::PixelLayout::kIndex8 || layout == PixImageTGA::PixelLayout::kGreyAlpha16 ? 1 : 3;
}

}  // namespace

PixImageTGA::PixImageTGA() : PixImage(kTgaTypeId)
{
}

PixImageTGA::PixelLayout PixImageTGA::LayoutOf(const Header& header)
{
    switch (header.pixelDepth) {
    case 8:
        return PixelLayout::kIndex8;
    case 15:
        return PixelLayout::kColour555;
    case 16:
        // Only at 16 bits does the image type change the layout: a grey type makes the two bytes
        // grey and alpha, the others a 5-5-5 colour.
        return isGrey(header.imageType) ? PixelLayout::kGreyAlpha16 : PixelLayout::kColour555;
    case 24:
        return PixelLayout::kColour24;
    default:
        return PixelLayout::kColour32;
    }
}

// Returns false so that a caller can record the message and leave in one statement.
bool PixImageTGA::Fail(const char* message)
{
    SetLastError(message);
    return false;
}

bool PixImageTGA::Decode(PixFile* stream)
{
    // The one failure that sets no error message.
    if (stream == nullptr) {
        return false;
    }
    PixStreamReader reader(*stream);
    if (!reader.Fits(kHeaderBytes)) {
        return Fail(kNotTga);
    }
    const Header header = readHeader(reader);
    if (!isKnownType(header.imageType)) {
        return Fail(kUnknownType);
    }
    // A colour map may be longer than the indices reach (GIMP adds an entry
    // for the transparent colour to a full map of 256): the file's bytes bound
    // it, not the index size.
    if (header.width == 0 || header.height == 0 || header.pixelDepth == 0 || !isValidDepth(header.pixelDepth)) {
        return Fail(kBadHeader);
    }
    // The header-only request ends here, before the ID field, the colour map or the bitmap is
    // touched.
    if (info_.escapeCode == -1) {
        header_.biWidth = header.width;
        header_.biHeight = header.height;
        info_.typeId = kTgaTypeId;
        return true;
    }

    if (!reader.Skip(header.idLength)) {
        return Fail(kCorruptedTga);
    }
    // A file far too short for its size is refused before the bitmap is made.
    const uint64_t pixels = static_cast<uint64_t>(header.width) * header.height;
    // Holds for raw files too, where it is merely loose. A 1000 x 1000 picture needs 7813 bytes
    // after the ID field: 7812 * 128 is 999936, still short of 1000000.
    if (pixels > static_cast<uint64_t>(reader.Remaining()) * kMostPixelsPerByte) {
        return Fail(kCorruptedTga);
    }
    ForgetTransparency();
    const PixelLayout layout = LayoutOf(header);
    const uint32_t bitmapDepth = bitmapPixelBytes(layout) == 1 ? 8 : 24;
    const uint32_t alphaPlanes = hasAlpha(layout) ? 1 : 0;
    if (Create(header.width, header.height, bitmapDepth, kTgaTypeId, alphaPlanes) == nullptr) {
        return Fail(kTgaCreateFailed);
    }
    if (alphaPlanes != 0 && !EnsureAlphaPlane()) {
        return Fail(kTgaCreateFailed);
    }
    if (info_.escapeCode != 0) {
        return Fail(kPixCancelled);
    }
    // Read whatever the image type, because the map lies between the ID field and the pixels; left
    // unread, its bytes would be taken for pixels.
    if (header.colorMapType != 0 && !ReadColorMap(header, reader)) {
        return Fail(kCorruptedTga);
    }
    // Comes after the colour map, so that a map in a grey file does not have the last word on the
    // palette.
    if (isGrey(header.imageType)) {
        FillGreyPalette();
    }

    const bool topDown = (header.descriptor & kTopDownBit) != 0;
    // Lives outside the loop because a packet may cross from one line to the next, and a long one
    // may cross several.
    uint8_t pending = kNoPendingPacket;
    for (int32_t line = 0; line < header.height; ++line) {
        if (info_.escapeCode != 0) {
            return Fail(kPixCancelled);
        }
        // A line that runs short is noticed here on the next pass, so a cut inside the last line
        // does not fail the decode. A run still pending has put the position back before its pixel
        // value, so it does not look like the end of the data.
        if (reader.Failed() || reader.Remaining() == 0) {
            return Fail(kCorruptedTga);
        }
        const int32_t row = topDown ? header.height - 1 - line : line;
        if (isCompressed(header.imageType)) {
            pending = ExpandRleLine(RowAddress(row), header, reader, row, pending);
        } else {
            ExpandRawLine(RowAddress(row), reader, header.width, row, 0, layout);
        }
    }
    if (layout == PixelLayout::kGreyAlpha16) {
        DropAlphaPlaneWhenAllClear();
    }
    // Done once after all lines are in, so the line readers can fill from left to right for both
    // column orders.
    if ((header.descriptor & kRightToLeftBit) != 0) {
        MirrorHorizontal();
    }
    return true;
}

void PixImageTGA::DropAlphaPlaneWhenAllClear()
{
    const size_t bytes = PlaneSize();
    if (alpha_ != nullptr && std::all_of(alpha_, alpha_ + bytes, [](BYTE a) { return a == 0; })) {
        DropAlphaPlane();
    }
}

bool PixImageTGA::ReadColorMap(const Header& header, PixStreamReader& reader)
{
    // Entries are stored in the size the header gives (24 bits in nearly
    // every file); reading them as anything else would shift the pixels too.
    uint32_t entryBytes = (header.colorMapEntryBits + 7u) / 8u;
    // Depths of 15 and 16 give 2 bytes, 24 gives 3 and 32 gives 4. Any other size, such as 0 or 8
    // bits, is read as 3.
    if (entryBytes < 2 || entryBytes > 4) {
        entryBytes = 3;
    }
    BYTE entry[4] = {};
    bool anyAlpha = false;
    // Goes through the whole map even when it is longer than the palette: surplus entries are read
    // and dropped, which leaves the reader at the first pixel.
    for (uint32_t i = 0; i < header.colorMapLength; ++i) {
        if (!reader.ReadBytes(entry, entryBytes)) {
            return false;
        }
        BYTE bgr[3] = {entry[0], entry[1], entry[2]};
        if (entryBytes == 2) {
            // The low byte comes first in the file: bytes 0x00 0x7C make 0x7C00, which expands to
            // red 248 with blue and green 0.
            expand555(static_cast<uint16_t>(entry[0] | (entry[1] << 8)), bgr);
        }
        if (i < header_.biClrUsed) {
            // Only 32-bit entries carry alpha; the fourth byte of the others stays 0.
            const BYTE alpha = entryBytes == 4 ? entry[3] : 0;
            StorePaletteQuad(i, RGBQUAD{bgr[0], bgr[1], bgr[2], alpha});
            anyAlpha = anyAlpha || alpha != 0;
        }
    }
    // A map whose every alpha is 0 was written without alpha: the picture
    // stays opaque. With alpha, indices past the map are opaque.
    if (anyAlpha) {
        RGBQUAD* palette = PaletteAddress();
        // Does nothing when the map fills the palette or is longer than it.
        for (uint32_t i = header.colorMapLength; i < header_.biClrUsed; ++i) {
            palette[i].rgbReserved = 255;
        }
        info_.paletteHasAlpha = true;
    }
    return true;
}

// `row` already points at the first pixel to write; `firstColumn` serves only to find the matching
// place in the alpha plane. Index and 24-bit pixels are stored in the file just as in the bitmap,
// so they are read straight into the row.
void PixImageTGA::ExpandRawLine(BYTE* row, PixStreamReader& reader, int32_t count, int32_t fileLine,
                                int32_t firstColumn, PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::kIndex8:
        reader.ReadBytes(row, static_cast<size_t>(count));
        break;
    case PixelLayout::kColour555:
        for (int32_t i = 0; i < count; ++i) {
            expand555(reader.ReadU16(), row + 3 * i);
        }
        break;
    case PixelLayout::kColour24:
        reader.ReadBytes(row, static_cast<size_t>(count) * 3);
        break;
    case PixelLayout::kColour32:
        ExpandBgraPixels(row, reader, count, AlphaAddress(firstColumn, fileLine));
        break;
    case PixelLayout::kGreyAlpha16:
        ExpandGreyAlphaPixels(row, reader, count, AlphaAddress(firstColumn, fileLine));
        break;
    }
}

void PixImageTGA::ExpandGreyAlphaPixels(BYTE* row, PixStreamReader& reader, int32_t count, BYTE* alpha)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t greyAndAlpha = reader.ReadU16();
        row[i] = static_cast<BYTE>(greyAndAlpha & 0xFF);
        if (alpha != nullptr) {
            alpha[i] = static_cast<BYTE>(greyAndAlpha >> 8);
        }
    }
}

// Goes through a small stack buffer so that the stream is read in blocks and not pixel by pixel. A
// line of 1000 pixels takes passes of 256, 256, 256 and 232; `row` and `alpha` keep advancing from
// one pass to the next.
void PixImageTGA::ExpandBgraPixels(BYTE* row, PixStreamReader& reader, int32_t count, BYTE* alpha)
{
    constexpr int32_t kChunkPixels = 256;
    BYTE bgra[kChunkPixels * 4];
    for (int32_t done = 0; done < count; done += kChunkPixels) {
        const int32_t pixels = count - done < kChunkPixels ? count - done : kChunkPixels;
        // Whole pixels up to the end of the data; a pixel cut by the end and
        // all after it read as zeros, as single reads would give them.
        const int64_t whole = reader.Failed() ? 0 : reader.Remaining() / 4;
        // With 10 bytes left, `whole` is 2: two pixels are read and the rest of the pass is
        // zeroed.
        const int32_t present = whole < pixels ? static_cast<int32_t>(whole) : pixels;
        reader.ReadBytes(bgra, static_cast<size_t>(present) * 4);
        if (present < pixels) {
            std::memset(bgra + static_cast<size_t>(present) * 4, 0, static_cast<size_t>(pixels - present) * 4);
            // Latched by hand, since asking only for pixels that fit never makes the reader run
            // short. Later passes then see Failed() and give zeros.
            reader.Fail();
        }
        for (int32_t i = 0; i < pixels; ++i, row += 3) {
            std::memcpy(row, bgra + 4 * i, 3);
        }
        if (alpha != nullptr) {
            for (int32_t i = 0; i < pixels; ++i) {
                *alpha++ = bgra[4 * i + 3];
            }
        }
    }
}

// Reads the one value a run packet repeats. `pixel` needs room for 3 bytes; `alpha` is written
// only for the two layouts that have it, so the caller's starting value stands for the others.
void PixImageTGA::ReadRunPixel(PixStreamReader& reader, PixelLayout layout, BYTE* pixel, BYTE* alpha)
{
    switch (layout) {
    case PixelLayout::kIndex8:
        pixel[0] = reader.ReadU8();
        break;
    case PixelLayout::kColour555:
        expand555(reader.ReadU16(), pixel);
        break;
    case PixelLayout::kColour24:
        reader.ReadBytes(pixel, 3);
        break;
    case PixelLayout::kColour32: {
        BYTE bgra[4];
        reader.ReadBytes(bgra, sizeof(bgra));
        std::memcpy(pixel, bgra, 3);
        *alpha = bgra[3];
        break;
    }
    case PixelLayout::kGreyAlpha16:
        pixel[0] = reader.ReadU8();
        *alpha = reader.ReadU8();
        break;
    }
}

// Takes the header left by the line before, or kNoPendingPacket, and returns what this line leaves
// over. Every packet covers at least one pixel, so the loop ends at the full width or at a failed
// read, which leaves the rest of the line unwritten.
uint8_t PixImageTGA::ExpandRleLine(BYTE* row, const Header& header, PixStreamReader& reader, int32_t fileLine,
                                   uint8_t pendingPacket)
{
    const int32_t width = header.width;
    const PixelLayout layout = LayoutOf(header);
    const int32_t pixelBytes = bitmapPixelBytes(layout);
    const bool alphaPixels = hasAlpha(layout);
    int32_t column = 0;
    while (column < width && !reader.Failed()) {
        uint8_t packet = pendingPacket;
        pendingPacket = kNoPendingPacket;
        // A header of 0xFF read from the file is a valid run of 128 and cannot be confused with
        // the marker, as the comparison comes before the read.
        if (packet == kNoPendingPacket) {
            packet = reader.ReadU8();
        }
        const bool run = (packet & kRunPacketBit) != 0;
        // Run headers 0x80 to 0xFF mean 1 to 128 pixels, raw headers 0 to 127 likewise.
        int32_t count = run ? packet - 127 : packet + 1;
        const int32_t room = width - column;
        if (count > room) {
            // Taking off the pixels used gives a valid header of the same kind. Run header 147
            // means 20 pixels; with room for 10 it leaves 137, a run of 10. As `count` exceeds
            // `room`, a run stays at 128 or above, and as `room` is at least 1, the result is
            // never 0xFF, the marker.
            pendingPacket = static_cast<uint8_t>(packet - room);
            count = room;
        }
        if (run) {
            // A run cut at the line's end goes on with the same pixel on the
            // next line, which reads the value again.
            const int64_t valueAt = reader.Position();
            BYTE pixel[3] = {};
            BYTE alpha = 0;
            ReadRunPixel(reader, layout, pixel, &alpha);
            if (pendingPacket != kNoPendingPacket) {
                reader.SeekTo(valueAt);
            }
            for (int32_t i = 0; i < count; ++i) {
                std::memcpy(row + pixelBytes * i, pixel, pixelBytes);
                if (alphaPixels) {
                    PutAlpha(column + i, fileLine, alpha);
                }
            }
        } else {
            // A raw packet cut at the line's end needs no seek: its remaining pixels are simply
            // the next bytes in the stream.
            ExpandRawLine(row, reader, count, fileLine, column, layout);
        }
        row += static_cast<ptrdiff_t>(count) * pixelBytes;
        column += count;
    }
    return pendingPacket;
}

const PixFormatEntry& pixFormatTga()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const PixFormatEntry entry = pixDecoderEntry<PixImageTGA>("TGA", kTgaTypeId, kTgaTypeId);
    return entry;
}

/*
 * Turns the fixed-size parts of a GIF stream into plain structs: the header, the image descriptor
 * and colour tables, with 16-bit fields stored low byte first. The readers take their bytes from
 * the stream's current position, so callers must call them in file order.
 */
#include "image/gif/gif_records.h"

#include "image/stream/pix_file.h"

namespace {

int32_t le16(const BYTE* bytes)
{
    return bytes[0] | (bytes[1] << 8);
}

}  // namespace

bool GifColourTable::Read(PixFile& stream, uint32_t entries)
{
    size = entries > 256 ? 256 : entries;
    present = stream.ReadBlock(rgb, 3, size) == size;
    return present;
}

bool readGifScreen(PixFile& stream, GifScreen& screen)
{
    BYTE bytes[13];
    if (stream.ReadBlock(bytes, 1, sizeof(bytes)) != sizeof(bytes) || bytes[0] != 'G' || bytes[1] != 'I' ||
        bytes[2] != 'F' || bytes[3] != '8') {
        return false;
    }
    screen.width = le16(bytes + 6);
    screen.height = le16(bytes + 8);
    screen.flags = bytes[10];
    screen.background = bytes[11];
    return true;
}

bool readGifDescriptor(PixFile& stream, GifFrameDescriptor& descriptor)
{
    BYTE bytes[9];
    if (stream.ReadBlock(bytes, 1, sizeof(bytes)) != sizeof(bytes)) {
        return false;
    }
    descriptor.left = le16(bytes);
    descriptor.top = le16(bytes + 2);
    descriptor.width = le16(bytes + 4);
    descriptor.height = le16(bytes + 6);
    descriptor.flags = bytes[8];
    return true;
}

// Bitmaps here have 1, 4 or 8 bits per pixel: 4 entries give 4, 32 give 8, and an unread table of
// size 0 gives 1.
uint32_t gifDepthFor(uint32_t entries)
{
    if (entries <= 2) {
        return 1;
    }
    return entries <= 16 ? 4 : 8;
}

/*
 * Decodes BMP streams, with or without the 14-byte file header, into the picture held by the base
 * class. Decode wraps the stream in a context that carries the start position, the parsed header
 * and the masks from step to step, and ReadPicture runs the steps: headers, length check, Create,
 * resolution, palette, pixels, flip. Their order matters, because the palette or the masks are
 * read from where the header left the stream, before the jump to the data offset. 16- and 32-bit
 * pixels end as 24-bit rows with alpha in a plane of its own. The functions at the end give the
 * format registry its entry.
 */
#include "image/bmp/pix_image_bmp.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "image/bmp/bmp_data.h"
#include "image/core/pix_data_bound.h"
#include "image/format/pix_format_registry.h"
#include "image/stream/pix_file.h"
#include "image/stream/pix_stream_reader.h"

namespace {

constexpr uint32_t kBmpTypeId = 1;
constexpr uint16_t kBmpSignature = 0x4D42;  // "BM"
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kOs2HeaderBytes = 12;
constexpr uint32_t kOs2v2HeaderBytes = 64;
// BITMAPV3INFOHEADER: the 40 bytes, then red, green, blue and alpha masks.
constexpr uint32_t kV3HeaderBytes = 56;
constexpr uint32_t kV4HeaderBytes = 108;
constexpr uint32_t kV5HeaderBytes = 124;
// From this size on a header carries the red, green and blue masks itself.
constexpr uint32_t kMaskedHeaderBytes = 52;

constexpr DWORD kRgb = 0;
constexpr DWORD kRle8 = 1;
constexpr DWORD kRle4 = 2;
constexpr DWORD kBitfields = 3;
constexpr DWORD kEmbeddedJpeg = 4;
constexpr DWORD kEmbeddedPng = 5;

constexpr char kNotBmp[] = "Not a BMP";
constexpr char kBadInfo[] = "Error reading BMP info";
constexpr char kNoMemory[] = "can't allocate memory";
constexpr char kUnknownCompression[] = "unknown compression";
constexpr char kUnsupportedCompression[] = "compression type not supported";
constexpr char kTooShort[] = "BMP file too short for its picture";
constexpr char kBadBitCount[] = "BMP bit count not supported";

// How many bytes of picture one stored byte can give. Plain rows give one;
// a file cut short still shows what it has while a quarter of its rows are
// there. A run-length pair gives up to 255 pixels.
constexpr uint64_t kMostPlainBytesPerStoredByte = 4;
// A two-byte run fills at most 255 bytes, 127.5 for each stored byte, rounded up.
constexpr uint64_t kMostRle8BytesPerStoredByte = 128;
// The same run of 255 half-byte pixels fills at most 128 bytes, or 64 for each stored byte.
constexpr uint64_t kMostRle4BytesPerStoredByte = 64;
// The fourth byte of a 32-bit pixel without bit fields is its alpha.
constexpr uint32_t kFourthByteMask = 0xFF000000;

// Used when the file states no bit fields: five bits a channel, in the order red, green, blue that
// ExpandBitfields takes.
constexpr uint32_t kDefaultMasks16[3] = {0x7C00, 0x03E0, 0x001F};
constexpr uint32_t kDefaultMasks32[3] = {0xFF0000, 0x00FF00, 0x0000FF};

// Each byte is widened before its shift, so a top byte of 0x80 or more does not run into the sign
// bit of an int.
uint32_t le32(const BYTE* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint16_t le16(const BYTE* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Bytes of the stored rows of a bitmap: 4-byte aligned rows of `bits` per pixel.
uint64_t storedImageBytes(uint32_t bits, int32_t width, int32_t height)
{
    // Widened before negating, since INT32_MIN has no positive 32-bit counterpart.
    const uint64_t w = static_cast<uint64_t>(width < 0 ? -static_cast<int64_t>(width) : width);
    const uint64_t h = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    // Rows round up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes.
    return ((bits * w + 31) / 32) * 4 * h;
}

// Bit count 0 leaves the depth to an embedded JPEG or PNG stream; every
// other picture has one of the depths stored rows can have.
bool isDefinedBitCount(const BITMAPINFOHEADER& info)
{
    switch (info.biBitCount) {
    case 0:
        return info.biCompression == kEmbeddedJpeg || info.biCompression == kEmbeddedPng;
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

bool skipBytes(PixFile& stream, uint32_t count)
{
    return count == 0 || stream.SeekTo(static_cast<int32_t>(count), PixFile::kFromCurrent);
}

}  // namespace

// What one decoding run hands from step to step. The stream is held by reference and must outlive
// the context. The start is remembered because a bitmap may begin in the middle of a stream and
// the data offset counts from there.
struct BmpReadContext {
    explicit BmpReadContext(PixFile& source) : stream(source), start(source.Position()) {}

    PixFile& stream;
    int32_t start;
    // Stays 0 when there is no file header; the pixels are then read from where the stream stands.
    uint32_t dataOffset = 0;
    BITMAPINFOHEADER info{};
    // Red, green, blue and alpha masks of a header long enough to carry them.
    uint32_t headerMasks[4] = {0, 0, 0, 0};
    // Set for a 12-byte header, whose palette entries take 3 bytes instead of 4.
    bool oldBitmap = false;
    // Set when the stored height was negative; the rows are read as they come and flipped at the
    // end.
    bool topDown = false;
};

PixImageBMP::PixImageBMP() : PixImage(kBmpTypeId)
{
}

// Notes the message, if there is one, and gives the result for leaving early. That is true only
// for a dimensions request (escape code -1) on a picture of the BMP type; in a full decode it is
// false, so an error can be noted and returned in one line.
bool PixImageBMP::Finish(const char* message)
{
    if (message != nullptr && message[0] != '\0') {
        SetLastError(message);
    }
    return info_.escapeCode == -1 && info_.typeId == kBmpTypeId;
}

// Reads an info header of one of several sizes into the 40-byte form and, for the sizes listed
// below, leaves the stream just behind it. The masks pointer may be null; otherwise the masks come
// back zero when the header carries none. A missing image size or colour count is filled in, so
// later steps need not treat 0 specially.
bool PixImageBMP::ReadInfoHeader(PixFile* stream, BITMAPINFOHEADER& header, uint32_t* masks)
{
    BYTE raw[kInfoHeaderBytes] = {};
    if (stream == nullptr) {
        return false;
    }
    // A small OS/2 bitmap may end before 40 bytes have followed its header.
    const size_t read = stream->ReadBlock(raw, 1, sizeof(raw));
    // The first four bytes are the header's own size, so a short read passes only for the 12-byte
    // kind.
    if (read != sizeof(raw) && !(read >= kOs2HeaderBytes && le32(raw) == kOs2HeaderBytes)) {
        return false;
    }
    std::memcpy(&header, raw, sizeof(header));
    HeaderFromLittleEndian(header);
    if (masks != nullptr) {
        masks[0] = masks[1] = masks[2] = masks[3] = 0;
    }

    switch (header.biSize) {
    case kOs2HeaderBytes:
        // The 12-byte header has only 16-bit fields after its size. All others stay zero, which
        // means uncompressed, and the unsigned height never makes a top-down picture.
        header = BITMAPINFOHEADER{};
        header.biSize = kOs2HeaderBytes;
        header.biWidth = le16(raw + 4);
        header.biHeight = le16(raw + 6);
        header.biPlanes = le16(raw + 8);
        header.biBitCount = le16(raw + 10);
        // Gives back what was read beyond the header, so that the palette comes next: after a full
        // read of 40 bytes it steps back 28.
        if (!stream->SeekTo(-static_cast<int32_t>(read - kOs2HeaderBytes), PixFile::kFromCurrent)) {
            return false;
        }
        break;
    case kInfoHeaderBytes:
        break;
    case kV3HeaderBytes:
    case kOs2v2HeaderBytes:
    case kV4HeaderBytes:
    case kV5HeaderBytes: {
        // Version 3, 4 and 5 headers keep their masks inside the header, where
        // the masks of a 40-byte header would follow it.
        BYTE rest[kV5HeaderBytes - kInfoHeaderBytes];
        // The case labels bound this to 124 - 40 = 84 bytes, the size of the buffer.
        const uint32_t restBytes = header.biSize - kInfoHeaderBytes;
        if (stream->ReadBlock(rest, 1, restBytes) != restBytes) {
            return false;
        }
        // The 64-byte OS/2 header is long enough but holds other fields at this place, so its
        // bytes must not be taken for masks.
        if (masks != nullptr && header.biSize >= kMaskedHeaderBytes && header.biSize != kOs2v2HeaderBytes) {
            masks[0] = le32(rest);
            masks[1] = le32(rest + 4);
            masks[2] = le32(rest + 8);
            masks[3] = le32(rest + 12);
        }
        break;
    }
    default:
        // A size not listed above is accepted only when the other fields agree with it: more than
        // 40 bytes, a stated image size that covers the rows, one plane and no colour count.
        if (header.biSize <= kInfoHeaderBytes ||
            header.biSizeImage < storedImageBytes(header.biBitCount, header.biWidth, header.biHeight) ||
            header.biPlanes != 1 || header.biClrUsed != 0) {
            return false;
        }
        if (header.biCompression == kRgb && !skipBytes(*stream, header.biSize - kInfoHeaderBytes)) {
            return false;
        }
        break;
    }

    // Plain bitmaps may leave the size at 0. It is worked out in 64 bits and capped, so a huge
    // picture does not wrap to a small size.
    if (header.biSizeImage == 0) {
        const uint64_t bytes = storedImageBytes(header.biBitCount, header.biWidth, header.biHeight);
        header.biSizeImage = bytes > UINT32_MAX ? UINT32_MAX : static_cast<DWORD>(bytes);
    }
    if (header.biClrUsed == 0 && header.biBitCount <= 8) {
        // A count of 0 means a full palette, 256 entries at 8 bits; ReadPalette relies on this to
        // know how much to read.
        header.biClrUsed = 1u << header.biBitCount;
    }
    return true;
}

// The stream must stand at the first byte of the bitmap, as its position here becomes the base for
// the data offset.
bool PixImageBMP::Decode(PixFile* stream)
{
    if (stream == nullptr) {
        return false;
    }
    BmpReadContext context(*stream);
    return ReadPicture(context);
}

bool PixImageBMP::ReadPicture(BmpReadContext& context)
{
    BYTE fileHeader[kFileHeaderBytes];
    if (context.stream.ReadBlock(fileHeader, 1, sizeof(fileHeader)) != sizeof(fileHeader)) {
        return Finish(kNotBmp);
    }
    // Without the signature the bytes are taken for a bare info header and read again from the
    // start.
    if (le16(fileHeader) == kBmpSignature) {
        context.dataOffset = le32(fileHeader + 10);
    } else if (!context.stream.SeekTo(context.start, PixFile::kFromStart)) {
        return Finish(kNotBmp);
    }

    BITMAPINFOHEADER& info = context.info;
    // INT32_MIN is refused because the negation below could not represent its positive value.
    if (!ReadInfoHeader(&context.stream, info, context.headerMasks) || info.biHeight == INT32_MIN) {
        return Finish(kBadInfo);
    }
    if (!isDefinedBitCount(info)) {
        return Finish(kBadBitCount);
    }
    context.oldBitmap = info.biSize == kOs2HeaderBytes;
    if (info.biHeight < 0) {
        context.topDown = true;
        info.biHeight = -info.biHeight;
    }

    // A request for the dimensions ends here, before any pixel memory is taken; the type set just
    // above the return is what makes Finish answer true.
    if (info_.escapeCode == -1) {
        header_.biWidth = info.biWidth;
        header_.biHeight = info.biHeight;
        info_.typeId = kBmpTypeId;
        return Finish(kPixDimensionsReturned);
    }

    const uint32_t alphaPlanes = WillHaveAlpha(context) ? 1 : 0;
    // The length check comes before Create, so a short file claiming a large picture costs no
    // pixel memory. A picture over the memory limit passes it by and is left to Create.
    if (WithinMemoryLimit(info.biWidth, info.biHeight, info.biBitCount, alphaPlanes) && !DataCanFillPicture(context)) {
        return Finish(kTooShort);
    }
    ForgetTransparency();
    if (Create(info.biWidth, info.biHeight, info.biBitCount, kBmpTypeId, alphaPlanes) == nullptr) {
        // The empty message leaves the last error as it stands.
        return Finish("");
    }
    // Pixels per metre become pixels per inch, rounded to nearest: 3780 * 254 / 10000 = 96.012
    // gives 96.
    SetResolutionX(static_cast<int32_t>(std::floor(info.biXPelsPerMeter * 254.0 / 10000.0 + 0.5)));
    SetResolutionY(static_cast<int32_t>(std::floor(info.biYPelsPerMeter * 254.0 / 10000.0 + 0.5)));
    if (info_.escapeCode != 0) {
        return Finish(kPixCancelled);
    }
    ReadPalette(context);
    if (info_.escapeCode != 0) {
        return Finish(kPixCancelled);
    }
    if (!ReadPixels(context)) {
        return false;
    }
    if (context.topDown) {
        FlipVertical();
    }
    return true;
}

// Compares the bytes the rows need with the bytes the stream still has. A 24-bit picture of 100 by
// 100 needs 30000 bytes, so at the plain factor of 4 it takes 7500 stored bytes.
bool PixImageBMP::DataCanFillPicture(BmpReadContext& context)
{
    const BITMAPINFOHEADER& info = context.info;
    uint64_t mostPerStoredByte = kMostPlainBytesPerStoredByte;
    if (info.biBitCount <= 8 && info.biCompression == kRle8) {
        mostPerStoredByte = kMostRle8BytesPerStoredByte;
    } else if (info.biBitCount <= 8 && info.biCompression == kRle4) {
        mostPerStoredByte = kMostRle4BytesPerStoredByte;
    }
    // With no data offset the count starts behind the info header, so a palette or masks still
    // ahead are counted as data too.
    const int64_t dataStart =
        context.dataOffset != 0 ? static_cast<int64_t>(context.start) + context.dataOffset : context.stream.Position();
    const int32_t size = context.stream.TotalSize();
    // A negative total is passed on as -1, while data starting at or beyond the end counts as 0
    // bytes.
    const int64_t stored = size < 0 ? -1 : (dataStart < size ? size - dataStart : 0);
    // Judged at the depth of the picture that will be made: bit count 0
    // still gets a 1-bit picture.
    const uint32_t bits = info.biBitCount == 0 ? 1 : info.biBitCount;
    const uint64_t rows = storedImageBytes(bits, info.biWidth, info.biHeight);
    return pixStoredDataCanYield(rows, stored, mostPerStoredByte);
}

// Plain 32-bit pixels carry alpha in their fourth byte; with bit fields it takes an alpha mask
// inside the header, since masks following a header are three colours only. It is asked before
// Create for the plane count and again when the pixels are read, so the fields it uses must not
// change in between.
bool PixImageBMP::WillHaveAlpha(const BmpReadContext& context)
{
    const BITMAPINFOHEADER& info = context.info;
    const bool alphaMask = info.biCompression == kBitfields && context.headerMasks[3] != 0;
    return (info.biBitCount == 32 && (info.biCompression == kRgb || alphaMask)) ||
           (info.biBitCount == 16 && alphaMask);
}

void PixImageBMP::ReadPalette(BmpReadContext& context)
{
    // Taken from the picture, not the file, where a bit count of 0 still leads to a 1-bit picture
    // with two entries.
    const uint32_t pictureEntries = header_.biBitCount <= 8 ? (1u << header_.biBitCount) : 0;
    if (pictureEntries == 0) {
        return;
    }
    // The file may list more colours than the picture holds: the extra ones
    // are skipped so that data following the palette stays in place.
    const uint32_t fileEntries = context.info.biClrUsed;
    const uint32_t kept = fileEntries < pictureEntries ? fileEntries : pictureEntries;
    const uint32_t entryBytes = context.oldBitmap ? 3 : 4;
    RGBQUAD* palette = PaletteAddress();
    BYTE* area = reinterpret_cast<BYTE*>(palette);
    readBmpBytes(context.stream, area, static_cast<size_t>(kept) * entryBytes);
    if (context.oldBitmap) {
        // The 3-byte entries lie in the palette's own memory and are widened from the last down.
        // Going up, writing entry 0 would overwrite byte 3, the blue of entry 1.
        for (uint32_t i = kept; i-- > 0;) {
            const BYTE blue = area[3 * i];
            const BYTE green = area[3 * i + 1];
            const BYTE red = area[3 * i + 2];
            palette[i] = RGBQUAD{blue, green, red, 0};
        }
    } else {
        for (uint32_t i = 0; i < kept; ++i) {
            palette[i].rgbReserved = 0;
        }
    }
    skipBytes(context.stream, (fileEntries - kept) * entryBytes);
    ClearNearestCache();
}

bool PixImageBMP::ReadPixels(BmpReadContext& context)
{
    PixFile& stream = context.stream;
    const BITMAPINFOHEADER& info = context.info;
    // Called only once the palette has been read; with no data offset the pixels follow it
    // directly.
    const auto seekToData = [&context]() {
        if (context.dataOffset != 0) {
            context.stream.SeekTo(static_cast<int32_t>(context.start + context.dataOffset), PixFile::kFromStart);
        }
    };
    switch (info.biBitCount) {
    case 1:
    case 4:
    case 8:
        seekToData();
        if (info.biCompression == kRgb) {
            // File and picture pad their rows alike at these depths, so one read fills them all.
            readBmpBytes(stream, info_.pixelData, header_.biSizeImage);
        } else if (info.biCompression == kRle8) {
            DecodeRle8(stream);
        } else if (info.biCompression == kRle4) {
            DecodeRle4(stream);
        } else {
            return Finish(kUnsupportedCompression);
        }
        return true;
    case 16:
    case 32:
        // These depths seek for themselves, because masks may stand between the header and the
        // pixels and must be read before the jump.
        return ReadBitfieldPixels(context, info.biBitCount);
    case 24:
        seekToData();
        if (info.biCompression != kRgb) {
            return Finish(kUnknownCompression);
        }
        readBmpBytes(stream, info_.pixelData, header_.biSizeImage);
        return true;
    default:
        // Bit count 0 ends here: an embedded JPEG or PNG is not decoded, and the picture is zeroed
        // and counts as read.
        std::memset(info_.pixelData, 0, header_.biSizeImage);
        return true;
    }
}

// Settles the colour masks, then reads the stored pixels, takes their alpha and expands their
// colours. Masks come from the header if it has any, else from the 12 bytes behind it; without bit
// fields the defaults hold.
bool PixImageBMP::ReadBitfieldPixels(BmpReadContext& context, uint32_t bits)
{
    const BITMAPINFOHEADER& info = context.info;
    uint32_t masks[3];
    std::memcpy(masks, bits == 16 ? kDefaultMasks16 : kDefaultMasks32, sizeof(masks));
    if (info.biCompression == kBitfields) {
        if (context.headerMasks[0] | context.headerMasks[1] | context.headerMasks[2]) {
            std::memcpy(masks, context.headerMasks, sizeof(masks));
        } else {
            BYTE stored[12];
            readBmpBytes(context.stream, stored, sizeof(stored));
            for (int i = 0; i < 3; ++i) {
                masks[i] = le32(stored + 4 * i);
            }
        }
    }
    if (context.dataOffset != 0) {
        context.stream.SeekTo(static_cast<int32_t>(context.start + context.dataOffset), PixFile::kFromStart);
    }
    const size_t width = static_cast<size_t>(header_.biWidth);
    const size_t height = static_cast<size_t>(header_.biHeight);
    if (bits == 16) {
        if (info.biCompression != kRgb && info.biCompression != kBitfields) {
            return Finish(kUnknownCompression);
        }
        // The words fit into the picture's own buffer: at a width of 5 a stored row takes 12 bytes
        // and a 24-bit row 16.
        readBmpBytes(context.stream, info_.pixelData, (width + 1) / 2 * 4 * height);
        // Alpha first: the colours are expanded over the words in place.
        if (WillHaveAlpha(context)) {
            ReadAlphaThroughMask(info_.pixelData, 16, context.headerMasks[3]);
        }
        ExpandBitfields(info_.pixelData, masks[0], masks[1], masks[2], 16);
        return true;
    }

    if (info.biCompression != kRgb && info.biCompression != kBitfields) {
        return Finish(kUnknownCompression);
    }
    // Four bytes a pixel do not fit into 24-bit rows, so these pixels get a buffer of their own.
    const size_t bytes = width * height * 4;
    BYTE* quads = static_cast<BYTE*>(std::malloc(bytes));
    if (quads == nullptr) {
        return Finish(kNoMemory);
    }
    readBmpBytes(context.stream, quads, bytes);
    if (WillHaveAlpha(context)) {
        ReadAlphaThroughMask(quads, 32, info.biCompression == kRgb ? kFourthByteMask : context.headerMasks[3]);
    }
    ExpandBitfields(quads, masks[0], masks[1], masks[2], 32);
    std::free(quads);
    return true;
}

// Fills the alpha plane, one byte a pixel without row padding, from pixels still in their stored
// form. If the plane cannot be had, the picture goes on without it.
void PixImageBMP::ReadAlphaThroughMask(const BYTE* words, uint32_t bits, uint32_t alphaMask)
{
    if (!EnsureAlphaPlane()) {
        return;
    }
    const size_t width = static_cast<size_t>(header_.biWidth);
    const size_t height = static_cast<size_t>(header_.biHeight);
    // 16-bit rows are padded to 4 bytes, 32-bit rows need no padding.
    const size_t stride = bits == 16 ? (width + 1) / 2 * 4 : width * 4;
    bool anyAlpha = false;
    for (size_t y = 0; y < height; ++y) {
        const BYTE* row = words + y * stride;
        BYTE* alpha = alpha_ + y * width;
        for (size_t x = 0; x < width; ++x) {
            const uint32_t word = bits == 16 ? le16(row + 2 * x) : le32(row + 4 * x);
            alpha[x] = bmpMaskedChannel(word, alphaMask);
            anyAlpha = anyAlpha || alpha[x] != 0;
        }
    }
    // A writer that leaves every alpha 0 meant an opaque picture.
    if (!anyAlpha) {
        // Inverting turns the zeros into 255, fully opaque.
        InvertAlphaPlane();
    }
}

namespace {

// Gives null instead of throwing when memory runs out.
PixImage* createBmp()
{
    return new (std::nothrow) PixImageBMP();
}

// The cast holds only for an object that createBmp made, so the entry below must keep the two
// together.
bool decodeBmp(PixImage& object, PixFile* stream)
{
    return static_cast<PixImageBMP&>(object).Decode(stream);
}

}  // namespace

// The entry is built on the first call and lasts until the program ends, so callers may keep the
// reference.
const PixFormatEntry& pixFormatBmp()
{
    static const PixFormatEntry entry{"BMP", kBmpTypeId, kBmpTypeId, createBmp, decodeBmp, nullptr, false};
    return entry;
}

/*
 * Decode tries the stream as a placeable WMF and, if that fails, rewinds and tries it as an EMF;
 * either way it ends with one enhanced metafile and a pixel size. Both loaders check headers and
 * record framing before GDI gets the bytes, and the caller owns the metafile they return. Render
 * plays it onto a screen-compatible bitmap within a time budget and copies the result into the
 * image's own pixels. On entry info_.escapeCode -1 asks for the size alone; during rendering a
 * nonzero value means cancelled.
 */
#include "image/metafile/pix_image_wmf.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/format/pix_decoder_entry.h"
#include "image/metafile/metafile_framing.h"
#include "image/metafile/metafile_playback.h"
#include "image/stream/pix_file.h"
#include "image/stream/pix_stream_reader.h"
#include "utility/scoped_resource.h"

namespace {

constexpr uint32_t kWmfTypeId = 10;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// The file packs the header into 4 + 2 + 8 + 2 + 4 + 2 = 22 bytes. The struct is padded to 24, so
// its sizeof cannot serve as the offset of the metafile behind it.
constexpr uint32_t kPlaceableHeaderBytes = 22;
constexpr uint32_t kStandardHeaderBytes = 18;
constexpr uint16_t kLargestUnitsPerInch = 2540;
constexpr uint32_t kEnhancedHeaderBytes = 108;
constexpr uint32_t kEmfSignature = 0x464D4520;
// The picture description's unit, HIMETRIC: 0.01 mm, 2540 to the inch.
constexpr int64_t kHimetricPerInch = 2540;
// Where the standard header keeps the metafile's size in words.
constexpr size_t kStandardSizeFieldAt = 6;
// A logical palette counts its entries in 16 bits.
constexpr UINT kMostLogicalPaletteEntries = 0xFFFF;

constexpr char kCorruptedWmf[] = "corrupted WMF";
constexpr char kEmpty[] = "empty WMF";
constexpr char kTooSlow[] = "WMF takes too long to draw";
constexpr char kTooFar[] = "WMF draws far beyond its picture";

struct EnhMetaFileTraits {
    using pointer = HENHMETAFILE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer metafile) noexcept { ::DeleteEnhMetaFile(metafile); }
};
using ScopedEnhMetaFile = utility::ScopedResource<EnhMetaFileTraits>;

struct ScreenDcTraits {
    using pointer = HDC;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer dc) noexcept { ::ReleaseDC(nullptr, dc); }
};
using ScopedScreenDc = utility::ScopedResource<ScreenDcTraits>;

// The whole rest of the stream (or `count` bytes of it), or nothing.
bool readExactly(PixStreamReader& reader, std::vector<uint8_t>& bytes, uint64_t count)
{
    if (!reader.Fits(count)) {
        return false;
    }
    bytes.resize(static_cast<size_t>(count));
    return reader.ReadBytes(bytes.data(), bytes.size());
}

// The box's own size: played into the box, a description of another shape
// would stretch where the glyphs stand but not the glyphs, spreading text
// apart or running it off the picture.
METAFILEPICT pictureOfBox(const PixImageWMF::PlaceableHeader& header)
{
    // CheckPlaceableHeader has already ruled out zero units per inch. A box 2880 units wide at
    // 1440 per inch gives 2880 * 2540 / 1440 = 5080, which is two inches.
    const int64_t units = header.unitsPerInch;
    const int64_t width = (static_cast<int64_t>(header.right) - header.left) * kHimetricPerInch / units;
    const int64_t height = (static_cast<int64_t>(header.bottom) - header.top) * kHimetricPerInch / units;
    return METAFILEPICT{MM_ANISOTROPIC, static_cast<LONG>(width), static_cast<LONG>(height), nullptr};
}

// Takes the standard metafile with the placeable header already cut off. The caller owns the
// result; null means GDI refused both attempts.
HENHMETAFILE convertWindowsMetafile(const std::vector<uint8_t>& bytes, const PixImageWMF::PlaceableHeader& header)
{
    ScopedScreenDc screen(GetDC(nullptr));
    METAFILEPICT picture = pictureOfBox(header);
    HENHMETAFILE metafile = SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), screen.get(), &picture);
    // A metafile refused under MM_ANISOTROPIC gets a second attempt in MM_TEXT; the extents stay
    // as they were.
    if (metafile == nullptr) {
        picture.mm = MM_TEXT;
        metafile = SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), screen.get(), &picture);
    }
    return metafile;
}

int32_t screenPixelsPerInch(int index)
{
    ScopedScreenDc screen(GetDC(nullptr));
    return screen ? GetDeviceCaps(screen.get(), index) : 96;
}

}  // namespace

PixImageWMF::PixImageWMF() : PixImage(kWmfTypeId)
{
}

bool PixImageWMF::Fail(const char* message)
{
    SetLastError(message);
    return false;
}

// The checksum is the XOR of the ten 16-bit words in front of it, so the 32-bit fields are split
// into halves. For a box 0, 0, 1440, 1440 at 1440 units per inch, handle and reserved zero, the
// key's halves give 0x5711, two of the three 0x05A0 words cancel out, and the checksum must be
// 0x52B1.
bool PixImageWMF::CheckPlaceableHeader(const PlaceableHeader& header)
{
    const uint16_t words[10] = {static_cast<uint16_t>(header.key & 0xFFFF),
                                static_cast<uint16_t>(header.key >> 16),
                                header.handle,
                                static_cast<uint16_t>(header.left),
                                static_cast<uint16_t>(header.top),
                                static_cast<uint16_t>(header.right),
                                static_cast<uint16_t>(header.bottom),
                                header.unitsPerInch,
                                static_cast<uint16_t>(header.reserved & 0xFFFF),
                                static_cast<uint16_t>(header.reserved >> 16)};
    uint16_t sum = 0;
    for (uint16_t word : words) {
        sum ^= word;
    }
    return sum == header.checksum && header.unitsPerInch != 0 && header.unitsPerInch <= kLargestUnitsPerInch;
}

// Each step scales the other side by the same factor, in 64 bits so that the product cannot
// overflow. The height is tested after the width's step has changed it: 5000 x 10000 becomes 4000
// x 8000, then 2000 x 4000. Both sides must be positive, which Decode checks first.
void PixImageWMF::ClampSize(int32_t& width, int32_t& height)
{
    if (width > kLargestSide) {
        height = static_cast<int32_t>(static_cast<int64_t>(height) * kLargestSide / width);
        width = kLargestSide;
    }
    if (height > kLargestSide) {
        width = static_cast<int32_t>(static_cast<int64_t>(width) * kLargestSide / height);
        height = kLargestSide;
    }
}

HENHMETAFILE PixImageWMF::LoadPlaceableMetafile(PixFile* stream, PlaceableHeader& header)
{
    PixStreamReader reader(*stream);
    // Both values are taken before anything is read: start anchors the later seek, and fileBytes
    // still counts the placeable header, which the size check below relies on.
    const int64_t start = reader.Position();
    const int64_t fileBytes = reader.Remaining();
    header.key = reader.ReadU32();
    header.handle = reader.ReadU16();
    header.left = static_cast<int16_t>(reader.ReadU16());
    header.top = static_cast<int16_t>(reader.ReadU16());
    header.right = static_cast<int16_t>(reader.ReadU16());
    header.bottom = static_cast<int16_t>(reader.ReadU16());
    header.unitsPerInch = reader.ReadU16();
    header.reserved = reader.ReadU32();
    header.checksum = reader.ReadU16();
    if (reader.Failed() || header.key != kPlaceableKey || !CheckPlaceableHeader(header)) {
        return nullptr;
    }
    const uint16_t type = reader.ReadU16();
    // Skips the header's size and version words to reach the total size at offset 6. That is
    // stated in 16-bit words, hence the doubling.
    reader.Skip(4);
    const uint64_t metafileBytes = static_cast<uint64_t>(reader.ReadU32()) * 2;
    if (reader.Failed() || (type != 1 && type != 2) || metafileBytes < kStandardHeaderBytes) {
        return nullptr;
    }
    // Some writers count the placeable header in the metafile's size, and so
    // state more bytes than follow it: the metafile is what is there, as long
    // as its records are whole up to the end-of-file record.
    if (metafileBytes > static_cast<uint64_t>(fileBytes) || !reader.SeekTo(start + kPlaceableHeaderBytes)) {
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    // A 1000-byte file that states 500 words (1000 bytes) passes the check above, and min() then
    // takes the 978 bytes that follow the placeable header.
    if (!readExactly(reader, bytes, std::min(metafileBytes, static_cast<uint64_t>(reader.Remaining()))) ||
        !wmfRecordsFit(bytes.data(), bytes.size())) {
        return nullptr;
    }
    if (bytes.size() < metafileBytes) {
        // The converter is handed a header that agrees with its bytes.
        const uint32_t words = static_cast<uint32_t>(bytes.size() / 2);
        for (size_t i = 0; i < 4; ++i) {
            bytes[kStandardSizeFieldAt + i] = static_cast<uint8_t>(words >> (8 * i));
        }
    }
    return convertWindowsMetafile(bytes, header);
}

// Takes everything from the current position to the end of the stream as one EMF. The caller owns
// the returned metafile.
HENHMETAFILE PixImageWMF::LoadEnhancedMetafile(PixFile* stream, ENHMETAHEADER& header)
{
    PixStreamReader reader(*stream);
    const int64_t start = reader.Position();
    uint8_t head[kEnhancedHeaderBytes];
    if (!reader.ReadBytes(head, sizeof(head))) {
        return nullptr;
    }
    ENHMETAHEADER peek{};
    // The struct's size depends on the Windows version targeted, so only as much as both sides
    // hold is copied, and the rest of peek stays zero.
    std::memcpy(&peek, head, std::min(sizeof(peek), sizeof(head)));
    if (peek.iType != EMR_HEADER || peek.dSignature != kEmfSignature) {
        return nullptr;
    }
    // The player sizes its palette by the header's count; the entries are in
    // the file, so a count the file cannot hold is a lie.
    std::vector<uint8_t> bytes;
    if (!reader.SeekTo(start) || !readExactly(reader, bytes, static_cast<uint64_t>(reader.Remaining())) ||
        static_cast<uint64_t>(peek.nPalEntries) * sizeof(PALETTEENTRY) > bytes.size() ||
        !emfRecordsFit(bytes.data(), bytes.size())) {
        return nullptr;
    }
    HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    // Nothing owns the handle yet, so it has to be deleted here before null is returned.
    if (metafile != nullptr && GetEnhMetaFileHeader(metafile, sizeof(header), &header) == 0) {
        DeleteEnhMetaFile(metafile);
        return nullptr;
    }
    return metafile;
}

bool PixImageWMF::Decode(PixFile* stream)
{
    if (stream == nullptr) {
        return false;
    }
    const int32_t start = stream->Position();
    int32_t width = 0;
    int32_t height = 0;
    PlaceableHeader placeable{};
    ScopedEnhMetaFile metafile(LoadPlaceableMetafile(stream, placeable));
    if (metafile) {
        const int32_t units = placeable.unitsPerInch;
        // Units become screen pixels, and adding half of units rounds to the nearest: 1008 units
        // at 1000 per inch on a 96 dpi screen give (96768 + 500) / 1000 = 97.
        width = ((placeable.right - placeable.left) * screenPixelsPerInch(LOGPIXELSX) + units / 2) / units;
        height = ((placeable.bottom - placeable.top) * screenPixelsPerInch(LOGPIXELSY) + units / 2) / units;
    } else {
        ENHMETAHEADER enhanced{};
        // The failed WMF attempt has moved the stream, so it goes back to where Decode found it.
        stream->SeekTo(start, PixFile::kFromStart);
        metafile.reset(LoadEnhancedMetafile(stream, enhanced));
        width = enhanced.rclBounds.right - enhanced.rclBounds.left;
        height = enhanced.rclBounds.bottom - enhanced.rclBounds.top;
    }
    if (!metafile) {
        return Fail(kCorruptedWmf);
    }
    if (info_.escapeCode == -1) {
        header_.biWidth = width;
        header_.biHeight = height;
        info_.typeId = kWmfTypeId;
        SetLastError(kPixDimensionsReturned);
        return true;
    }
    // A box drawn the wrong way round has no size either.
    if (width <= 0 || height <= 0) {
        return Fail(kEmpty);
    }
    ClampSize(width, height);
    return Render(metafile.get(), width, height);
}

bool PixImageWMF::Render(HENHMETAFILE metafile, int32_t width, int32_t height)
{
    utility::ScopedGdiObject bitmap;
    utility::ScopedMemoryDc memory;
    {
        // Both objects are made from the screen DC: a new memory DC holds a one-pixel monochrome
        // bitmap, so a bitmap made compatible with it would be monochrome too.
        ScopedScreenDc screen(GetDC(nullptr));
        bitmap.reset(CreateCompatibleBitmap(screen.get(), width, height));
        memory.reset(CreateCompatibleDC(screen.get()));
    }
    if (!bitmap || !memory) {
        return false;
    }
    const int depth = GetDeviceCaps(memory.get(), BITSPIXEL);
    const RECT area{0, 0, width, height};
    HGDIOBJ previousBitmap = SelectObject(memory.get(), bitmap.get());
    const COLORREF previousBackground = SetBkColor(memory.get(), GetSysColor(COLOR_WINDOW));
    // An opaque text call with no characters just fills the rectangle with the background colour,
    // so no brush is needed.
    ExtTextOutW(memory.get(), 0, 0, ETO_OPAQUE, &area, L"", 0, nullptr);
    SetBkColor(memory.get(), previousBackground);

    utility::ScopedGdiObject palette;
    HPALETTE previousPalette = nullptr;
    const UINT paletteEntries = GetEnhMetaFilePaletteEntries(metafile, 0, nullptr);
    if (paletteEntries != 0 && paletteEntries != GDI_ERROR && paletteEntries <= kMostLogicalPaletteEntries) {
        // LOGPALETTE already holds one entry, so the block has one to spare. The limit above keeps
        // the count within the 16-bit palNumEntries.
        std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * paletteEntries);
        auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
        logical->palVersion = 0x300;
        logical->palNumEntries = static_cast<WORD>(paletteEntries);
        GetEnhMetaFilePaletteEntries(metafile, paletteEntries, logical->palPalEntry);
        palette.reset(CreatePalette(logical));
        if (palette) {
            previousPalette = SelectPalette(memory.get(), static_cast<HPALETTE>(palette.get()), FALSE);
            RealizePalette(memory.get());
        }
    }
    // A file whose records would take longer to draw than its size and its
    // picture allow, or draw far beyond the picture, is refused.
    const double budget = metafilePlaybackBudgetNanoseconds(GetEnhMetaFileBits(metafile, 0, nullptr), area);
    const MetafilePlayback playback = playMetafileWithinBudget(memory.get(), metafile, area, info_.escapeCode, budget);
    // The bitmap leaves the DC before GetDIBits, which must not be given a selected one, and the
    // palette leaves it before its owner deletes it. Doing this ahead of the outcome checks covers
    // the returns below as well.
    SelectObject(memory.get(), previousBitmap);
    if (previousPalette != nullptr) {
        SelectPalette(memory.get(), previousPalette, FALSE);
    }
    if (playback == MetafilePlayback::OutOfTime) {
        return Fail(kTooSlow);
    }
    if (playback == MetafilePlayback::OutOfReach) {
        return Fail(kTooFar);
    }
    if (info_.escapeCode != 0) {
        return Fail(kPixCancelled);
    }

    ForgetTransparency();
    // Create supplies the pixel buffer and bitmap header that GetDIBits fills, so it has to
    // succeed first.
    if (Create(width, height, static_cast<uint32_t>(depth), kWmfTypeId) == nullptr) {
        return false;
    }
    const int copied = GetDIBits(memory.get(), static_cast<HBITMAP>(bitmap.get()), 0, static_cast<UINT>(height),
                                 info_.pixelData, reinterpret_cast<BITMAPINFO*>(Dib()), DIB_RGB_COLORS);
    return copied > 0;
}

const PixFormatEntry& pixFormatWmf()
{
    // Built on the first call and kept for the rest of the program, so the reference stays valid.
    static const PixFormatEntry entry = pixDecoderEntry<PixImageWMF>("WMF", kWmfTypeId, kWmfTypeId);
    return entry;
}

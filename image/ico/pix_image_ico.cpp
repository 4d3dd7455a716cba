#include "image/ico/pix_image_ico.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "image/stream/pix_file.h"
#include "image/format/pix_format_registry.h"
#include "image/png/pix_image_png.h"
#include "image/stream/pix_mem_file.h"
#include "image/stream/pix_stream_reader.h"

namespace {

constexpr uint32_t kIcoTypeId = 5;
constexpr uint16_t kIconFileType = 1;
constexpr uint16_t kCursorFileType = 2;
constexpr uint32_t kFileHeaderBytes = 6;
constexpr uint32_t kEntryBytes = 16;
constexpr uint32_t kInfoHeaderBytes = 40;
// The writer always produces one entry, whose data follows the directory.
constexpr uint32_t kFirstImageOffset = kFileHeaderBytes + kEntryBytes;
// A directory entry holds each side in one byte; larger pictures go as PNG.
constexpr int32_t kLargestBitmapSide = 255;
constexpr int32_t kLargestEntrySide = 256;
// An entry's data that start so are a PNG stream, whatever size the directory
// gives (a bitmap entry starts with its header size, 40).
constexpr BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

constexpr char kNullStream[] = "null file handler";
constexpr char kNullImage[] = "null image!!!";
constexpr char kNotAnIcon[] = "PixImageICO: not an icon file";
constexpr char kNoSuchImage[] = "PixImageICO: no such image in the icon";
constexpr char kTruncated[] = "PixImageICO: truncated image data";
constexpr char kWriteFailed[] = "PixImageICO: can't write the icon";

uint32_t maskRowBytesFor(int32_t width)
{
    return ((static_cast<uint32_t>(width) + 31) / 32) * 4;
}

bool maskBitSet(const BYTE* mask, uint32_t rowBytes, int32_t x, int32_t y)
{
    return ((mask[static_cast<size_t>(y) * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1) != 0;
}

void setMaskBit(BYTE* mask, uint32_t rowBytes, int32_t x, int32_t y)
{
    mask[static_cast<size_t>(y) * rowBytes + (x >> 3)] |= static_cast<BYTE>(0x80 >> (x & 7));
}

bool sameQuad(const RGBQUAD& a, const RGBQUAD& b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed &&
           a.rgbReserved == b.rgbReserved;
}

void put16(std::vector<BYTE>& out, uint32_t value)
{
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}

void put32(std::vector<BYTE>& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

bool writeAll(PixFile& stream, const void* bytes, size_t count)
{
    return count == 0 || stream.WriteBlock(bytes, 1, count) == count;
}

}  // namespace

// Outside the anonymous namespace: IcoReadContext, which the class's header
// names, holds one.
struct IconDirEntry {
    BYTE width;
    BYTE height;
    BYTE colorCount;
    BYTE reserved;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t bytesInResource;
    uint32_t imageOffset;
};

struct IcoReadContext {
    explicit IcoReadContext(PixFile& stream) : reader(stream), start(reader.Position()) {}

    PixStreamReader reader;
    int64_t start;
    uint16_t count = 0;
    IconDirEntry entry{};
};

namespace {

// A directory byte holds sides up to 255; both bytes 0 stand for 256 x 256.
bool entryIsLargest(const IconDirEntry& entry)
{
    return entry.width == 0 && entry.height == 0;
}

// A bitmap entry's side: the directory's byte, or where that byte is 0 (256,
// one side or both) the bitmap header's own, as the system draws it; the
// header's height counts the AND mask's rows too. A header side of no icon's
// size keeps the 256 that the 0 stands for.
int32_t bitmapSide(BYTE directorySide, int32_t headerSide)
{
    if (directorySide != 0) {
        return directorySide;
    }
    return headerSide > 0 && headerSide <= kLargestEntrySide ? headerSide : kLargestEntrySide;
}

int32_t bitmapWidth(const IconDirEntry& entry, const BITMAPINFOHEADER& header)
{
    return bitmapSide(entry.width, header.biWidth);
}

int32_t bitmapHeight(const IconDirEntry& entry, const BITMAPINFOHEADER& header)
{
    return bitmapSide(entry.height, header.biHeight / 2);
}

}  // namespace

struct IcoWritePlan {
    uint16_t bitCount = 0;
    uint32_t colourBytes = 0;
    uint32_t maskRowBytes = 0;
    uint32_t maskBytes = 0;
    // A picture with an alpha plane and no palette goes as 32-bit quads.
    bool alphaQuads = false;
    bool asPng = false;
    PixMemFile png;
    uint32_t bytesInResource = 0;
};

PixImageICO::PixImageICO() : PixImage(kIcoTypeId)
{
}

bool PixImageICO::Fail(const char* message)
{
    SetLastError(message);
    return false;
}

// ---- reading ----

bool PixImageICO::Decode(PixFile* stream)
{
    if (stream == nullptr) {
        return Fail(kNullStream);
    }
    IcoReadContext context(*stream);
    if (!ReadDirectory(context)) {
        return false;
    }
    if (info_.escapeCode == -1) {
        return ReadHeaderOnly(context);
    }
    if (!SeekToEntry(context)) {
        return Fail(kTruncated);
    }
    if (EntryHoldsPng(context)) {
        return ReadEmbeddedPng(context);
    }
    return ReadBitmapEntry(context);
}

bool PixImageICO::EntryHoldsPng(IcoReadContext& context)
{
    // The directory's size says nothing: pamtowinicon gives PNG entries their
    // real size and icotool stores 256-pixel bitmaps under the 0 x 0 that has
    // long meant PNG. The entry's first bytes tell.
    PixStreamReader& reader = context.reader;
    BYTE head[sizeof(kPngSignature)] = {};
    const size_t present = static_cast<size_t>(std::min<int64_t>(reader.Remaining(), sizeof(head)));
    const int64_t entryStart = reader.Position();
    reader.ReadBytes(head, present);
    reader.SeekTo(entryStart);
    if (present == sizeof(head) && std::memcmp(head, kPngSignature, sizeof(head)) == 0) {
        return true;
    }
    // A 0 x 0 entry that is no bitmap either goes to the PNG reader, to be
    // refused there as before.
    const uint32_t headerSize = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24);
    return entryIsLargest(context.entry) && !(present >= 4 && headerSize == kInfoHeaderBytes);
}

bool PixImageICO::SeekToEntry(IcoReadContext& context)
{
    // Whatever follows the entry's bytes (the next image, often) is not its
    // data: a bitmap without an AND mask must not take those bytes as one.
    const int64_t begin = context.start + context.entry.imageOffset;
    if (!context.reader.SeekTo(begin)) {
        return false;
    }
    context.reader.LimitTo(begin + context.entry.bytesInResource);
    return true;
}

bool PixImageICO::DecodeEntryPng(IcoReadContext& context, PixImage& png)
{
    // libpng reads the stream on its own, so it gets a copy of the entry's
    // bytes and nothing beyond them.
    PixStreamReader& reader = context.reader;
    std::vector<BYTE> bytes(static_cast<size_t>(reader.Remaining()));
    PixMemFile entry;
    if (!reader.ReadBytes(bytes.data(), bytes.size()) || !entry.OpenBuffer() ||
        entry.WriteBlock(bytes.data(), 1, bytes.size()) != bytes.size() ||
        !entry.SeekTo(0, PixFile::kFromStart)) {
        png.SetLastError(kTruncated);
        return false;
    }
    return png.Decode(&entry, kPngTypeId);
}

bool PixImageICO::ReadDirectory(IcoReadContext& context)
{
    PixStreamReader& reader = context.reader;
    const uint16_t reserved = reader.ReadU16();
    const uint16_t fileType = reader.ReadU16();
    context.count = reader.ReadU16();
    if (reader.Failed() || reserved != 0 || (fileType != kIconFileType && fileType != kCursorFileType)) {
        return Fail(kNotAnIcon);
    }
    info_.frameCount = context.count;
    if (info_.frameIndex < 0 || info_.frameIndex >= context.count) {
        return Fail(kNoSuchImage);
    }
    if (!reader.Fits(static_cast<uint64_t>(context.count) * kEntryBytes)) {
        return Fail(kNotAnIcon);
    }
    reader.Skip(static_cast<uint32_t>(info_.frameIndex) * kEntryBytes);
    IconDirEntry& entry = context.entry;
    entry.width = reader.ReadU8();
    entry.height = reader.ReadU8();
    entry.colorCount = reader.ReadU8();
    entry.reserved = reader.ReadU8();
    entry.planes = reader.ReadU16();
    entry.bitCount = reader.ReadU16();
    entry.bytesInResource = reader.ReadU32();
    entry.imageOffset = reader.ReadU32();
    return !reader.Failed() || Fail(kNotAnIcon);
}

bool PixImageICO::ReadHeaderOnly(IcoReadContext& context)
{
    const IconDirEntry& entry = context.entry;
    header_.biWidth = entry.width;
    header_.biHeight = entry.height;
    if (SeekToEntry(context)) {
        if (EntryHoldsPng(context)) {
            PixImage png(0);
            png.Info().escapeCode = -1;
            if (DecodeEntryPng(context, png)) {
                TakeBuffersFrom(png, true);
                info_.frameCount = context.count;
            }
        } else {
            // A header cut short leaves the directory's sides, a 0 as 256.
            BITMAPINFOHEADER fileHeader{};
            ReadBitmapHeader(context, fileHeader);
            header_.biWidth = bitmapWidth(entry, fileHeader);
            header_.biHeight = bitmapHeight(entry, fileHeader);
        }
    }
    info_.typeId = kIcoTypeId;
    return true;
}

bool PixImageICO::ReadEmbeddedPng(IcoReadContext& context)
{
    PixImage png(0);
    // An entry whose picture cannot be read is a failure, not an empty success.
    if (!DecodeEntryPng(context, png)) {
        return Fail(png.LastError());
    }
    TakeBuffersFrom(png, true);
    info_.frameCount = context.count;
    SetTypeId(kIcoTypeId);
    return true;
}

bool PixImageICO::ReadBitmapHeader(IcoReadContext& context, BITMAPINFOHEADER& fileHeader)
{
    if (!context.reader.ReadBytes(&fileHeader, kInfoHeaderBytes)) {
        fileHeader = BITMAPINFOHEADER{};
        return false;
    }
    HeaderFromLittleEndian(fileHeader);
    return true;
}

bool PixImageICO::ReadBitmapEntry(IcoReadContext& context)
{
    PixStreamReader& reader = context.reader;
    BITMAPINFOHEADER fileHeader{};
    if (!ReadBitmapHeader(context, fileHeader)) {
        return Fail(kTruncated);
    }
    const IconDirEntry& entry = context.entry;
    if (Create(bitmapWidth(entry, fileHeader), bitmapHeight(entry, fileHeader), fileHeader.biBitCount, kIcoTypeId) ==
        nullptr) {
        return false;
    }
    ForgetTransparency();

    // Never more entries than the picture's palette holds; the file's extra
    // entries are skipped so that the colour data stays in step.
    const uint32_t fileColours = fileHeader.biClrUsed != 0 ? fileHeader.biClrUsed : header_.biClrUsed;
    if (!reader.Fits(static_cast<uint64_t>(fileColours) * sizeof(RGBQUAD))) {
        return Fail(kTruncated);
    }
    const uint32_t keptColours = std::min(fileColours, static_cast<uint32_t>(header_.biClrUsed));
    std::vector<RGBQUAD> palette(keptColours);
    reader.ReadBytes(palette.data(), keptColours * sizeof(RGBQUAD));
    reader.Skip((fileColours - keptColours) * static_cast<uint32_t>(sizeof(RGBQUAD)));
    SetPaletteFromQuads(palette.data(), keptColours);

    if (!ReadColourData(context, fileHeader.biBitCount)) {
        return Fail(kTruncated);
    }
    // Writers set the mask bit wherever alpha is below 255 (pamtowinicon) or
    // below a threshold (icotool), for readers that know only the mask; the
    // system draws such an entry by its alpha. Only an entry whose alpha is
    // empty is drawn by its mask.
    if (fileHeader.biBitCount > 24 && std::any_of(alpha_, alpha_ + PlaneSize(), [](BYTE a) { return a != 0; })) {
        return true;
    }

    const uint32_t maskRowBytes = maskRowBytesFor(header_.biWidth);
    const size_t maskBytes = static_cast<size_t>(maskRowBytes) * static_cast<size_t>(header_.biHeight);
    const size_t present = std::min(maskBytes, static_cast<size_t>(reader.Remaining()));
    // A mask cut short counts its missing rows as opaque.
    std::vector<BYTE> mask(maskBytes, 0);
    reader.ReadBytes(mask.data(), present);
    const bool wholeMaskSet = present == maskBytes && std::all_of(mask.begin(), mask.end(), [](BYTE b) {
        return b == 0xFF;
    });
    // An empty alpha channel is no alpha: the system draws such an entry by its
    // mask, as a 24-bit one. (A mask over every pixel keeps its old reading.)
    if (fileHeader.biBitCount > 24 && !wholeMaskSet) {
        DropAlphaPlane();
    }
    if (present != 0) {
        ApplyAndMask(mask.data(), maskRowBytes);
    }
    return true;
}

bool PixImageICO::ReadColourData(IcoReadContext& context, uint16_t fileBitCount)
{
    PixStreamReader& reader = context.reader;
    if (fileBitCount <= 24) {
        return reader.ReadBytes(info_.pixelData, header_.biSizeImage);
    }
    const size_t width = static_cast<size_t>(header_.biWidth);
    std::vector<BYTE> quads(width * static_cast<size_t>(header_.biHeight) * 4);
    if (!reader.ReadBytes(quads.data(), quads.size()) || !EnsureAlphaPlane()) {
        return false;
    }
    for (int32_t y = 0; y < header_.biHeight; ++y) {
        BYTE* row = RowAddress(y);
        const BYTE* source = quads.data() + static_cast<size_t>(y) * width * 4;
        for (size_t x = 0; x < width; ++x) {
            row[3 * x] = source[4 * x];
            row[3 * x + 1] = source[4 * x + 1];
            row[3 * x + 2] = source[4 * x + 2];
            alpha_[static_cast<size_t>(y) * width + x] = source[4 * x + 3];
        }
    }
    return true;
}

void PixImageICO::ApplyAndMask(const BYTE* mask, uint32_t maskRowBytes)
{
    const size_t maskBytes = static_cast<size_t>(maskRowBytes) * static_cast<size_t>(header_.biHeight);
    if (std::all_of(mask, mask + maskBytes, [](BYTE b) { return b == 0xFF; })) {
        info_.transparentIndex = 0;
        InvertColors();
        return;
    }

    bool alphaWanted = alpha_ != nullptr;
    if (EnsureAlphaPlane()) {
        for (int32_t y = 0; y < header_.biHeight; ++y) {
            for (int32_t x = 0; x < header_.biWidth; ++x) {
                if (maskBitSet(mask, maskRowBytes, x, y)) {
                    PutAlpha(x, y, 0);
                    alphaWanted = true;
                }
            }
        }
        if (!alphaWanted) {
            DropAlphaPlane();
        }
    }
    SeparateMaskedPixels(mask, maskRowBytes);
}

void PixImageICO::SeparateMaskedPixels(const BYTE* mask, uint32_t maskRowBytes)
{
    // When all masked pixels share one colour, that colour is the transparent one.
    RGBQUAD first{};
    BYTE firstIndex = 0;
    int differing = 0;
    for (int32_t y = 0; y < header_.biHeight; ++y) {
        for (int32_t x = 0; x < header_.biWidth; ++x) {
            if (!maskBitSet(mask, maskRowBytes, x, y)) {
                continue;
            }
            const RGBQUAD color = ColorAt(x, y, false);
            if (differing == 0) {
                first = color;
                firstIndex = IndexAt(x, y);
                differing = 1;
            } else if (!sameQuad(color, first)) {
                ++differing;
            }
        }
    }
    const bool paletted = header_.biBitCount <= 8;
    if (differing == 1) {
        if (!paletted) {
            return;
        }
        info_.transparentColor = first;
        info_.transparentIndex = firstIndex < header_.biClrUsed ? firstIndex : 0;
        DropAlphaPlane();
    }
    if (!paletted) {
        return;
    }

    // Masked pixels move to a palette index nothing else uses, so that no
    // visible pixel turns transparent with them.
    std::vector<bool> used(header_.biClrUsed, false);
    for (int32_t y = 0; y < header_.biHeight; ++y) {
        for (int32_t x = 0; x < header_.biWidth; ++x) {
            const BYTE index = IndexAtUnchecked(x, y);
            if (index < used.size()) {
                used[index] = true;
            }
        }
    }
    int32_t freeIndex = static_cast<int32_t>(header_.biClrUsed) - 1;
    while (freeIndex >= 0 && used[static_cast<size_t>(freeIndex)]) {
        --freeIndex;
    }
    if (freeIndex < 0) {
        return;
    }
    bool moved = false;
    for (int32_t y = 0; y < header_.biHeight; ++y) {
        for (int32_t x = 0; x < header_.biWidth; ++x) {
            if (maskBitSet(mask, maskRowBytes, x, y)) {
                PutPixelIndex(x, y, static_cast<BYTE>(freeIndex));
                moved = true;
            }
        }
    }
    if (moved) {
        info_.transparentIndex = freeIndex;
        DropAlphaPlane();
    }
}

// ---- writing ----

bool PixImageICO::Encode(PixFile* stream)
{
    if (stream == nullptr) {
        return Fail(kNullStream);
    }
    if (dib_ == nullptr) {
        return Fail(kNullImage);
    }
    if (header_.biBitCount <= 8 && PaletteAddress() == nullptr) {
        return false;
    }

    IcoWritePlan plan;
    plan.maskRowBytes = maskRowBytesFor(header_.biWidth);
    plan.maskBytes = plan.maskRowBytes * static_cast<uint32_t>(header_.biHeight);
    plan.alphaQuads = alpha_ != nullptr && header_.biClrUsed == 0;
    plan.bitCount = plan.alphaQuads ? 32 : header_.biBitCount;
    plan.colourBytes = plan.alphaQuads ? static_cast<uint32_t>(header_.biWidth) * header_.biHeight * 4
                                       : header_.biSizeImage;
    plan.asPng = header_.biWidth > kLargestBitmapSide || header_.biHeight > kLargestBitmapSide;
    imageOffset = kFirstImageOffset;

    if (plan.asPng) {
        // An icon whose only entry is an empty PNG would be broken, so a
        // failed PNG fails the whole write (with the PNG side's text).
        if (!plan.png.OpenBuffer() || !PixImage::Encode(&plan.png, kPngTypeId)) {
            return false;
        }
        plan.bytesInResource = static_cast<uint32_t>(plan.png.TotalSize());
    } else {
        plan.bytesInResource = kInfoHeaderBytes + 4 * header_.biClrUsed + plan.colourBytes + plan.maskBytes;
    }

    std::vector<BYTE> directory;
    put16(directory, 0);
    put16(directory, kIconFileType);
    put16(directory, 1);
    directory.push_back(plan.asPng ? 0 : static_cast<BYTE>(header_.biWidth));
    directory.push_back(plan.asPng ? 0 : static_cast<BYTE>(header_.biHeight));
    directory.push_back(static_cast<BYTE>(header_.biClrUsed));
    directory.push_back(0);
    put16(directory, 0);
    put16(directory, plan.bitCount);
    put32(directory, plan.bytesInResource);
    put32(directory, kFirstImageOffset);
    if (!writeAll(*stream, directory.data(), directory.size())) {
        return Fail(kWriteFailed);
    }
    imageOffset += plan.bytesInResource;

    const bool written = plan.asPng ? writeAll(*stream, plan.png.Data(), plan.bytesInResource)
                                    : WriteBitmapEntry(*stream, plan);
    return written || Fail(kWriteFailed);
}

bool PixImageICO::WriteBitmapEntry(PixFile& stream, const IcoWritePlan& plan)
{
    std::vector<BYTE> info;
    put32(info, kInfoHeaderBytes);
    put32(info, static_cast<uint32_t>(header_.biWidth));
    put32(info, static_cast<uint32_t>(header_.biHeight) * 2);
    put16(info, 1);
    put16(info, plan.bitCount);
    put32(info, BI_RGB);
    put32(info, plan.colourBytes);
    info.resize(kInfoHeaderBytes, 0);
    if (!writeAll(stream, info.data(), info.size())) {
        return false;
    }

    if (header_.biClrUsed != 0) {
        // Readers draw the transparent entry under the mask: it goes as black.
        const bool blackOut = info_.transparentIndex >= 0;
        const RGBQUAD transparent = GetTransparentColor();
        if (blackOut) {
            StorePaletteQuad(static_cast<uint32_t>(info_.transparentIndex), RGBQUAD{0, 0, 0, 0});
        }
        const bool paletteWritten = writeAll(stream, PaletteAddress(), 4 * header_.biClrUsed);
        if (blackOut) {
            StorePaletteQuad(static_cast<uint32_t>(info_.transparentIndex), transparent);
        }
        if (!paletteWritten) {
            return false;
        }
    }
    return WriteColourData(stream, plan) && WriteAndMask(stream, plan);
}

bool PixImageICO::WriteColourData(PixFile& stream, const IcoWritePlan& plan)
{
    if (!plan.alphaQuads) {
        return writeAll(stream, info_.pixelData, plan.colourBytes);
    }
    const size_t width = static_cast<size_t>(header_.biWidth);
    std::vector<BYTE> row(width * 4);
    for (int32_t y = 0; y < header_.biHeight; ++y) {
        const BYTE* pixels = RowAddress(y);
        for (size_t x = 0; x < width; ++x) {
            row[4 * x] = pixels[3 * x];
            row[4 * x + 1] = pixels[3 * x + 1];
            row[4 * x + 2] = pixels[3 * x + 2];
            row[4 * x + 3] = AlphaAt(static_cast<int32_t>(x), y);
        }
        if (!writeAll(stream, row.data(), row.size())) {
            return false;
        }
    }
    return true;
}

bool PixImageICO::WriteAndMask(PixFile& stream, const IcoWritePlan& plan)
{
    std::vector<BYTE> mask(plan.maskBytes, 0);
    const bool paletteAlpha = PaletteCarriesAlpha();
    const bool hasTransparent = info_.transparentIndex >= 0;
    const RGBQUAD transparent = GetTransparentColor();
    for (int32_t y = 0; y < header_.biHeight; ++y) {
        for (int32_t x = 0; x < header_.biWidth; ++x) {
            const bool clear = (alpha_ != nullptr && AlphaAt(x, y) == 0) ||
                               (paletteAlpha && ColorAtUnchecked(x, y).rgbReserved == 0) ||
                               (hasTransparent && sameQuad(ColorAt(x, y, false), transparent));
            if (clear) {
                setMaskBit(mask.data(), plan.maskRowBytes, x, y);
            }
        }
    }
    return writeAll(stream, mask.data(), mask.size());
}

// ---- format entry ----

namespace {

PixImage* createIco()
{
    return new (std::nothrow) PixImageICO();
}

bool decodeIco(PixImage& object, PixFile* stream)
{
    return static_cast<PixImageICO&>(object).Decode(stream);
}

bool encodeIco(PixImage& object, PixFile* stream)
{
    return static_cast<PixImageICO&>(object).Encode(stream);
}

}  // namespace

const PixFormatEntry& pixFormatIco()
{
    // Multi-frame: a failed read still reports how many images the file has.
    static const PixFormatEntry entry{"ICO", kIcoTypeId, kIcoTypeId, createIco, decodeIco, encodeIco, true};
    return entry;
}

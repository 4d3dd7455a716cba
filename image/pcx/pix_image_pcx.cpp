/*
 * Decodes a run-length PCX in one pass over the stream: the header, the pixel runs, then for a
 * single 8-bit plane the palette behind them. Decode checks the header before it allocates, makes
 * the bitmap, expands all runs into one buffer and lets StoreRows turn that buffer into pixels. In
 * the buffer each line holds its planes one after another, bytesPerLine bytes each. StoreRows does
 * not check line widths itself and relies on Decode having done so.
 */
#include "image/pcx/pix_image_pcx.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/format/pix_decoder_entry.h"
#include "image/stream/pix_file.h"
#include "image/stream/pix_stream_reader.h"

namespace {

constexpr uint32_t kPcxTypeId = 8;
constexpr uint32_t kHeaderBytes = 128;
constexpr uint8_t kZSoft = 10;
constexpr uint8_t kRunLengthEncoding = 1;
constexpr uint8_t kMaxPlanes = 4;
constexpr uint8_t kPaletteSignature = 12;
constexpr BYTE kRunMarker = 0xC0;
// One run (two bytes) expands to at most 63 bytes.
constexpr uint64_t kPcxMostBytesPerFileByte = 32;

constexpr char kCannotRead[] = "Can't read PCX image";
constexpr char kNotPcx[] = "Error: Not a PCX file";
constexpr char kUnknownEncoding[] = "PCX file has unknown encoding scheme";
constexpr char kTooManyPlanes[] = "Can't handle image with more than 4 planes";
constexpr char kCorruptedPcx[] = "corrupted PCX";
constexpr char kRepeatSpansEnd[] = "repeat count spans end of image";
constexpr char kBadSignature[] = "bad color map signature";
constexpr char kPlanesRefused[] = "PCX_PlanesToPixels: more than 4 planes or more than 1 bit per pixel";

PixImagePCX::Header readHeader(PixStreamReader& reader)
{
    PixImagePCX::Header header{};
    header.manufacturer = reader.ReadU8();
    header.version = reader.ReadU8();
    header.encoding = reader.ReadU8();
    header.bitsPerPixel = reader.ReadU8();
    header.xMin = static_cast<int16_t>(reader.ReadU16());
    header.yMin = static_cast<int16_t>(reader.ReadU16());
    header.xMax = static_cast<int16_t>(reader.ReadU16());
    header.yMax = static_cast<int16_t>(reader.ReadU16());
    header.horizontalDpi = reader.ReadU16();
    header.verticalDpi = reader.ReadU16();
    reader.ReadBytes(header.colorMap, sizeof(header.colorMap));
    header.reserved = reader.ReadU8();
    header.planes = reader.ReadU8();
    header.bytesPerLine = reader.ReadU16();
    header.paletteInfo = reader.ReadU16();
    // The fields above take 70 bytes; skipping the other 58 leaves the reader at byte 128, where
    // the runs begin.
    reader.Skip(kHeaderBytes - 70);
    return header;
}

uint32_t bitmapDepthFor(const PixImagePCX::Header& header)
{
    if (header.bitsPerPixel == 8 && header.planes > 2) {
        return 24;
    }
    // Planes of one bit combine into indices up to 3, 7 or 15: a 1-bit
    // picture would keep only their lowest bit.
    if (header.bitsPerPixel == 1 && header.planes > 1) {
        return 4;
    }
    return header.bitsPerPixel;
}

// Pixels one line of one plane holds; a line narrower than the picture
// would make the rows read past the decoded data.
uint64_t pixelsPerPlaneLine(const PixImagePCX::Header& header)
{
    // 80 bytes a line hold 640 pixels at 1 bit and 80 at 8 bits. The zero test guards the division
    // should the layout not have been checked yet.
    return header.bitsPerPixel == 0 ? 0 : static_cast<uint64_t>(header.bytesPerLine) * 8 / header.bitsPerPixel;
}

bool isSupportedLayout(const PixImagePCX::Header& header)
{
    const uint8_t bits = header.bitsPerPixel;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) {
        return false;
    }
    return header.planes >= 1;
}

// The run-length stream into `out` (exactly out.size() bytes).
const char* decodeRuns(PixStreamReader& reader, std::vector<BYTE>& out)
{
    // A byte below 0xC0 stands for itself; any other gives a count in its low six bits, with the
    // value in the next byte. C5 07 yields five bytes of 7, and a single 0xFF has to be written as
    // C1 FF. Runs may cross from one line or plane into the next, as only the end of the whole
    // buffer is checked. Null means success.
    size_t filled = 0;
    while (filled < out.size()) {
        if (reader.Remaining() == 0) {
            return kCorruptedPcx;
        }
        const BYTE value = reader.ReadU8();
        if ((value & kRunMarker) != kRunMarker) {
            out[filled++] = value;
            continue;
        }
        const size_t count = value & 0x3F;
        if (count > out.size() - filled) {
            return kRepeatSpansEnd;
        }
        if (reader.Remaining() == 0) {
            return kCorruptedPcx;
        }
        std::memset(out.data() + filled, reader.ReadU8(), count);
        filled += count;
    }
    return nullptr;
}

}  // namespace

bool PCX_UnpackPixels(BYTE* pixels, const BYTE* packed, uint32_t bytesPerLine, uint32_t bitsPerPixel)
{
    if (bitsPerPixel == 8) {
        std::memcpy(pixels, packed, bytesPerLine);
        return true;
    }
    if (bitsPerPixel != 4 && bitsPerPixel != 2 && bitsPerPixel != 1) {
        return true;
    }
    // The leftmost pixel stands in the high bits: at 2 bits, 0x1B (00 01 10 11) unpacks to 0, 1,
    // 2, 3. The output needs 8 / bitsPerPixel bytes for each packed byte.
    const uint32_t perByte = 8 / bitsPerPixel;
    const BYTE mask = static_cast<BYTE>((1u << bitsPerPixel) - 1);
    for (uint32_t i = 0; i < bytesPerLine; ++i) {
        for (uint32_t k = 0; k < perByte; ++k) {
            *pixels++ = static_cast<BYTE>((packed[i] >> (8 - bitsPerPixel * (k + 1))) & mask);
        }
    }
    return true;
}

bool PCX_PlanesToPixels(BYTE* pixels, const BYTE* planes, uint32_t bytesPerLine, uint32_t planeCount,
                        uint32_t bitsPerPixel)
{
    if (planeCount > kMaxPlanes || bitsPerPixel != 1) {
        return false;
    }
    // Plane n supplies bit n of each index, so a pixel set in planes 0 and 2 gets 1 + 4 = 5. The
    // bits are added up, which needs the output zeroed first; it must hold bytesPerLine * 8 bytes.
    std::memset(pixels, 0, static_cast<size_t>(bytesPerLine) * 8);
    for (uint32_t plane = 0; plane < planeCount; ++plane) {
        const BYTE* bytes = planes + static_cast<size_t>(plane) * bytesPerLine;
        for (uint32_t i = 0; i < bytesPerLine; ++i) {
            for (uint32_t bit = 0; bit < 8; ++bit) {
                if ((bytes[i] & (0x80 >> bit)) != 0) {
                    pixels[i * 8 + bit] = static_cast<BYTE>(pixels[i * 8 + bit] + (1u << plane));
                }
            }
        }
    }
    return true;
}

PixImagePCX::PixImagePCX() : PixImage(kPcxTypeId)
{
}

bool PixImagePCX::Fail(const char* message)
{
    SetLastError(message);
    return false;
}

bool PixImagePCX::Decode(PixFile* stream)
{
    if (stream == nullptr) {
        return false;
    }
    PixStreamReader reader(*stream);
    if (!reader.Fits(kHeaderBytes)) {
        return Fail(kCannotRead);
    }
    const Header header = readHeader(reader);
    if (header.manufacturer != kZSoft) {
        return Fail(kNotPcx);
    }
    if (header.encoding != kRunLengthEncoding) {
        return Fail(kUnknownEncoding);
    }
    // Both corners belong to the picture, so xMin 0 and xMax 639 make 640. Corners in the wrong
    // order give zero or less and are refused below.
    const int32_t width = header.xMax - header.xMin + 1;
    const int32_t height = header.yMax - header.yMin + 1;
    if (header.planes > kMaxPlanes) {
        return Fail(kTooManyPlanes);
    }
    if (width <= 0 || height <= 0 || !isSupportedLayout(header) ||
        pixelsPerPlaneLine(header) < static_cast<uint64_t>(width)) {
        return Fail(kCorruptedPcx);
    }
    if (info_.escapeCode == -1) {
        header_.biWidth = width;
        header_.biHeight = height;
        info_.typeId = kPcxTypeId;
        return true;
    }

    const uint64_t decodedBytes = static_cast<uint64_t>(header.planes) * header.bytesPerLine * height;
    // Refuses a size the remaining bytes cannot expand to, before memory is taken for it: 480
    // lines of 640 bytes in one plane make 307200 bytes, which need at least 9600 in the file.
    if (decodedBytes > static_cast<uint64_t>(reader.Remaining()) * kPcxMostBytesPerFileByte) {
        return Fail(kCorruptedPcx);
    }
    if (!CreatePicture(header, width, height)) {
        return false;
    }
    if (info_.escapeCode != 0) {
        return Fail(kPixCancelled);
    }

    std::vector<BYTE> planes(static_cast<size_t>(decodedBytes));
    if (const char* failure = decodeRuns(reader, planes)) {
        return Fail(failure);
    }

    BYTE palette[256 * 3];
    // The header's colour map is what remains when neither branch below replaces it.
    std::memcpy(palette, header.colorMap, sizeof(header.colorMap));
    if (header.bitsPerPixel == 8 && header.planes == 1) {
        // This palette stands behind the pixel runs, so it can be read only after decodeRuns has
        // consumed them.
        if (reader.ReadU8() != kPaletteSignature || !reader.ReadBytes(palette, sizeof(palette))) {
            return Fail(kBadSignature);
        }
    } else if (header.bitsPerPixel == 1 && header.planes == 1) {
        // A single 1-bit plane is shown in black and white whatever colours the header states.
        const BYTE blackAndWhite[6] = {0, 0, 0, 255, 255, 255};
        std::memcpy(palette, blackAndWhite, sizeof(blackAndWhite));
    }
    SetPaletteFromTriples(palette, PaletteSize());
    return StoreRows(header, planes.data(), width, height);
}

bool PixImagePCX::CreatePicture(const Header& header, int32_t width, int32_t height)
{
    ForgetTransparency();
    // The creation's own message (size limit, memory) stays in lastError.
    if (Create(width, height, bitmapDepthFor(header), kPcxTypeId) == nullptr) {
        return false;
    }
    SetResolutionX(header.horizontalDpi);
    SetResolutionY(header.verticalDpi);
    // StoreRows writes alpha for four 8-bit planes, so the alpha plane has to exist before it
    // starts.
    if (header.bitsPerPixel == 8 && header.planes == 4 && !EnsureAlphaPlane()) {
        return Fail(kCorruptedPcx);
    }
    return true;
}

bool PixImagePCX::StoreRows(const Header& header, const BYTE* planes, int32_t width, int32_t height)
{
    const size_t lineBytes = static_cast<size_t>(header.planes) * header.bytesPerLine;
    // Sized for the largest case, eight 1-bit pixels to a byte; higher depths fill less of it.
    std::vector<BYTE> indices(static_cast<size_t>(header.bytesPerLine) * 8);
    for (int32_t y = 0; y < height; ++y) {
        if (info_.escapeCode != 0) {
            return Fail(kPixCancelled);
        }
        const int32_t row = height - 1 - y;
        const BYTE* line = planes + static_cast<size_t>(y) * lineBytes;
        if (header.bitsPerPixel == 8 && header.planes >= 3) {
            // The line holds its red bytes, then green, then blue, then alpha if there is a fourth
            // plane. With bytesPerLine 640 the alpha of pixel 5 is at 3 * 640 + 5 = 1925.
            const BYTE* red = line;
            const BYTE* green = line + header.bytesPerLine;
            const BYTE* blue = line + 2 * header.bytesPerLine;
            for (int32_t x = 0; x < width; ++x) {
                PutPixelColor(x, row, RGB(red[x], green[x], blue[x]));
                if (header.planes == 4) {
                    PutAlpha(x, row, line[3 * header.bytesPerLine + x]);
                }
            }
            continue;
        }
        if (header.planes == 1) {
            PCX_UnpackPixels(indices.data(), line, header.bytesPerLine, header.bitsPerPixel);
        } else if (!PCX_PlanesToPixels(indices.data(), line, header.bytesPerLine, header.planes,
                                       header.bitsPerPixel)) {
            return Fail(kPlanesRefused);
        }
        // A line may hold more pixels than the picture is wide; the surplus indices are dropped.
        for (int32_t x = 0; x < width; ++x) {
            PutPixelIndex(x, row, indices[x]);
        }
    }
    return true;
}

const PixFormatEntry& pixFormatPcx()
{
    static const PixFormatEntry entry = pixDecoderEntry<PixImagePCX>("PCX", kPcxTypeId, kPcxTypeId);
    return entry;
}

// The strip converter: bilevel, grey, palette, grey with alpha and CIE
// L*a*b* pages read strip by strip (or a row of tiles at a time) and put
// into the bitmap row by row. Every buffer has room for the largest read
// libtiff is asked for plus the slack the sample windows need.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/tiff/pix_image_tif.h"
#include "image/tiff/tiff_alpha.h"
#include "image/tiff/tiff_client.h"
#include "image/tiff/tiff_grey_extras.h"
#include "image/tiff/tiff_lab.h"
#include "image/tiff/tiff_read_context.h"

namespace {

constexpr char kTooBigPalette[] = "Too big palette to handle";
constexpr char kNoPalette[] = "Unable to allocate TIFF palette";
constexpr char kNoMemory[] = "PixImageTIF can't allocate memory";
constexpr char kCorruptedTiles[] = "Corrupted tiled TIFF file!";
constexpr char kPlanesOfOddSamples[] = "TIFF samples in separate planes are read at 8 or 16 bits only";

constexpr size_t kWindowSlack = 8;
constexpr uint32_t kMaxPaletteBits = 24;

// Buffers of the strip loop, freed on every way out.
struct StripBuffers {
    std::vector<BYTE> strip;
    std::vector<BYTE> sixteen;
    std::vector<BYTE> tile;
    // One sample's rows of a page stored a plane per sample.
    std::vector<BYTE> plane;

    static bool Allocate(std::vector<BYTE>& buffer, uint64_t bytes)
    {
        if (bytes > SIZE_MAX / 2) {
            return false;
        }
        try {
            buffer.assign(static_cast<size_t>(bytes) + kWindowSlack, 0);
        } catch (...) {
            return false;
        }
        return true;
    }
};

uint64_t rowsFitting(const std::vector<BYTE>& buffer, uint64_t pitch)
{
    const uint64_t usable = buffer.size() > kWindowSlack ? buffer.size() - kWindowSlack : 0;
    return pitch == 0 ? UINT32_MAX : usable / pitch;
}

BYTE highestBitShift(BYTE largest)
{
    if (largest == 0) {
        return 8;
    }
    BYTE shift = 0;
    while ((largest & 0x80) == 0) {
        largest = static_cast<BYTE>(largest << 1);
        ++shift;
    }
    return shift;
}

// Black-is-zero grey with associated alpha: the palette is the identity
// ramp there, so a divided level is its index. Planes are put together
// before the division, so they are divided alike.
bool storesPremultipliedGrey(const TiffReadContext& context)
{
    return context.keptSamples == 2 && (context.bits == 8 || context.bits == 16) &&
           context.photometric == PHOTOMETRIC_MINISBLACK &&
           tiffExtraSample(context.tiff, static_cast<uint16_t>(context.alphaSample - 1)) == EXTRASAMPLE_ASSOCALPHA;
}

// Whether each sample of the page has a plane of its own, which the strip
// loop reads plane by plane and puts together as interleaved pixels.
bool storedInPlanes(const TiffReadContext& context)
{
    return context.samples > 1 && !tiffSamplesInterleaved(context.tiff);
}

// A tiled page's row as the converter holds it: all samples of each pixel
// together, however the file stores them.
uint64_t heldScanline(const TiffReadContext& context)
{
    const uint64_t stored = static_cast<uint64_t>(TIFFScanlineSize(context.tiff));
    return storedInPlanes(context) ? stored * context.samples : stored;
}

// How the rows of one read lie: the whole pixels of an interleaved page, or
// one sample's plane.
struct StoredRows {
    bool tiled;
    uint32_t width;
    uint32_t tileWidth;
    // A stripped page's row as stored.
    uint64_t rowBytes;
    // A tiled page's row as stored, and a tile's.
    uint64_t scanline;
    uint64_t tileRowBytes;
};

enum class RowsRead { Read, Unreadable, Corrupted };

// Reads the strip (or the row of tiles) of sample `sample` that starts at
// image row `start` into `target`, `rows` rows of it.
RowsRead readStoredRows(TIFF* tiff, const StoredRows& layout, std::vector<BYTE>& tile, std::vector<BYTE>& target,
                        uint16_t sample, uint32_t start, uint32_t rows)
{
    if (!layout.tiled) {
        const uint64_t wanted = std::min<uint64_t>(rows * layout.rowBytes, target.size() - kWindowSlack);
        return TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, start, sample), target.data(),
                                    static_cast<tmsize_t>(wanted)) == -1
                   ? RowsRead::Unreadable
                   : RowsRead::Read;
    }
    uint64_t copied = 0;
    for (uint32_t column = 0; column < layout.width; column += layout.tileWidth) {
        if (TIFFReadTile(tiff, tile.data(), column, start, 0, sample) < 0) {
            return RowsRead::Corrupted;
        }
        if (copied >= layout.scanline) {
            break;
        }
        const uint64_t bytes = std::min(layout.tileRowBytes, layout.scanline - copied);
        const uint64_t needed = copied + (rows - 1) * layout.scanline + bytes;
        if (rows * layout.tileRowBytes > tile.size() || needed > target.size()) {
            return RowsRead::Corrupted;
        }
        PixImageTIF::CopyTileRows(target.data() + copied, tile.data(), rows, static_cast<size_t>(bytes),
                                  static_cast<size_t>(layout.scanline - bytes),
                                  static_cast<size_t>(layout.tileRowBytes - bytes));
        copied += bytes;
    }
    return RowsRead::Read;
}

// Puts one sample's rows into their place beside the other samples of each
// pixel, as an interleaved page stores them. The sample's size is fixed at
// compile time so that each copy is a single move.
template <size_t kSampleBytes>
void interleavePlane(const BYTE* plane, uint64_t planePitch, BYTE* target, uint64_t targetPitch, uint32_t rows,
                     uint32_t width, uint16_t sample, uint16_t samples)
{
    const size_t pixelBytes = static_cast<size_t>(samples) * kSampleBytes;
    for (uint32_t k = 0; k < rows; ++k) {
        const BYTE* from = plane + k * planePitch;
        BYTE* to = target + k * targetPitch + static_cast<size_t>(sample) * kSampleBytes;
        for (uint32_t x = 0; x < width; ++x) {
            std::memcpy(to + x * pixelBytes, from + static_cast<size_t>(x) * kSampleBytes, kSampleBytes);
        }
    }
}

// A row of 16-bit grey and alpha pairs (in the host's byte order, little
// endian, as libtiff hands them over) to a byte each, the high byte. Alpha
// always spans the whole range, so neither takes the scaling a lone grey
// sample gets from the largest of its row, and associated grey stays in
// step with its alpha; it is divided while it still has its 16 bits. The
// target may be the source: each pair is read before its bytes are written.
void narrowGreyAlphaRow(const BYTE* source, BYTE* target, uint32_t pixels, bool premultiplied)
{
    for (size_t x = 0; x < pixels; ++x) {
        const BYTE* pair = source + 4 * x;
        const uint32_t level = static_cast<uint32_t>(pair[0]) | static_cast<uint32_t>(pair[1]) << 8;
        const uint32_t alpha = static_cast<uint32_t>(pair[2]) | static_cast<uint32_t>(pair[3]) << 8;
        const uint32_t straight = premultiplied ? tiffStraightLevel16(level, alpha) : level;
        target[2 * x] = static_cast<BYTE>(straight >> 8);
        target[2 * x + 1] = static_cast<BYTE>(alpha >> 8);
    }
}

// Signed 16-bit grey (host order, as libtiff hands it over) below zero
// becomes 0: the page shows 0 up to its largest level as unsigned grey does,
// and levels of 0 and above keep the reading of the same bits unsigned.
void clearNegativeGreyRows(BYTE* rows, uint64_t pitch, uint32_t count, uint32_t width)
{
    for (uint32_t k = 0; k < count; ++k) {
        BYTE* sample = rows + k * pitch;
        for (uint32_t x = 0; x < width; ++x, sample += 2) {
            if ((sample[1] & 0x80) != 0) {
                sample[0] = 0;
                sample[1] = 0;
            }
        }
    }
}

}  // namespace

bool PixImageTIF::ReadStripPage(TiffReadContext& context)
{
    // Planes are put together a whole sample at a time.
    if (storedInPlanes(context) && context.bits != 8 && context.bits != 16) {
        return Finish(context, kPlanesOfOddSamples);
    }
    if (!BuildPalette(context)) {
        return false;
    }
    context.premultipliedGrey = alpha_ != nullptr && storesPremultipliedGrey(context);
    if (context.keptSamples >= 3 && header_.biBitCount != 24) {
        if (Create(header_.biWidth, header_.biHeight, 24, info_.typeId) == nullptr) {
            return Finish(context, kNoMemory);
        }
        if (context.keptSamples == 4) {
            EnsureAlphaPlane();
        }
    }
    return ReadStrips(context);
}

bool PixImageTIF::BuildPalette(TiffReadContext& context)
{
    const uint32_t bits = context.bits;
    const uint16_t photometric = context.photometric;
    context.widePalette = bits > 8 && photometric == PHOTOMETRIC_PALETTE;
    if (context.widePalette && bits > kMaxPaletteBits) {
        return Finish(context, kTooBigPalette);
    }
    const uint32_t entries = context.widePalette ? (1u << bits) : 256;
    try {
        context.palette.assign(entries, RGBQUAD{0, 0, 0, 0});
    } catch (...) {
        return Finish(context, kNoPalette);
    }
    std::vector<RGBQUAD>& palette = context.palette;
    const uint32_t narrowBits = std::min<uint32_t>(bits, 8);
    const uint32_t narrowEntries = 1u << narrowBits;
    const auto grey = [](BYTE level) { return RGBQUAD{level, level, level, 0}; };

    if ((photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) && bits == 1) {
        const bool whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
        palette[0] = grey(whiteIsZero ? 255 : 0);
        palette[1] = grey(whiteIsZero ? 0 : 255);
    } else if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) {
        const uint32_t step = narrowEntries > 1 ? 255 / (narrowEntries - 1) : 255;
        for (uint32_t i = 0; i < narrowEntries; ++i) {
            const BYTE level = static_cast<BYTE>(std::min<uint32_t>(255, i * step));
            palette[i] = grey(photometric == PHOTOMETRIC_MINISBLACK ? level : static_cast<BYTE>(255 - level));
        }
    } else if (photometric == PHOTOMETRIC_PALETTE) {
        uint16_t* red = nullptr;
        uint16_t* green = nullptr;
        uint16_t* blue = nullptr;
        if (TIFFGetField(context.tiff, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
            const uint32_t used = context.widePalette ? entries : narrowEntries;
            bool sixteenBit = context.widePalette;
            for (uint32_t i = 0; i < used && !sixteenBit; ++i) {
                sixteenBit = red[i] > 255 || green[i] > 255 || blue[i] > 255;
            }
            for (uint32_t i = 0; i < used; ++i) {
                const auto scale = [sixteenBit](uint16_t v) {
                    return static_cast<BYTE>(sixteenBit ? static_cast<uint32_t>(v) * 255 / 65535 : v);
                };
                palette[i] = RGBQUAD{scale(blue[i]), scale(green[i]), scale(red[i]), 0};
            }
        }
    }
    if (!context.widePalette) {
        SetPaletteFromQuads(palette.data(), narrowEntries);
        context.palette.clear();
    }
    return true;
}

bool PixImageTIF::ReadStrips(TiffReadContext& context)
{
    uint32_t rowsStored = 0;
    // A refused page's bitmap is dropped with it: only a kept picture needs
    // the rows it lacks.
    if (!ConvertStrips(context, rowsStored)) {
        return false;
    }
    BlankRows(rowsStored, context.height);
    return true;
}

void PixImageTIF::BlankRows(uint32_t first, uint32_t end)
{
    // The bitmap was not cleared when it was made: rows no strip reached
    // would show whatever the memory held. They stay black, and transparent
    // where the page has alpha, since they hold no picture.
    const int32_t height = header_.biHeight;
    for (int64_t row = first; row < end && row < height; ++row) {
        const int32_t bitmapRow = height - 1 - static_cast<int32_t>(row);
        if (BYTE* pixels = RowAddress(bitmapRow)) {
            std::memset(pixels, 0, info_.rowStride);
        }
        if (BYTE* alpha = AlphaAddress(0, bitmapRow)) {
            std::memset(alpha, 0, static_cast<size_t>(header_.biWidth));
        }
    }
}

bool PixImageTIF::ConvertStrips(TiffReadContext& context, uint32_t& rowsStored)
{
    TIFF* tiff = context.tiff;
    const uint32_t bits = context.bits;
    const uint64_t rowBytes = (static_cast<uint64_t>(context.samples) * bits * context.width + 7) / 8;
    const bool planes = storedInPlanes(context);
    // A plane's strip holds one sample of each pixel: the strips of all
    // planes together are an interleaved page's strip.
    const uint64_t samplesRead = planes ? context.samples : 1;
    uint64_t bufferBytes = static_cast<uint64_t>(TIFFStripSize(tiff)) * samplesRead;
    bufferBytes = std::min<uint64_t>(bufferBytes, static_cast<uint64_t>(header_.biSizeImage) * context.samples);
    bufferBytes = std::max<uint64_t>(bufferBytes, static_cast<uint64_t>(info_.rowStride) * context.rowsPerStrip);
    if (bits > 8 && bits != 16) {
        bufferBytes *= (bits + 7) / 8;
    }
    const bool tiled = TIFFIsTiled(tiff) != 0;
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
    StripBuffers buffers;
    // Every buffer is sized by the header; none may be larger than the file
    // could fill, nor than the most libtiff may take at once: a bogus
    // BitsPerSample makes a strip of a large file gigabytes long, which the
    // file's size alone would let through.
    const auto allocate = [&context](std::vector<BYTE>& buffer, uint64_t bytes) {
        return bytes <= static_cast<uint64_t>(kTiffMostSingleAllocation) && tiffFileCanYield(context, bytes) &&
               StripBuffers::Allocate(buffer, bytes);
    };
    if (tiled) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
        if (tileWidth == 0 || tileLength == 0) {
            return Finish(context, kCorruptedTiles);
        }
        context.rowsPerStrip = tileLength;
        // A row of tiles is held as the rows of the page it shows, however
        // far its tiles reach past the page's side or foot.
        bufferBytes = heldScanline(context) * std::min(tileLength, context.height);
        // libtiff decodes a whole tile at a time, into a buffer no larger
        // than the file's largest tile could fill.
        const uint64_t tileBytes = static_cast<uint64_t>(TIFFTileSize(tiff));
        if (!tiffTilesCanYield(context, tileBytes) || !allocate(buffers.tile, tileBytes)) {
            return Finish(context, kNoMemory);
        }
    }
    const bool sixteen = bits == 16 && !context.widePalette;
    const bool convertSixteen = sixteen && !tiled;
    const bool signedGrey = sixteen && context.keptSamples == 1 && context.sampleFormat == SAMPLEFORMAT_INT;
    if (!allocate(buffers.strip, sixteen ? bufferBytes * 2 : bufferBytes) ||
        (convertSixteen && !allocate(buffers.sixteen, bufferBytes * 2))) {
        return Finish(context, kNoMemory);
    }
    // The rows read land where an interleaved page's would.
    std::vector<BYTE>& readInto = convertSixteen ? buffers.sixteen : buffers.strip;
    if (planes && !allocate(buffers.plane, (readInto.size() - kWindowSlack) / samplesRead)) {
        return Finish(context, kNoMemory);
    }
    const uint64_t eightBitRowBytes = (static_cast<uint64_t>(context.samples) * context.width * 8 + 7) / 8;
    const uint64_t keptEightBitRowBytes = static_cast<uint64_t>(context.keptSamples) * context.width;
    if (convertSixteen) {
        try {
            context.rowShifts.assign(context.height, 8);
        } catch (...) {
            return Finish(context, kNoMemory);
        }
    }
    const uint64_t scanline = heldScanline(context);
    const StoredRows stored{tiled,
                            context.width,
                            tileWidth,
                            rowBytes / samplesRead,
                            static_cast<uint64_t>(TIFFScanlineSize(tiff)),
                            tiled ? static_cast<uint64_t>(TIFFTileRowSize(tiff)) : 0};
    // A strip is read and converted only as far as its rows fit the buffers.
    const uint64_t storedPitch = tiled ? scanline : rowBytes;
    const uint64_t keptPitch = convertSixteen ? eightBitRowBytes : storedPitch;
    const uint64_t rowsHeld = std::min(rowsFitting(convertSixteen ? buffers.sixteen : buffers.strip, storedPitch),
                                       rowsFitting(buffers.strip, keptPitch));

    for (uint32_t start = 0; start < context.height; start += context.rowsPerStrip) {
        if (info_.escapeCode != 0) {
            return Finish(context, kPixCancelled);
        }
        const uint32_t stripRows = std::min(context.rowsPerStrip, context.height - start);
        const uint32_t rows = static_cast<uint32_t>(std::min<uint64_t>(stripRows, rowsHeld));
        if (rows == 0) {
            break;
        }
        RowsRead read = RowsRead::Read;
        if (!planes) {
            read = readStoredRows(tiff, stored, buffers.tile, readInto, 0, start, rows);
        }
        for (uint16_t sample = 0; planes && sample < context.samples && read == RowsRead::Read; ++sample) {
            read = readStoredRows(tiff, stored, buffers.tile, buffers.plane, sample, start, rows);
            if (read == RowsRead::Read) {
                const auto interleave = bits == 16 ? interleavePlane<2> : interleavePlane<1>;
                interleave(buffers.plane.data(), tiled ? stored.scanline : stored.rowBytes, readInto.data(),
                           storedPitch, rows, context.width, sample, context.samples);
            }
        }
        if (read == RowsRead::Unreadable) {
            break;
        }
        if (read == RowsRead::Corrupted) {
            return Finish(context, kCorruptedTiles);
        }
        if (context.keptSamples < context.samples) {
            tiffKeepGreyAndAlpha(readInto.data(), storedPitch, rows, context.width, context.samples, bits / 8,
                                 context.alphaSample);
        }
        if (signedGrey) {
            clearNegativeGreyRows(readInto.data(), storedPitch, rows, context.width);
        }

        if (sixteen) {
            const bool greyWithAlpha = context.keptSamples == 2 && alpha_ != nullptr;
            for (uint32_t k = 0; k < rows; ++k) {
                if (greyWithAlpha) {
                    const BYTE* source = convertSixteen ? buffers.sixteen.data() + k * rowBytes
                                                        : buffers.strip.data() + k * scanline;
                    BYTE* target = buffers.strip.data() + k * (convertSixteen ? eightBitRowBytes : scanline);
                    narrowGreyAlphaRow(source, target, context.width, context.premultipliedGrey);
                } else if (convertSixteen) {
                    const BYTE* source = buffers.sixteen.data() + k * rowBytes;
                    BYTE* target = buffers.strip.data() + k * eightBitRowBytes;
                    BYTE largest = 0;
                    for (uint64_t i = 0; i < keptEightBitRowBytes; ++i) {
                        largest = std::max(largest, source[2 * i + 1]);
                    }
                    const BYTE shift = highestBitShift(largest);
                    for (uint64_t i = 0; i < keptEightBitRowBytes; ++i) {
                        const uint32_t sample = static_cast<uint32_t>(source[2 * i]) | source[2 * i + 1] << 8;
                        target[i] = static_cast<BYTE>(sample >> (8 - shift));
                    }
                    context.rowShifts[start + k] = shift;
                } else {
                    // Tiled rows keep the high byte of each sample, in place.
                    BYTE* row = buffers.strip.data() + k * scanline;
                    for (uint32_t i = 0; i < context.width; ++i) {
                        row[i] = row[2 * i + 1];
                    }
                }
            }
        }
        StoreStripRows(context, buffers.strip.data(), start, rows);
        // Rows of a strip longer than the buffers hold are skipped.
        BlankRows(start + rows, start + stripRows);
        rowsStored = start + stripRows;
    }
    if (convertSixteen && context.keptSamples == 1 && !context.widePalette) {
        EqualiseSixteenBitRows(context);
    }
    return true;
}

void PixImageTIF::StoreStripRows(TiffReadContext& context, BYTE* data, uint32_t startRow, uint32_t rows)
{
    const bool tiled = TIFFIsTiled(context.tiff) != 0;
    const uint32_t bits = context.bits;
    const bool convertedSixteen = bits == 16 && !context.widePalette;
    uint64_t pitch = (static_cast<uint64_t>(context.samples) * bits * context.width + 7) / 8;
    if (tiled) {
        pitch = heldScanline(context);
    } else if (convertedSixteen) {
        pitch = (static_cast<uint64_t>(context.samples) * context.width * 8 + 7) / 8;
    }
    const uint64_t usedRowBytes = convertedSixteen
                                      ? (static_cast<uint64_t>(context.keptSamples) * context.width)
                                      : (static_cast<uint64_t>(context.keptSamples) * bits * context.width + 7) / 8;
    // 16-bit grey was divided by its alpha while it was narrowed.
    const bool divideGrey = context.premultipliedGrey && !convertedSixteen;
    for (uint32_t k = rows; k-- > 0;) {
        const BYTE* row = data + k * pitch;
        const int32_t bitmapRow = header_.biHeight - 1 - static_cast<int32_t>(startRow + k);
        BYTE* target = RowAddress(bitmapRow);
        if (context.keptSamples == 1) {
            if (context.widePalette) {
                LookUpWidePalette(target, row, context.width, bits, context.palette.data());
            } else if (bits == header_.biBitCount || bits == 16) {
                std::memcpy(target, row, static_cast<size_t>(std::min<uint64_t>(usedRowBytes, info_.rowStride)));
            } else {
                ExtractSampleBytes(target, row, context.width, bits);
            }
        } else if (context.keptSamples == 2) {
            for (uint32_t x = 0; x < context.width && 2 * static_cast<uint64_t>(x) + 1 < pitch; ++x) {
                const BYTE level = row[2 * x];
                const BYTE opacity = row[2 * x + 1];
                PutPixelIndex(static_cast<int32_t>(x), bitmapRow,
                              divideGrey ? tiffStraightLevel(level, opacity) : level);
                if (alpha_ != nullptr) {
                    PutAlpha(static_cast<int32_t>(x), bitmapRow, opacity);
                }
            }
        } else {
            StoreLabRow(context, row, bitmapRow);
        }
    }
}

void PixImageTIF::StoreLabRow(TiffReadContext& context, const BYTE* data, int32_t bitmapRow)
{
    const uint64_t samples = context.samples;
    // Rows of 16-bit samples have been brought down to a byte per sample.
    const uint32_t bits = context.bits == 16 && !context.widePalette ? 8 : context.bits;
    const auto sample = [data, samples, bits](uint32_t x, uint32_t channel) {
        return SampleByteAt(data, x * samples + channel, bits);
    };
    const TiffLabToRgb& lab = TiffLabToRgb::Shared();
    // A run of one colour, common in flat areas, is converted once.
    uint32_t lastTriple = UINT32_MAX;
    RGBQUAD colour{};
    for (uint32_t x = 0; x < context.width; ++x) {
        const BYTE lightness = sample(x, 0);
        const BYTE a = sample(x, 1);
        const BYTE b = sample(x, 2);
        const uint32_t triple = static_cast<uint32_t>(lightness) << 16 | static_cast<uint32_t>(a) << 8 | b;
        if (triple != lastTriple) {
            colour = lab.Convert(lightness, a, b);
            lastTriple = triple;
        }
        StorePixelQuad(static_cast<int32_t>(x), bitmapRow, colour, false);
        if (samples >= 4 && alpha_ != nullptr) {
            PutAlpha(static_cast<int32_t>(x), bitmapRow, sample(x, 3));
        }
    }
}

void PixImageTIF::EqualiseSixteenBitRows(TiffReadContext& context)
{
    BYTE smallest = 8;
    for (BYTE shift : context.rowShifts) {
        smallest = std::min(smallest, shift);
    }
    const size_t rowBytes = std::min<size_t>(context.width, info_.rowStride);
    for (uint32_t row = 0; row < context.height; ++row) {
        const BYTE shift = context.rowShifts[row];
        if (shift <= smallest) {
            continue;
        }
        BYTE* target = RowAddress(header_.biHeight - 1 - static_cast<int32_t>(row));
        for (size_t i = 0; i < rowBytes; ++i) {
            target[i] = static_cast<BYTE>(target[i] >> (shift - smallest));
        }
    }
}

// Decoding one TIFF page: the tags, the resolution, the bitmap depth, then
// the RGBA reader or the strip converter, then the orientation.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "image/core/pix_data_bound.h"
#include "image/format/pix_format_registry.h"
#include "image/stream/pix_file.h"
#include "image/tiff/pix_image_tif.h"
#include "image/tiff/tiff_alpha.h"
#include "image/tiff/tiff_client.h"
#include "image/tiff/tiff_grey_extras.h"
#include "image/tiff/tiff_raw_tiles.h"
#include "image/tiff/tiff_read_context.h"

namespace {

constexpr uint32_t kTiffTypeId = 6;

constexpr char kOpenFailed[] = "Error encountered while opening TIFF file";
constexpr char kNoSuchPage[] = "Error: page not present in TIFF file";
constexpr char kCannotCreate[] = "PixImageTIF can't create image";
constexpr char kNoRaster[] = "No space for raster buffer";
constexpr char kCorruptedTiff[] = "Corrupted TIFF file!";
constexpr char kTooShort[] = "TIFF file too short for its page";
// libtiff's own words for the floating-point colour pages its RGBA reader
// refuses, said of every floating-point page: none is shown from the bytes
// of its numbers.
constexpr char kFloatingPoint[] = "Sorry, can not handle images with IEEE floating-point samples";

bool takesRgbaPath(uint16_t photometric)
{
    return photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_SEPARATED ||
           photometric == PHOTOMETRIC_YCBCR || photometric == PHOTOMETRIC_LOGL || photometric == PHOTOMETRIC_LOGLUV;
}

uint32_t depthFor(uint16_t photometric, uint16_t bits)
{
    if (takesRgbaPath(photometric)) {
        return 24;
    }
    const bool greyOrPalette = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
                               photometric == PHOTOMETRIC_PALETTE;
    if (greyOrPalette && bits == 1) {
        return 1;
    }
    if (bits == 4) {
        return 4;
    }
    if (bits > 8 && photometric == PHOTOMETRIC_PALETTE) {
        return 24;
    }
    return 8;
}

// Decoded bytes of the page as stored: every sample of every row.
uint64_t pageBytes(const TiffReadContext& context)
{
    const uint64_t rowBytes = (static_cast<uint64_t>(context.samples) * context.bits * context.width + 7) / 8;
    return rowBytes * context.height;
}

// The RGBA reader multiplies colours under unassociated alpha by it and
// hands associated alpha's colours over as stored, multiplied already.
bool readerGivesPremultipliedColours(TIFF* tiff)
{
    return tiffIsOpacity(tiffFirstExtraSample(tiff));
}

bool floatingPoint(uint16_t sampleFormat)
{
    return sampleFormat == SAMPLEFORMAT_IEEEFP || sampleFormat == SAMPLEFORMAT_COMPLEXIEEEFP;
}

// What the RGBA reader hands over as alpha: a fourth sample whatever
// ExtraSamples says, and of RGB with more extra samples the first, where
// ExtraSamples names it opacity (the others are skipped).
bool rgbaReaderGivesAlpha(const TiffReadContext& context)
{
    if (context.samples == 4) {
        return true;
    }
    return context.samples > 4 && context.photometric == PHOTOMETRIC_RGB &&
           tiffIsOpacity(tiffFirstExtraSample(context.tiff));
}

// The second of two samples is taken for alpha whatever ExtraSamples says,
// unspecified included. Of 16 bits only beside grey, which the strip
// converter narrows to bytes a pixel at a time (planes put together first).
// Grey with more extra samples has the alpha ExtraSamples names, if any.
bool carriesAlpha(const TiffReadContext& context)
{
    if (context.keptSamples < context.samples) {
        return context.alphaSample != 0;
    }
    if (rgbaReaderGivesAlpha(context)) {
        return true;
    }
    const bool grey =
        context.photometric == PHOTOMETRIC_MINISBLACK || context.photometric == PHOTOMETRIC_MINISWHITE;
    return context.samples == 2 && (context.bits == 8 || (context.bits == 16 && grey));
}

// Of rows `rowWidth` pixels wide: a fax row can be repeated by one bit.
uint64_t mostBytesPerStoredByte(const TiffReadContext& context, uint32_t rowWidth)
{
    const bool fax = context.compression == COMPRESSION_CCITTRLE || context.compression == COMPRESSION_CCITTFAX3 ||
                     context.compression == COMPRESSION_CCITTFAX4 || context.compression == COMPRESSION_CCITTRLEW;
    return fax ? std::max<uint64_t>(kMostTiffBytesPerStoredByte, rowWidth) : kMostTiffBytesPerStoredByte;
}

}  // namespace

bool tiffFileCanYield(const TiffReadContext& context, uint64_t decodedBytes)
{
    return pixStoredDataCanYield(decodedBytes, context.fileBytes, mostBytesPerStoredByte(context, context.width));
}

bool tiffTilesCanYield(const TiffReadContext& context, uint64_t tileBytes)
{
    // Any tile may take that much; the tiles' sizes are not looked at.
    if (tileBytes <= kPixAlwaysDecodableBytes) {
        return true;
    }
    uint64_t stored = tiffLargestStoredTile(context.tiff);
    if (context.fileBytes >= 0) {
        stored = std::min(stored, static_cast<uint64_t>(context.fileBytes));
    }
    uint32_t tileWidth = 0;
    TIFFGetField(context.tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    const uint64_t most = context.compression == COMPRESSION_NONE ? 1 : mostBytesPerStoredByte(context, tileWidth);
    return pixStoredDataCanYield(tileBytes, static_cast<int64_t>(std::min<uint64_t>(stored, INT64_MAX)), most);
}

PixImageTIF::PixImageTIF() : PixImage(kTiffTypeId)
{
}

bool PixImageTIF::Finish(TiffReadContext& context, const char* message)
{
    if (message != nullptr && message[0] != '\0') {
        SetLastError(message);
    }
    if (context.tiff != nullptr) {
        TIFFClose(context.tiff);
        context.tiff = nullptr;
    }
    return info_.escapeCode == -1 && info_.typeId == kTiffTypeId;
}

bool PixImageTIF::Decode(PixFile* stream)
{
    TiffReadContext context;
    if (stream == nullptr) {
        return Finish(context, kOpenFailed);
    }
    const int32_t size = stream->TotalSize();
    context.fileBytes = size < 0 ? -1 : size;
    context.tiff = openTiffOnStream(*stream, context.warnings);
    if (context.tiff == nullptr) {
        return Finish(context, kOpenFailed);
    }
    // ReadPage closes the handle itself on every way out through Finish,
    // the header-only answer included.
    const bool decoded = ReadPage(context);
    if (context.tiff != nullptr) {
        TIFFClose(context.tiff);
        context.tiff = nullptr;
    }
    return decoded;
}

bool PixImageTIF::ReadPage(TiffReadContext& context)
{
    TIFF* tiff = context.tiff;
    info_.frameCount = static_cast<int16_t>(TIFFNumberOfDirectories(tiff));
    if (info_.frameIndex < 0 || info_.frameIndex > UINT16_MAX ||
        !TIFFSetDirectory(tiff, static_cast<tdir_t>(info_.frameIndex))) {
        return Finish(context, kNoSuchPage);
    }
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &context.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &context.height);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &context.samples);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &context.bits);
    TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &context.rowsPerStrip);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &context.photometric);
    TIFFGetField(tiff, TIFFTAG_ORIENTATION, &context.orientation);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &context.compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &context.sampleFormat);
    tiffChooseKeptSamples(context);
    if (info_.escapeCode == -1) {
        header_.biWidth = static_cast<LONG>(context.width);
        header_.biHeight = static_cast<LONG>(context.height);
        info_.typeId = kTiffTypeId;
        return Finish(context, kPixDimensionsReturned);
    }

    if (floatingPoint(context.sampleFormat)) {
        return Finish(context, kFloatingPoint);
    }
    ReadResolution(context);
    ForgetTransparency();
    if (context.height < context.rowsPerStrip) {
        context.rowsPerStrip = context.height;
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, context.rowsPerStrip);
    }
    if (info_.escapeCode != 0) {
        return Finish(context, kPixCancelled);
    }
    const uint32_t depth = depthFor(context.photometric, context.bits);
    if (context.width <= INT32_MAX && context.height <= INT32_MAX &&
        WithinMemoryLimit(static_cast<int32_t>(context.width), static_cast<int32_t>(context.height), depth, 0) &&
        !tiffFileCanYield(context, pageBytes(context))) {
        return Finish(context, kTooShort);
    }
    if (context.width > INT32_MAX || context.height > INT32_MAX ||
        Create(static_cast<int32_t>(context.width), static_cast<int32_t>(context.height),
               depth, kTiffTypeId) == nullptr) {
        return Finish(context, kCannotCreate);
    }
    if (carriesAlpha(context)) {
        EnsureAlphaPlane();
    }
    WriteCodecOption(context.compression);

    if (!takesRgbaPath(context.photometric)) {
        if (!ReadStripPage(context)) {
            return false;
        }
        ApplyOrientation(context.orientation);
        return true;
    }
    if (!ReadRgbaPage(context)) {
        return false;
    }
    // The RGBA reader has turned the page upright already for orientations
    // 1 to 4, and for 5 to 8 done the flips of 1 to 4 without the turn.
    // Applying the orientation again would flip those pages back.
    if (context.orientation >= ORIENTATION_LEFTTOP && context.orientation <= ORIENTATION_LEFTBOT) {
        const uint16_t flipsDone = static_cast<uint16_t>(context.orientation - 4);
        ApplyOrientation(flipsDone);
        ApplyOrientation(context.orientation);
    }
    return true;
}

void PixImageTIF::ReadResolution(TiffReadContext& context)
{
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(context.tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    float value = 0;
    if (TIFFGetField(context.tiff, TIFFTAG_XRESOLUTION, &value)) {
        SetResolutionX(static_cast<int32_t>(unit == RESUNIT_CENTIMETER ? value * 2.54 + 0.5 : value));
    }
    if (TIFFGetField(context.tiff, TIFFTAG_YRESOLUTION, &value)) {
        SetResolutionY(static_cast<int32_t>(unit == RESUNIT_CENTIMETER ? value * 2.54 + 0.5 : value));
    }
    if (TIFFGetField(context.tiff, TIFFTAG_XPOSITION, &value)) {
        info_.offsetX = static_cast<int32_t>(value);
    }
    if (TIFFGetField(context.tiff, TIFFTAG_YPOSITION, &value)) {
        info_.offsetY = static_cast<int32_t>(value);
    }
}

bool PixImageTIF::ReadRgbaPage(TiffReadContext& context)
{
    const size_t pixels = static_cast<size_t>(context.width) * context.height;
    if (!tiffFileCanYield(context, static_cast<uint64_t>(pixels) * sizeof(uint32_t))) {
        return Finish(context, kNoRaster);
    }
    tiffHoldUncompressedTilesExactly(context.tiff, context.rawTile, context.fileBytes);
    const bool withAlpha = rgbaReaderGivesAlpha(context) && alpha_ != nullptr;
    // The bitmap keeps straight colours beside its alpha plane.
    const RgbaRowStore store{withAlpha, withAlpha && readerGivesPremultipliedColours(context.tiff)};
    switch (ReadRgbaBands(context, store)) {
    case BandRead::Done:
        return true;
    case BandRead::Cancelled:
        return Finish(context, kPixCancelled);
    case BandRead::NotBanded:
        break;
    }

    uint32_t* raster = static_cast<uint32_t*>(std::malloc(pixels * sizeof(uint32_t)));
    if (raster == nullptr) {
        return Finish(context, kNoRaster);
    }
    if (!TIFFReadRGBAImage(context.tiff, context.width, context.height, raster, 0)) {
        std::free(raster);
        return Finish(context, kCorruptedTiff);
    }
    for (uint32_t row = 0; row < context.height; ++row) {
        if (info_.escapeCode != 0) {
            std::free(raster);
            return Finish(context, kPixCancelled);
        }
        StoreRgbaRow(store, raster + static_cast<size_t>(row) * context.width, static_cast<int32_t>(row),
                     context.width);
    }
    std::free(raster);
    return true;
}

void PixImageTIF::ApplyOrientation(uint16_t orientation)
{
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
        MirrorHorizontal();
        break;
    case ORIENTATION_BOTRIGHT:
        FlipVertical();
        MirrorHorizontal();
        break;
    case ORIENTATION_BOTLEFT:
        FlipVertical();
        break;
    case ORIENTATION_LEFTTOP:
        TurnRight();
        MirrorHorizontal();
        break;
    case ORIENTATION_RIGHTTOP:
        // The first row is the right-hand column: a clockwise quarter turn
        // stands the page up (a counter-clockwise one would leave it upside
        // down).
        TurnRight();
        break;
    case ORIENTATION_RIGHTBOT:
        TurnLeft();
        MirrorHorizontal();
        break;
    case ORIENTATION_LEFTBOT:
        TurnLeft();
        break;
    default:
        break;
    }
}

namespace {

PixImage* createTiff()
{
    return new (std::nothrow) PixImageTIF();
}

bool decodeTiff(PixImage& object, PixFile* stream)
{
    return static_cast<PixImageTIF&>(object).Decode(stream);
}

}  // namespace

const PixFormatEntry& pixFormatTiff()
{
    static const PixFormatEntry entry{"TIFF", kTiffTypeId, kTiffTypeId, createTiff, decodeTiff, nullptr, true};
    return entry;
}

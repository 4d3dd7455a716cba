// PNG reading over libpng, one row at a time straight into the DIB.
//
// libpng reports errors by long-jumping back to Decode. Nothing between
// Decode and libpng may therefore own anything with a destructor: the row
// buffer and the library's records live in the plain PngReadContext, which
// Decode releases on both ways out.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image/stream/pix_file.h"
#include "image/png/pix_image_png.h"

namespace {

// The one ancillary chunk besides tRNS (which libpng always handles) that the
// picture takes anything from.
constexpr png_byte kUsedAncillaryChunks[] = "pHYs";

constexpr char kNoReadStruct[] = "Failed to create PNG structure";
constexpr char kUnknownColorType[] = "unknown PNG color type";
constexpr char kNoRowBuffer[] = "PixImagePNG: can't allocate the row buffer";
constexpr char kNoAlphaPlane[] = "PixImagePNG: can't allocate the alpha plane";
constexpr char kFileTooShort[] = "PixImagePNG: the file is too short for its picture";

// The library's row plus slack, as the row buffer has always been sized.
constexpr size_t kRowSlack = 8;

// Deflate packs at most 1032 bytes of data into one byte of its stream.
constexpr double kMostInflatedPerByte = 1032.0;

// Four grey levels for 2-bit grey, which is widened to a 4-bit bitmap.
constexpr BYTE kTwoBitGreys[4] = {0, 85, 170, 255};

int channelsOf(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 0;
    }
}

uint32_t depthFor(int channels, int bitDepth)
{
    if (channels == 1) {
        return bitDepth > 8 ? 8 : static_cast<uint32_t>(bitDepth);
    }
    return channels == 2 ? 8 : 24;
}

// floor(pixels per metre x 0.0254 + 0.5), for any 32-bit value.
int32_t dpiFromPixelsPerMetre(png_uint_32 perMetre)
{
    const double dpi = std::floor(static_cast<double>(perMetre) * 254.0 / 10000.0 + 0.5);
    return static_cast<int32_t>(dpi);
}

#if defined(__SSE2__)
// Four RGBA pixels (one per 32-bit lane, red in the low byte) as twelve
// bytes of blue-green-red at the bottom of the result; its top four bytes
// are zero.
inline __m128i packFourAsBlueGreenRed(__m128i pixels)
{
    const __m128i redBlue = _mm_and_si128(pixels, _mm_set1_epi32(0x00FF00FF));
    const __m128i green = _mm_and_si128(pixels, _mm_set1_epi32(0x0000FF00));
    // Per lane blue | green << 8 | red << 16, the top byte clear.
    const __m128i lanes =
        _mm_or_si128(_mm_or_si128(_mm_slli_epi32(redBlue, 16), _mm_srli_epi32(redBlue, 16)), green);
    // Two lanes per quadword close up to six bytes, then the upper quadword's
    // six move down next to the lower's.
    const __m128i pairs = _mm_or_si128(_mm_and_si128(lanes, _mm_set1_epi64x(0x00000000FFFFFFFF)),
                                       _mm_and_si128(_mm_srli_epi64(lanes, 8), _mm_set1_epi64x(0x0000FFFFFF000000)));
    return _mm_or_si128(_mm_move_epi64(pairs), _mm_srli_si128(_mm_unpackhi_epi64(_mm_setzero_si128(), pairs), 2));
}

void splitSixteenRgbaPixels(const BYTE* rgba, BYTE* bgr, BYTE* alpha)
{
    const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba));
    const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 16));
    const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 32));
    const __m128i p3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 48));
    const __m128i c0 = packFourAsBlueGreenRed(p0);
    const __m128i c1 = packFourAsBlueGreenRed(p1);
    const __m128i c2 = packFourAsBlueGreenRed(p2);
    const __m128i c3 = packFourAsBlueGreenRed(p3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr), _mm_or_si128(c0, _mm_slli_si128(c1, 12)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 16), _mm_or_si128(_mm_srli_si128(c1, 4), _mm_slli_si128(c2, 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 32), _mm_or_si128(_mm_srli_si128(c2, 8), _mm_slli_si128(c3, 4)));
    // The alphas are the lanes' top bytes: 0-255 in 32-bit lanes pack
    // without saturating.
    const __m128i a01 = _mm_packs_epi32(_mm_srli_epi32(p0, 24), _mm_srli_epi32(p1, 24));
    const __m128i a23 = _mm_packs_epi32(_mm_srli_epi32(p2, 24), _mm_srli_epi32(p3, 24));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha), _mm_packus_epi16(a01, a23));
}
#endif

}  // namespace

struct PngReadContext {
    PixFile* stream;
    png_structp png;
    png_infop info;
    BYTE* row;
    size_t rowBytes;
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colorType;
    int channels;
};

bool PixImagePNG::Decode(PixFile* stream)
{
    PngReadContext storage{};
    // Set once, before setjmp, and only read through afterwards.
    PngReadContext* const context = &storage;
    context->stream = stream;
    context->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, info_.lastError, &PixImagePNG::ErrorCallback,
                                          &PixImagePNG::WarningCallback);
    if (context->png == nullptr) {
        return Fail(kNoReadStruct);
    }
    context->info = png_create_info_struct(context->png);
    if (context->info == nullptr) {
        png_destroy_read_struct(&context->png, nullptr, nullptr);
        return Fail(kPngNoInfoStruct);
    }

    bool decoded = false;
    if (setjmp(png_jmpbuf(context->png)) == 0) {
        png_set_read_fn(context->png, stream, &PixImagePNG::ReadCallback);
        // Every other ancillary chunk is skipped unread. libpng would
        // otherwise allocate what a text, profile or palette chunk's length
        // claims (a gigabyte in a 60-byte file) before finding the data
        // missing, and inflate compressed text nobody uses.
        png_set_keep_unknown_chunks(context->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_set_keep_unknown_chunks(context->png, PNG_HANDLE_CHUNK_AS_DEFAULT, kUsedAncillaryChunks, 1);
        decoded = ReadPicture(*context);
    } else {
        // libpng's message is in lastError already. A header-only read has
        // returned before any error could come, so this is always a failure,
        // whatever typeId the information block brought along.
        decoded = false;
    }
    std::free(context->row);
    context->row = nullptr;
    png_destroy_read_struct(&context->png, &context->info, nullptr);
    return decoded;
}

bool PixImagePNG::ReadPicture(PngReadContext& context)
{
    png_read_info(context.png, context.info);
    int interlaceType = 0;
    png_get_IHDR(context.png, context.info, &context.width, &context.height, &context.bitDepth, &context.colorType,
                 &interlaceType, nullptr, nullptr);
    if (info_.escapeCode == -1) {
        header_.biWidth = static_cast<LONG>(context.width);
        header_.biHeight = static_cast<LONG>(context.height);
        info_.typeId = kPngTypeId;
        return true;
    }

    context.channels = channelsOf(context.colorType);
    if (context.channels == 0) {
        return Fail(kUnknownColorType);
    }
    if (!CreatePicture(context)) {
        return false;
    }
    ReadResolution(context);
    ReadPalette(context);
    ReadTransparency(context);
    if ((context.channels == 2 || context.channels == 4) && !ReserveAlphaPlane()) {
        return Fail(kNoAlphaPlane);
    }
    // RGB rows are copied as they are, so the library turns them into
    // blue-green-red; RGBA rows are taken apart pixel by pixel anyway, which
    // puts blue first at no extra cost.
    if ((context.colorType & PNG_COLOR_MASK_COLOR) != 0 && context.channels != 4) {
        png_set_bgr(context.png);
    }
    if (info_.escapeCode != 0 || !ReadRows(context)) {
        return false;
    }
    png_read_end(context.png, nullptr);
    return true;
}

bool PixImagePNG::CreatePicture(PngReadContext& context)
{
    ForgetTransparency();
    const uint32_t depth = depthFor(context.channels, context.bitDepth);
    const uint32_t alphaPlanes = (context.channels == 2 || context.channels == 4) ? 1 : 0;
    const auto width = static_cast<int32_t>(context.width);
    const auto height = static_cast<int32_t>(context.height);
    if (WithinMemoryLimit(width, height, depth, alphaPlanes) && !StreamCanHoldRows(context)) {
        return Fail(kFileTooShort);
    }
    return Create(width, height, depth, kPngTypeId, alphaPlanes) != nullptr;
}

bool PixImagePNG::StreamCanHoldRows(PngReadContext& context)
{
    // A few bytes that claim a huge picture would otherwise reserve the
    // whole bitmap before the rows turn out to be missing. The rows' samples
    // (filter bytes and interlace padding aside, so never more than the
    // file really needs) must fit in what is left, inflated to the most.
    const int32_t size = context.stream->TotalSize();
    const int32_t position = context.stream->Position();
    if (size < 0 || position < 0 || position > size) {
        return true;  // nothing to judge by; the reads will tell
    }
    const double sampleBytes = static_cast<double>(context.width) * static_cast<double>(context.height) *
                               static_cast<double>(context.bitDepth * context.channels) / 8.0;
    return sampleBytes <= static_cast<double>(size - position) * kMostInflatedPerByte;
}

void PixImagePNG::ReadResolution(PngReadContext& context)
{
    png_uint_32 perUnitX = 0;
    png_uint_32 perUnitY = 0;
    int unit = -1;
    int32_t dpiX = 0;
    int32_t dpiY = 0;
    if (png_get_pHYs(context.png, context.info, &perUnitX, &perUnitY, &unit) != 0) {
        if (unit == PNG_RESOLUTION_UNKNOWN) {
            dpiX = static_cast<int32_t>(perUnitX);
            dpiY = static_cast<int32_t>(perUnitY);
        } else if (unit == PNG_RESOLUTION_METER) {
            dpiX = dpiFromPixelsPerMetre(perUnitX);
            dpiY = dpiFromPixelsPerMetre(perUnitY);
        }
    }
    // Values under 1 (no pHYs, another unit) become the default 96 dpi.
    SetResolutionX(dpiX);
    SetResolutionY(dpiY);
}

void PixImagePNG::ReadPalette(PngReadContext& context)
{
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(context.png, context.info, &entries, &count) != 0 && entries != nullptr) {
        static_assert(sizeof(png_color) == 3, "PLTE entries are red, green, blue triples");
        SetPaletteFromTriples(reinterpret_cast<const BYTE*>(entries), static_cast<uint32_t>(count));
        SetPaletteUsedCount(static_cast<uint32_t>(count));
    } else if (context.bitDepth == 2) {
        for (uint32_t i = 0; i < 4; ++i) {
            StorePaletteEntry(i, kTwoBitGreys[i], kTwoBitGreys[i], kTwoBitGreys[i]);
        }
    } else {
        FillGreyPalette();
    }
}

void PixImagePNG::ReadTransparency(PngReadContext& context)
{
    png_bytep alphas = nullptr;
    int count = 0;
    png_color_16p colour = nullptr;
    if (png_get_tRNS(context.png, context.info, &alphas, &count, &colour) == 0) {
        return;
    }
    // Sixteen-bit values keep their high byte, like the samples.
    const int shift = context.bitDepth == 16 ? 8 : 0;
    const bool palette = context.colorType == PNG_COLOR_TYPE_PALETTE;
    RGBQUAD* entries = PaletteAddress();

    // One palette alpha that is not 0 is a partly transparent entry, not a
    // transparent one: it goes with the per-entry alphas below.
    const bool onePartialAlpha = palette && count == 1 && alphas != nullptr && alphas[0] != 0;
    if (count == 1 && !onePartialAlpha && colour != nullptr) {
        info_.transparentIndex = palette ? colour->index : (colour->gray >> shift);
    } else if (count >= 1 && entries != nullptr && alphas != nullptr && palette) {
        const uint32_t withAlpha = std::min(static_cast<uint32_t>(count), static_cast<uint32_t>(header_.biClrUsed));
        for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
            entries[i].rgbReserved = i < withAlpha ? alphas[i] : 255;
        }
        info_.paletteHasAlpha = true;
    }
    if (context.channels == 3 && colour != nullptr) {
        info_.transparentColor = RGBQUAD{static_cast<BYTE>(colour->blue >> shift),
                                         static_cast<BYTE>(colour->green >> shift),
                                         static_cast<BYTE>(colour->red >> shift), 0};
        info_.transparentIndex = 0;
    }
}

bool PixImagePNG::ReadRows(PngReadContext& context)
{
    context.rowBytes = png_get_rowbytes(context.png, context.info);
    context.row = static_cast<BYTE*>(std::malloc(context.rowBytes + kRowSlack));
    if (context.row == nullptr) {
        return Fail(kNoRowBuffer);
    }
    std::memset(context.row, 0, context.rowBytes + kRowSlack);
    const int passes = png_set_interlace_handling(context.png);
    uint32_t& options = info_.codecOptions[FormatIdToIndex(kPngTypeId)];
    options = passes > 1 ? (options | kPngInterlacedOption) : (options & ~kPngInterlacedOption);

    const bool alpha = alpha_ != nullptr;
    const int32_t height = header_.biHeight;
    for (int pass = 0; pass < passes; ++pass) {
        for (int32_t y = 0; y < height; ++y) {
            if (info_.escapeCode != 0) {
                return false;
            }
            if (alpha) {
                ReadAlphaRow(context, y, pass > 0);
            } else {
                ReadPlainRow(context, y, pass > 0, pass == passes - 1);
            }
        }
    }
    return true;
}

void PixImagePNG::ReadPlainRow(PngReadContext& context, int32_t imageRow, bool laterPass, bool lastPass)
{
    BYTE* const dibRow = RowAddress(header_.biHeight - 1 - imageRow);
    if (context.bitDepth == 8) {
        // Whole bytes per pixel and never longer than the stride: the
        // library writes the row straight into the DIB, where a later pass
        // finds what earlier passes left. Narrower samples go through the
        // buffer, so that the bits past a row's last pixel stay clear.
        png_read_row(context.png, dibRow, nullptr);
        return;
    }
    BYTE* const buffer = context.row;
    const size_t copied = std::min(context.rowBytes, static_cast<size_t>(info_.rowStride));
    const bool wide = context.bitDepth == 16;
    const size_t samples = static_cast<size_t>(context.width) * static_cast<size_t>(context.channels);

    if (laterPass) {
        // The library merges this pass's pixels into what earlier passes left.
        std::memcpy(buffer, dibRow, copied);
        if (wide) {
            for (size_t k = samples; k-- > 0;) {
                buffer[2 * k] = buffer[k];
            }
        }
    }
    png_read_row(context.png, buffer, nullptr);
    if (wide) {
        for (size_t k = 0; k < samples; ++k) {
            buffer[k] = buffer[2 * k];
        }
    }
    std::memcpy(dibRow, buffer, copied);
    if (context.bitDepth == 2 && lastPass) {
        ExpandRow2To4(dibRow, context.width);
    }
}

void PixImagePNG::ReadAlphaRow(PngReadContext& context, int32_t imageRow, bool laterPass)
{
    BYTE* const buffer = context.row;
    const int32_t dibRowIndex = header_.biHeight - 1 - imageRow;
    BYTE* const dibRow = RowAddress(dibRowIndex);
    BYTE* const alphaRow = alpha_ + static_cast<size_t>(dibRowIndex) * static_cast<size_t>(header_.biWidth);
    const size_t sampleStep = static_cast<size_t>(context.bitDepth / 8);
    const size_t pixelStep = sampleStep * static_cast<size_t>(context.channels);
    const size_t width = context.width;
    const bool grey = context.channels == 2;

    if (laterPass) {
        for (size_t x = 0; x < width; ++x) {
            BYTE* pixel = buffer + x * pixelStep;
            if (grey) {
                pixel[0] = dibRow[x];
                pixel[sampleStep] = alphaRow[x];
            } else {
                pixel[0] = dibRow[3 * x + 2];
                pixel[sampleStep] = dibRow[3 * x + 1];
                pixel[2 * sampleStep] = dibRow[3 * x];
                pixel[3 * sampleStep] = alphaRow[x];
            }
        }
    }
    png_read_row(context.png, buffer, nullptr);
    if (sampleStep == 1 && !grey) {
        SplitRgbaRow(buffer, dibRow, alphaRow, width);
        return;
    }
    for (size_t x = 0; x < width; ++x) {
        const BYTE* pixel = buffer + x * pixelStep;
        if (grey) {
            dibRow[x] = pixel[0];
            alphaRow[x] = pixel[sampleStep];
        } else {
            dibRow[3 * x] = pixel[2 * sampleStep];
            dibRow[3 * x + 1] = pixel[sampleStep];
            dibRow[3 * x + 2] = pixel[0];
            alphaRow[x] = pixel[3 * sampleStep];
        }
    }
}

void PixImagePNG::SplitRgbaRow(const BYTE* rgba, BYTE* bgr, BYTE* alpha, size_t width)
{
    size_t x = 0;
#if defined(__SSE2__)
    // Sixteen pixels at a time: 64 bytes in, 48 bytes of blue-green-red and
    // 16 alphas out, all within what the scalar loop below would write.
    for (; x + 16 <= width; x += 16) {
        splitSixteenRgbaPixels(rgba + 4 * x, bgr + 3 * x, alpha + x);
    }
#endif
    if (x == width) {
        return;
    }
    // Each pixel is one little-endian word, red in its low byte; its blue,
    // green and red go out as one word whose fourth byte the next pixel
    // overwrites. The last pixel is written byte by byte, as the row may
    // end there.
    for (; x + 1 < width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, rgba + 4 * x, sizeof(pixel));
        const uint32_t blueGreenRed = __builtin_bswap32(pixel) >> 8;
        std::memcpy(bgr + 3 * x, &blueGreenRed, sizeof(blueGreenRed));
        alpha[x] = static_cast<BYTE>(pixel >> 24);
    }
    const BYTE* last = rgba + 4 * (width - 1);
    BYTE* out = bgr + 3 * (width - 1);
    out[0] = last[2];
    out[1] = last[1];
    out[2] = last[0];
    alpha[width - 1] = last[3];
}

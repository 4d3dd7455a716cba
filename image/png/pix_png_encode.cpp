// PNG writing over libpng, one row at a time from the DIB.
//
// The encoder runs on a ghost of the image being saved. libpng reports
// errors by long-jumping back to Encode, so nothing between Encode and libpng
// owns anything with a destructor: buffers live in the plain PngWriteContext,
// which Encode releases on both ways out. The picture is written as it is;
// the one change made to it while writing (a transparent palette entry moved
// to entry 0) is undone on both ways out as well.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "image/stream/pix_file.h"
#include "image/png/pix_image_png.h"

namespace {

constexpr uint32_t kLevelOptionMask = 0xE;

constexpr char kNullStream[] = "null file handler";
constexpr char kNullImage[] = "null image!!!";
constexpr char kNoWriteStruct[] = "Failed to create PNG structure";
constexpr char kSaveError[] = "Error saving PNG file";
constexpr char kNoBuffer[] = "PixImagePNG: out of memory";

// The zlib level that bits 1-3 of the PNG option word ask for.
int compressionLevelFor(uint32_t options)
{
    switch (options & kLevelOptionMask) {
    case 2:
        return 0;
    case 4:
        return 1;
    case 6:
        return 9;
    default:
        return -1;  // zlib's default
    }
}

}  // namespace

struct PngWriteContext {
    png_structp png;
    png_infop info;
    BYTE* row;
    size_t rowBytes;
    png_colorp paletteTable;
    png_byte alphas[256];
    png_color_16 transparent;
    int colorType;
    int channels;
    int bitDepth;
    bool grey;
    // Palette entries 0 and exchangedIndex are exchanged in the picture
    // while it is written, so that the transparent entry is entry 0.
    bool exchanged;
    BYTE exchangedIndex;
};

bool PixImagePNG::Encode(PixFile* stream)
{
    if (stream == nullptr) {
        return Fail(kNullStream);
    }
    if (dib_ == nullptr) {
        return Fail(kNullImage);
    }
    PngWriteContext storage{};
    // Set once, before setjmp, and only read through afterwards.
    PngWriteContext* const context = &storage;
    // libpng's own message is not kept: every failure reads "Error saving PNG
    // file", and nothing goes to standard error on the way.
    context->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PixImagePNG::ErrorCallback,
                                           &PixImagePNG::WarningCallback);
    if (context->png == nullptr) {
        return Fail(kNoWriteStruct);
    }
    context->info = png_create_info_struct(context->png);
    if (context->info == nullptr) {
        png_destroy_write_struct(&context->png, nullptr);
        return Fail(kPngNoInfoStruct);
    }

    bool written = false;
    if (setjmp(png_jmpbuf(context->png)) == 0) {
        png_set_write_fn(context->png, stream, &PixImagePNG::WriteCallback, &PixImagePNG::FlushCallback);
        WritePicture(*context);
        written = true;
    } else {
        SetLastError(kSaveError);
    }
    // A failed write must not leave the caller's palette and pixels exchanged.
    if (context->exchanged) {
        ExchangeIndices(0, context->exchangedIndex);
    }
    std::free(context->row);
    std::free(context->paletteTable);
    context->row = nullptr;
    context->paletteTable = nullptr;
    png_destroy_write_struct(&context->png, &context->info);
    return written;
}

void PixImagePNG::WritePicture(PngWriteContext& context)
{
    DescribePicture(context);

    const size_t width = static_cast<size_t>(header_.biWidth);
    const size_t sampleRow = static_cast<size_t>(context.bitDepth / 8) * static_cast<size_t>(context.channels) * width;
    context.rowBytes = std::max(sampleRow, static_cast<size_t>(info_.rowStride));
    context.row = static_cast<BYTE*>(std::calloc(context.rowBytes, 1));
    if (context.row == nullptr) {
        png_error(context.png, kNoBuffer);
    }

    png_write_info(context.png, context.info);
    const int passes = png_set_interlace_handling(context.png);
    const int32_t height = header_.biHeight;
    for (int pass = 0; pass < passes; ++pass) {
        for (int32_t y = 0; y < height; ++y) {
            const int32_t dibRow = height - 1 - y;
            if (alpha_ != nullptr) {
                FillAlphaRow(context, dibRow);
            } else {
                FillPlainRow(context, RowAddress(dibRow));
            }
            png_write_row(context.png, context.row);
        }
    }
    png_write_end(context.png, context.info);
}

void PixImagePNG::DescribePicture(PngWriteContext& context)
{
    const uint32_t options = ReadCodecOption(kPngTypeId);
    const int interlace = (options & kPngInterlacedOption) != 0 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
    png_set_compression_level(context.png, compressionLevelFor(options));

    context.channels = header_.biBitCount > 8 ? 3 : 1;
    context.bitDepth = header_.biBitCount / context.channels;
    context.grey = HasGreyPalette();
    if (header_.biClrUsed == 0) {
        context.colorType = PNG_COLOR_TYPE_RGB;
    } else {
        context.colorType = context.grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
    }
    if (alpha_ != nullptr) {
        // A palette that is not grey asks for a colour type that does not
        // exist; libpng refuses it below and the write fails.
        context.colorType |= PNG_COLOR_MASK_ALPHA;
        context.channels += 1;
        context.bitDepth = 8;
    }

    const bool transparent = info_.transparentIndex >= 0;
    const RGBQUAD transparentColour = GetTransparentColor();
    png_color_16 background{};
    background.red = transparent ? transparentColour.rgbRed : 255;
    background.green = transparent ? transparentColour.rgbGreen : 255;
    background.blue = transparent ? transparentColour.rgbBlue : 255;
    png_set_bKGD(context.png, context.info, &background);
    png_set_pHYs(context.png, context.info, static_cast<png_uint_32>(header_.biXPelsPerMeter),
                 static_cast<png_uint_32>(header_.biYPelsPerMeter), PNG_RESOLUTION_METER);
    png_set_IHDR(context.png, context.info, static_cast<png_uint_32>(header_.biWidth),
                 static_cast<png_uint_32>(header_.biHeight), context.bitDepth, context.colorType, interlace,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);

    if (transparent) {
        const BYTE index = static_cast<BYTE>(info_.transparentIndex);
        context.transparent.index = index;
        context.transparent.red = transparentColour.rgbRed;
        context.transparent.green = transparentColour.rgbGreen;
        context.transparent.blue = transparentColour.rgbBlue;
        context.transparent.gray = index;
        context.alphas[0] = 0;
        // A one-entry tRNS makes entry 0 transparent.
        if (!context.grey && header_.biClrUsed != 0 && info_.transparentIndex > 0 &&
            static_cast<uint32_t>(info_.transparentIndex) < header_.biClrUsed) {
            ExchangeIndices(0, index);
            context.exchanged = true;
            context.exchangedIndex = index;
        }
        png_set_tRNS(context.png, context.info, context.alphas, 1, &context.transparent);
    }
    DescribePalette(context);
}

void PixImagePNG::DescribePalette(PngWriteContext& context)
{
    const RGBQUAD* palette = PaletteAddress();
    // A grey palette is written as grey samples, without PLTE.
    if (palette == nullptr || context.grey) {
        return;
    }
    uint32_t count = header_.biClrImportant != 0 ? header_.biClrImportant : header_.biClrUsed;
    count = std::min(count, static_cast<uint32_t>(header_.biClrUsed));
    context.paletteTable = static_cast<png_colorp>(std::malloc(count * sizeof(png_color)));
    if (context.paletteTable == nullptr) {
        png_error(context.png, kNoBuffer);
    }
    for (uint32_t i = 0; i < count; ++i) {
        context.paletteTable[i].red = palette[i].rgbRed;
        context.paletteTable[i].green = palette[i].rgbGreen;
        context.paletteTable[i].blue = palette[i].rgbBlue;
    }
    if (info_.paletteHasAlpha) {
        for (uint32_t i = 0; i < count; ++i) {
            context.alphas[i] = palette[i].rgbReserved;
        }
        png_set_tRNS(context.png, context.info, context.alphas, static_cast<int>(count), &context.transparent);
    }
    png_set_PLTE(context.png, context.info, context.paletteTable, static_cast<int>(count));
}

void PixImagePNG::FillPlainRow(PngWriteContext& context, const BYTE* dibRow)
{
    const size_t copied = std::min(context.rowBytes, static_cast<size_t>(info_.rowStride));
    std::memcpy(context.row, dibRow, copied);
    if (context.colorType == PNG_COLOR_TYPE_RGB) {
        // The DIB holds blue, green, red; PNG wants red, green, blue.
        const size_t bytes = std::min(copied, static_cast<size_t>(header_.biWidth) * 3);
        for (size_t i = 0; i + 2 < bytes; i += 3) {
            std::swap(context.row[i], context.row[i + 2]);
        }
    }
}

void PixImagePNG::FillAlphaRow(PngWriteContext& context, int32_t dibRow)
{
    const BYTE* pixels = RowAddress(dibRow);
    const BYTE* alphaRow = alpha_ + static_cast<size_t>(dibRow) * static_cast<size_t>(header_.biWidth);
    const RGBQUAD* palette = PaletteAddress();
    const size_t channels = static_cast<size_t>(context.channels);
    // A 24-bit picture's transparent colour goes out as alpha 0 (the picture's
    // own alpha plane is left as it is).
    const bool keyed = header_.biClrUsed == 0 && info_.transparentIndex >= 0;
    const RGBQUAD key = info_.transparentColor;
    for (int32_t x = 0; x < header_.biWidth; ++x) {
        BYTE* out = context.row + static_cast<size_t>(x) * channels;
        BYTE alpha = alphaRow[x];
        if (context.grey) {
            out[0] = palette[IndexAtUnchecked(x, dibRow)].rgbBlue;
        } else {
            const BYTE* pixel = pixels + 3 * static_cast<size_t>(x);
            out[0] = pixel[2];
            out[1] = pixel[1];
            out[2] = pixel[0];
            if (keyed && pixel[0] == key.rgbBlue && pixel[1] == key.rgbGreen && pixel[2] == key.rgbRed) {
                alpha = 0;
            }
        }
        out[channels - 1] = alpha;
    }
}

#pragma once

#include <cstddef>
#include <cstdint>

#include "image/core/pix_image.h"

// The PNG format's type id, and the option bit that says the rows are interlaced.
constexpr uint32_t kPngTypeId = 4;
constexpr uint32_t kPngInterlacedOption = 1;
constexpr char kPngNoInfoStruct[] = "Failed to initialize PNG info structure";

struct PixFormatEntry;
struct PngReadContext;
struct PngWriteContext;
// libpng's context record, as its callbacks receive it (png_structp).
struct png_struct_def;

// PNG files over libpng: reads every PNG colour type into a 1-, 4-, 8- or
// 24-bit picture (16-bit samples keep their high byte, an alpha channel
// becomes the alpha plane) and writes a picture as grey, palette or RGB,
// with alpha when the picture has an alpha plane.
//
// The PNG option word (codecOptions of format 4): bit 0 = Adam7 interlace
// (set by the decoder to say what it read); bits 1-3 pick the zlib level when
// writing: 2 -> 0, 4 -> 1, 6 -> 9, anything else -> zlib's default.
class PixImagePNG : public PixImage {
public:
    PixImagePNG();

    // With escapeCode -1 on entry, reads the header only: width, height and
    // typeId 4, no pixels.
    bool Decode(PixFile* stream);
    bool Encode(PixFile* stream);

    // libpng's I/O and error callbacks; the I/O pointer is the PixFile, the
    // error pointer the lastError buffer. A short read or write raises
    // "Read Error" / "Write Error", a failed flush "Flush Error".
    static void ReadCallback(png_struct_def* png, unsigned char* data, size_t length);
    static void WriteCallback(png_struct_def* png, unsigned char* data, size_t length);
    static void FlushCallback(png_struct_def* png);
    // Copies the message into the error pointer and jumps back to the
    // decoder; never returns.
    // Without an error pointer (the encoder's case) it only jumps back.
    [[noreturn]] static void ErrorCallback(png_struct_def* png, const char* message);
    // libpng's warnings (a damaged ancillary chunk it skipped, say) change
    // nothing in the result, and a library that never logs has nowhere to
    // put them: they are dropped here instead of reaching standard error.
    static void WarningCallback(png_struct_def* png, const char* message);

    // Widens a row of `width` 2-bit pixels, in place, to 4-bit pixels (0-3
    // in each nibble). The row must hold (width + 1) / 2 bytes.
    static void ExpandRow2To4(BYTE* row, uint32_t width);
    // Splits a row of `width` 8-bit RGBA pixels into blue-green-red pixels
    // and their alphas. Writes exactly 3 x width and width bytes.
    static void SplitRgbaRow(const BYTE* rgba, BYTE* bgr, BYTE* alpha, size_t width);

private:
    bool Fail(const char* message);

    bool ReadPicture(PngReadContext& context);
    bool CreatePicture(PngReadContext& context);
    bool StreamCanHoldRows(PngReadContext& context);
    void ReadResolution(PngReadContext& context);
    void ReadPalette(PngReadContext& context);
    void ReadTransparency(PngReadContext& context);
    bool ReadRows(PngReadContext& context);
    void ReadPlainRow(PngReadContext& context, int32_t imageRow, bool laterPass, bool lastPass);
    void ReadAlphaRow(PngReadContext& context, int32_t imageRow, bool laterPass);

    void WritePicture(PngWriteContext& context);
    void DescribePicture(PngWriteContext& context);
    void DescribePalette(PngWriteContext& context);
    void FillPlainRow(PngWriteContext& context, const BYTE* dibRow);
    void FillAlphaRow(PngWriteContext& context, int32_t dibRow);
};

const PixFormatEntry& pixFormatPng();

#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "image/core/pix_image.h"

struct PixFormatEntry;
struct TiffReadContext;

// One page (frameIndex) of a TIFF file over libtiff. RGB, CMYK, YCbCr and
// LogLuv pages go through libtiff's RGBA reader into 24 bits; bilevel, grey,
// palette (also wider than 8 bits), grey with alpha and CIE L*a*b* pages are
// converted strip by strip or tile by tile here; floating-point pages are
// refused. The orientation tag is applied at the end. The TIFF option word
// (codecOptions of format 6) receives the page's Compression tag.
class PixImageTIF : public PixImage {
public:
    PixImageTIF();

    // With escapeCode -1 on entry, reads the page's size only (typeId 6,
    // lastError "output dimensions returned").
    bool Decode(PixFile* stream);

    // For each of `rows` rows: copies `bytesPerRow` bytes, then steps the
    // destination and the tile over the bytes after them by the skips.
    static void CopyTileRows(BYTE* destination, const BYTE* tile, uint32_t rows, size_t bytesPerRow,
                             size_t destinationSkip, size_t tileSkip);
    // One byte per pixel from samples of `bits` packed most significant bit
    // first. The source must hold 4 readable bytes past its last sample.
    static void ExtractSampleBytes(BYTE* destination, const BYTE* source, uint32_t pixels, uint32_t bits);
    // The byte ExtractSampleBytes makes of sample number `index` of a row of
    // samples of `bits`. The row must hold 4 readable bytes past that sample.
    static BYTE SampleByteAt(const BYTE* source, uint64_t index, uint32_t bits);
    // Blue, green, red per pixel from palette indices of `bits` (9 to 24).
    // The source must hold 4 readable bytes past its last sample.
    static void LookUpWidePalette(BYTE* destination, const BYTE* source, uint32_t pixels, uint32_t bits,
                                  const RGBQUAD* palette);

private:
    // How rows of libtiff's RGBA reader (ABGR words) go into the bitmap.
    struct RgbaRowStore {
        bool alpha;
        // Colours multiplied by their alpha, to be divided back.
        bool premultiplied;
    };
    enum class BandRead { Done, Cancelled, NotBanded };

    bool ReadPage(TiffReadContext& context);
    void ReadResolution(TiffReadContext& context);
    bool ReadRgbaPage(TiffReadContext& context);
    BandRead ReadRgbaBands(TiffReadContext& context, const RgbaRowStore& store);
    void StoreRgbaRow(const RgbaRowStore& store, const uint32_t* source, int32_t bitmapRow, uint32_t width);
    bool ReadStripPage(TiffReadContext& context);
    bool BuildPalette(TiffReadContext& context);
    bool ReadStrips(TiffReadContext& context);
    // Leaves in `rowsStored` how many image rows, from the top, it stored.
    bool ConvertStrips(TiffReadContext& context, uint32_t& rowsStored);
    // Image rows [first, end), counted from the top, as rows never read.
    void BlankRows(uint32_t first, uint32_t end);
    void StoreStripRows(TiffReadContext& context, BYTE* data, uint32_t startRow, uint32_t rows);
    void StoreLabRow(TiffReadContext& context, const BYTE* data, int32_t bitmapRow);
    void EqualiseSixteenBitRows(TiffReadContext& context);
    void ApplyOrientation(uint16_t orientation);
    bool Finish(TiffReadContext& context, const char* message);
};

const PixFormatEntry& pixFormatTiff();

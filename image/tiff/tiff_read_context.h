#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include <tiffio.h>

#include "image/tiff/tiff_warning_log.h"

// What one page's decode knows about the page and holds while it runs.
struct TiffReadContext {
    // Outlives the handle, which reports its warnings here.
    TiffWarningLog warnings;
    TIFF* tiff = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 1;
    uint16_t bits = 1;
    uint32_t rowsPerStrip = 0xFFFFFFFF;
    uint16_t photometric = 0;
    uint16_t orientation = 1;
    uint16_t compression = 1;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    // The whole file's size, which bounds what its pages can decode to
    // (-1 when the stream cannot say).
    int64_t fileBytes = -1;
    // The samples of a pixel the strip converter keeps, and which of them is
    // the alpha (0: none): all of a page's samples, but of grey with more
    // than one extra sample the grey and its alpha (tiff_grey_extras.h).
    uint16_t keptSamples = 1;
    uint16_t alphaSample = 0;

    // Grey levels multiplied by the alpha beside them, to be divided back
    // (16-bit levels as they are narrowed to bytes, 8-bit ones as stored).
    bool premultipliedGrey = false;
    // Palette indices wider than 8 bits, looked up row by row.
    bool widePalette = false;
    std::vector<RGBQUAD> palette;
    // One shift per image row of a 16-bit page, for the rescale at the end.
    std::vector<BYTE> rowShifts;
    // libtiff's raw buffer for the tiles of an uncompressed tiled page,
    // where the RGBA reader reads them (tiff_raw_tiles.h).
    std::vector<BYTE> rawTile;
};

// The most bytes one stored byte of a page gives: LZW's longest string is
// 4096 bytes per 12-bit code (2731 per byte), deflate's ratio is about 1032,
// JPEG's a few hundred, run-length and uncompressed data give far less. Fax
// coding can repeat a whole row in one bit, so there a row's width counts.
constexpr uint64_t kMostTiffBytesPerStoredByte = 4096;

// Whether a file of the page's size could decode to `decodedBytes`: a
// buffer or bitmap larger than that is refused before it is reserved.
bool tiffFileCanYield(const TiffReadContext& context, uint64_t decodedBytes);
// Whether the page's largest stored tile could decode to `tileBytes`: an
// uncompressed tile gives exactly the bytes it stores, a compressed one at
// most the ratio above, and no tile stores more than the file holds.
bool tiffTilesCanYield(const TiffReadContext& context, uint64_t tileBytes);

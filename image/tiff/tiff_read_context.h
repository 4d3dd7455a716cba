#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include <tiffio.h>

// What one page's decode knows about the page and holds while it runs.
struct TiffReadContext {
    TIFF* tiff = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 1;
    uint16_t bits = 1;
    uint32_t rowsPerStrip = 0xFFFFFFFF;
    uint16_t photometric = 0;
    uint16_t orientation = 1;
    uint16_t compression = 1;

    // Palette indices wider than 8 bits, looked up row by row.
    bool widePalette = false;
    std::vector<RGBQUAD> palette;
    // One shift per image row of a 16-bit page, for the rescale at the end.
    std::vector<BYTE> rowShifts;
};

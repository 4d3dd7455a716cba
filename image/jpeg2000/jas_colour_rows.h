#pragma once

#include <windows.h>

#include <cstddef>

struct JasRaster;

// Writes three components of one size and precision (red, green and blue, or
// sYCC) as 24-bit blue-green-red rows, bottom row first as a DIB holds them:
// `pixels` is the bottom row, rows lie `stride` bytes apart. Samples above
// 8 bits are shifted down.
void jasStoreColourRows(const JasRaster& raster, BYTE* pixels, size_t stride);

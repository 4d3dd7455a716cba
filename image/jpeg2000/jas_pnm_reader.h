#pragma once

#include <cstdint>

class PixStreamReader;
struct JasRaster;

// A PNM header (P1 to P6). Bitmaps (P1, P4) have a maximum value of 1.
struct JasPnmHeader {
    int kind = 0;  // 1..6
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t maxValue = 1;
    uint32_t components = 1;

    bool IsBitmap() const { return kind == 1 || kind == 4; }
    bool IsBinary() const { return kind >= 4; }
    // Binary grey or colour samples of one byte each.
    bool HasByteSamples() const { return (kind == 5 || kind == 6) && maxValue <= 255; }
};

// Reads the header from the stream's position, leaving the reader at the
// first sample.
bool jasReadPnmHeader(PixStreamReader& reader, JasPnmHeader& header);
// Whether the picture is within the samples this reader takes and the rest
// of the stream can hold its samples; checked before anything is allocated.
bool jasPnmDataFits(const PixStreamReader& reader, const JasPnmHeader& header);
// The samples after the header into one component per channel (headerOnly:
// the components' sizes only).
bool jasReadPnmSamples(PixStreamReader& reader, const JasPnmHeader& header, bool headerOnly, JasRaster& raster);

#pragma once

#include <cstdint>
#include <string>

#include "image/jpeg2000/jas_format_readers.h"

class PixFile;
struct JasRaster;

// What OpenJPEG spent on one picture, beside what it was allowed
// (jas_decode_allowance.h): the most bytes it held at once (beside what the
// picture and the structures of the tiles it admitted allow), the steps of
// tier-2 work of the tiles it admitted, the bytes it moved growing its
// code-blocks' segments (beside what those tiles allow).
struct JasOpenJpegCosts {
    uint64_t peakBytes = 0;
    // What the picture and its largest tile's structures were priced at
    // (JasDecodeAllowance::needBytes and jasTileStructureBytes), beside the ceiling.
    uint64_t neededBytes = 0;
    uint64_t mostBytes = 0;
    uint64_t work = 0;
    uint64_t mostWork = 0;
    uint64_t movedBytes = 0;
    uint64_t mostMovedBytes = 0;
};

// jasReadOpenJpeg, telling what the read cost.
bool jasReadOpenJpegCounted(PixFile& stream, JasFormat format, bool headerOnly, JasRaster& raster, std::string& error,
                            JasOpenJpegCosts& costs);

#pragma once

#include <cstdint>
#include <string>

#include "image/jpeg2000/jas_format_readers.h"

class PixFile;
struct JasRaster;

// What OpenJPEG spent on one picture, beside what it was allowed
// (jas_decode_allowance.h): the most bytes it held at once (beside what the
// picture and the structures of the tiles it admitted allow), the steps of
// tier-2 work of the tiles it admitted.
struct JasOpenJpegCosts {
    uint64_t peakBytes = 0;
    uint64_t mostBytes = 0;
    uint64_t work = 0;
    uint64_t mostWork = 0;
};

// jasReadOpenJpeg, telling what the read cost.
bool jasReadOpenJpegCounted(PixFile& stream, JasFormat format, bool headerOnly, JasRaster& raster, std::string& error,
                            JasOpenJpegCosts& costs);

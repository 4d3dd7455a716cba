#include "image/tiff/tiff_alpha.h"

uint16_t tiffFirstExtraSample(TIFF* tiff)
{
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0 || kinds == nullptr) {
        return EXTRASAMPLE_UNSPECIFIED;
    }
    return kinds[0];
}

BYTE tiffStraightLevel(uint32_t level, uint32_t alpha)
{
    if (alpha == 0) {
        return 0;
    }
    const uint32_t straight = (level * 255 + alpha / 2) / alpha;
    return static_cast<BYTE>(straight > 255 ? 255 : straight);
}

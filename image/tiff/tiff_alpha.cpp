/*
 * Reads a page's ExtraSamples and plane layout through libtiff, and undoes the multiplication of
 * colour by alpha. The two straight-level functions share one rounding division and differ only in
 * the full-scale value.
 */
#include "image/tiff/tiff_alpha.h"

uint16_t tiffFirstExtraSample(TIFF* tiff)
{
    return tiffExtraSample(tiff, 0);
}

uint16_t tiffExtraSample(TIFF* tiff, uint16_t index)
{
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count <= index || kinds == nullptr) {
        return EXTRASAMPLE_UNSPECIFIED;
    }
    return kinds[index];
}

bool tiffIsOpacity(uint16_t extraSample)
{
    return extraSample == EXTRASAMPLE_ASSOCALPHA || extraSample == EXTRASAMPLE_UNASSALPHA;
}

bool tiffSamplesInterleaved(TIFF* tiff)
{
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    return planar == PLANARCONFIG_CONTIG;
}

namespace {

uint32_t dividedByAlpha(uint32_t level, uint32_t alpha, uint32_t opaque)
{
    if (alpha == 0) {
        return 0;
    }
    // Adding half the divisor rounds to the nearest level: 64 under alpha 128 gives (16320 + 64) /
    // 128 = 128. A level above its alpha would pass full scale, so it is capped before the callers
    // narrow it.
    const uint64_t straight = (static_cast<uint64_t>(level) * opaque + alpha / 2) / alpha;
    return static_cast<uint32_t>(straight > opaque ? opaque : straight);
}

}  // namespace

BYTE tiffStraightLevel(uint32_t level, uint32_t alpha)
{
    return static_cast<BYTE>(dividedByAlpha(level, alpha, 255));
}

uint16_t tiffStraightLevel16(uint32_t level, uint32_t alpha)
{
    return static_cast<uint16_t>(dividedByAlpha(level, alpha, 65535));
}

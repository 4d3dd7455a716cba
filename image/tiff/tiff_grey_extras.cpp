/*
 * Decides which samples of a grey page with extra samples are kept, and squeezes rows down to
 * them. The choice is stored in the context, and the packing must be given the same alpha index,
 * where 0 means the grey alone.
 */
#include "image/tiff/tiff_grey_extras.h"

#include <cstring>

#include "image/tiff/tiff_alpha.h"
#include "image/tiff/tiff_read_context.h"

namespace {

bool greyWithExtraSamples(const TiffReadContext& context)
{
    const bool grey =
        context.photometric == PHOTOMETRIC_MINISBLACK || context.photometric == PHOTOMETRIC_MINISWHITE;
    return grey && context.samples > 2 && (context.bits == 8 || context.bits == 16);
}

}  // namespace

void tiffChooseKeptSamples(TiffReadContext& context)
{
    context.keptSamples = context.samples;
    context.alphaSample = context.samples == 2 ? 1 : 0;
    if (!greyWithExtraSamples(context)) {
        return;
    }
    context.alphaSample = 0;
    for (uint16_t sample = 1; sample < context.samples && context.alphaSample == 0; ++sample) {
        // Extra sample 0 is the pixel's sample 1, hence the minus one. On a four-sample page whose
        // kinds are unspecified, unassociated and associated, sample 2 is chosen and the loop
        // ends.
        if (tiffIsOpacity(tiffExtraSample(context.tiff, static_cast<uint16_t>(sample - 1)))) {
            context.alphaSample = sample;
        }
    }
    context.keptSamples = context.alphaSample != 0 ? 2 : 1;
}

void tiffKeepGreyAndAlpha(BYTE* rows, uint64_t pitch, uint32_t count, uint32_t width, uint16_t samples,
                          size_t sampleBytes, uint16_t alphaSample)
{
    const size_t kept = alphaSample != 0 ? 2 : 1;
    const size_t pixelBytes = samples * sampleBytes;
    for (uint32_t k = 0; k < count; ++k) {
        BYTE* row = rows + k * pitch;
        // Each pixel lands at or before where it was read from: the rows are
        // packed front to back without a second buffer.
        for (size_t x = 0; x < width; ++x) {
            const BYTE* from = row + x * pixelBytes;
            BYTE* to = row + x * kept * sampleBytes;
            // The grey has to move before the alpha: with three one-byte samples, pixel 1's alpha
            // is written to byte 3, the very byte its grey is read from.
            std::memmove(to, from, sampleBytes);
            if (kept == 2) {
                std::memmove(to + sampleBytes, from + alphaSample * sampleBytes, sampleBytes);
            }
        }
    }
}

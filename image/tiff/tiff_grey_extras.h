#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct TiffReadContext;

// Grey pages of 8 or 16 bits with more than one extra sample. The
// photometric interpretation makes the first sample the grey; the alpha is
// the first extra sample ExtraSamples names opacity, and the other extra
// samples are no part of the picture.
//
// Sets the context's kept samples: the grey and its alpha (or the grey
// alone) of such a page, every sample of any other page.
void tiffChooseKeptSamples(TiffReadContext& context);

// Packs the grey and, unless `alphaSample` is 0, that sample of each pixel
// of `count` rows `pitch` apart at the start of each row, in place.
void tiffKeepGreyAndAlpha(BYTE* rows, uint64_t pitch, uint32_t count, uint32_t width, uint16_t samples,
                          size_t sampleBytes, uint16_t alphaSample);

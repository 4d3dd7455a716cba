#pragma once

#include <windows.h>

#include <cstdint>

#include <tiffio.h>

// What the page's first extra sample is (EXTRASAMPLE_ASSOCALPHA,
// EXTRASAMPLE_UNASSALPHA, ...); EXTRASAMPLE_UNSPECIFIED when the page has
// none.
uint16_t tiffFirstExtraSample(TIFF* tiff);

// What extra sample number `index` (0 the first) is; EXTRASAMPLE_UNSPECIFIED
// when ExtraSamples does not reach it.
uint16_t tiffExtraSample(TIFF* tiff, uint16_t index);

// Whether an ExtraSamples kind is opacity, associated or not.
bool tiffIsOpacity(uint16_t extraSample);

// Whether the page stores each pixel's samples together (PlanarConfiguration
// 1, its default) rather than a plane per sample.
bool tiffSamplesInterleaved(TIFF* tiff);

// The straight level of a colour level multiplied by its alpha, to the
// nearest level. A transparent pixel has no colour left to recover: 0.
BYTE tiffStraightLevel(uint32_t level, uint32_t alpha);

// The same for 16-bit samples, kept at 16 bits: narrowing only after the
// division keeps the levels under a faint alpha that 8 bits would lose.
uint16_t tiffStraightLevel16(uint32_t level, uint32_t alpha);
